// Training: keepers and removals of the pruning passes (ties, borders,
// negative radii, rows already removed or kept), the training log byte for
// byte, a second training, the display calls, and the refused and failing
// cases of TrainIfLoaded and the log.
#include "learn/training.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "learn/neighbourhood_radii.h"
#include "learn/pruning.h"
#include "learn/reference/literal_training.h"
#include "store/settings.h"
#include "tests/support/test_support.h"

namespace velk {
namespace {

using testing::FixturePath;
using testing::ReadFile;
using testing::SameText;
using testing::TempDir;

// One table row as it stands before training: an input, an output and its two flags. The defaults
// describe a row still in play, active and not yet a keeper, so a case spells the flags out only
// for rows that an earlier training already settled, such as {0, 0, 0, 0} for a removed one.
struct Row {
  double input;
  double output;
  int active = 1;
  int processed = 0;
};

// Loads the rows as a table of one input and one output each. The flags are reset before the loop,
// so the flags given in the rows are written last and stand. EPSILON and DELTA are not touched: a
// test that needs its own values sets them on the workbench itself.
void Fill(Workbench& wb, LearnMode mode, const std::vector<Row>& rows) {
  wb.settings.LEARN_MODE = mode;
  wb.table.Reshape(1, 1, static_cast<std::uint32_t>(rows.size()));
  ResetInstanceFlags(wb.table);
  for (std::size_t k = 0; k < rows.size(); ++k) {
    wb.table.inputs(k)[0] = rows[k].input;
    wb.table.outputs(k)[0] = rows[k].output;
    wb.table.active(k) = rows[k].active;
    wb.table.processed(k) = rows[k].processed;
  }
}

// Thirty rows with outputs of their own, except rows 3, 7 and 12, which sit
// next to row 0 and share its output. Rows 0 and 3 both cover three; row 0,
// the lower, is kept.
std::vector<Row> ThirtyRows() {
  std::vector<Row> rows;
  // Row k starts at 10k with output k. Once rows 3, 7 and 12 are moved to 0.1, 0.2 and 0.3, the
  // nearest row with another output is row 1 at 10, so the group around 0 lies far inside the
  // reach of each of its members.
  for (int k = 0; k < 30; ++k) rows.push_back(Row{10.0 * k, static_cast<double>(k)});
  rows[3] = Row{0.1, 0};
  rows[7] = Row{0.2, 0};
  rows[12] = Row{0.3, 0};
  return rows;
}

// One training with its settings, its rows and the flags expected afterwards, one entry per row in
// both lists. In the removed text each index has a space on either side, so two neighbours are two
// spaces apart, as in " 1  3 ".
struct PassCase {
  const char* name;
  LearnMode mode;
  double EPSILON;
  double DELTA;
  std::vector<Row> rows;
  std::vector<int> active;
  std::vector<int> processed;
  std::string removed;  // the indices as the log lists them
};

// A kept row ends with both flags at 1, a removed one with both at 0, and a row that neither
// covers nor is covered stays active but unprocessed. In the negative radius case outputs 0 and
// 0.5 differ by more than DELTA 0.4, while 0.3 is within 0.4 of both. In the last case no two
// outputs agree, so the removal list is empty.
const PassCase kPassCases[] = {
    // Two pairs with equal counts: the lower-numbered candidate is kept in
    // each pass; row 4 (the other class) covers nothing and stays.
    {"ties_keep_the_lower_index",
     LearnMode::Velk1,
     0.001,
     0.05,
     {{0, 0}, {0.1, 0}, {5, 0}, {5.1, 0}, {2.5, 1}},
     {1, 0, 1, 0, 1},
     {1, 0, 1, 0, 0},
     " 1  3 "},
    // With EPSILON 0, row 0's radius is exactly its distance to row 1: on the
    // border is inside, so row 0 covers one and is kept before row 1.
    {"velk1_distance_equal_to_radius_is_covered",
     LearnMode::Velk1,
     0.0,
     0.05,
     {{0, 0}, {1, 0}, {-1, 1}},
     {1, 0, 1},
     {1, 0, 0},
     " 1 "},
    {"velk2_difference_equal_to_radius_is_covered",
     LearnMode::Velk2,
     0.0,
     0.05,
     {{0, 0}, {0.5, 0}, {-0.5, 1}},
     {1, 0, 1},
     {1, 0, 0},
     " 1 "},
    // Rows 0 and 1 conflict at the same point, so their radii are negative
    // and they cover nothing; row 2 agrees with both (DELTA 0.4) and covers
    // them.
    {"negative_radius_covers_nothing_but_is_covered",
     LearnMode::Velk1,
     0.001,
     0.4,
     {{0, 0}, {0, 0.5}, {1, 0.3}},
     {0, 0, 1},
     {0, 0, 1},
     " 0  1 "},
    // Rows removed or kept by an earlier training are neither candidates nor
    // covered.
    {"removed_and_kept_rows_stay_out",
     LearnMode::Velk1,
     0.001,
     0.05,
     {{0, 0, 0, 0}, {0.1, 0}, {0.2, 0, 1, 1}, {0.3, 0}},
     {0, 1, 1, 0},
     {0, 1, 1, 0},
     " 3 "},
    {"all_outputs_disagree_nothing_kept",
     LearnMode::Velk2,
     0.001,
     0.05,
     {{0, 0}, {1, 1}, {2, 2}},
     {1, 1, 1},
     {0, 0, 0},
     ""},
};

class PassTest : public ::testing::TestWithParam<PassCase> {};

// Each case runs with one thread and with three, and both must give the same flags, count and log.
// The workbench is built anew each time, because training changes the flags in its table.
TEST_P(PassTest, KeepsAndRemovesTheExpectedRows) {
  const PassCase& c = GetParam();
  for (const unsigned threads : {1u, 3u}) {
    SCOPED_TRACE(threads);
    TempDir dir;
    Workbench wb;
    wb.training.threads = threads;
    wb.settings.EPSILON = c.EPSILON;
    wb.settings.DELTA = c.DELTA;
    Fill(wb, c.mode, c.rows);
    TrainingFigures trained;
    ASSERT_TRUE(TrainInstances(wb, dir.File("case"), &trained).ok());
    // Only as many flags as the case has rows are compared, so entries beyond them, if there are
    // any, play no part.
    const std::vector<int> active(wb.table.activeFlags.begin(), wb.table.activeFlags.begin() + c.rows.size());
    const std::vector<int> processed(wb.table.processedFlags.begin(),
                                     wb.table.processedFlags.begin() + c.rows.size());
    EXPECT_EQ(active, c.active);
    EXPECT_EQ(processed, c.processed);
    std::uint32_t removed = 0;
    // Counts rows that went from active to inactive in this run. In the case with settled rows,
    // rows 0 and 3 both end inactive, but row 0 was so from the start, so the expected count is 1.
    for (std::size_t k = 0; k < c.rows.size(); ++k) removed += (c.rows[k].active == 1 && active[k] == 0) ? 1 : 0;
    EXPECT_EQ(trained.NumRemoved, removed);
    const std::string log = ReadFile(dir.File("case.log"));
    // The labels on both sides pin the whole list: an extra or a missing index breaks the match.
    // With an empty list the two labels must follow each other directly.
    EXPECT_NE(log.find("Removing Instances: " + c.removed + "Instances Removed: "), std::string::npos) << log;
  }
}

// Each test takes its name from its case, so the names must be unique and made of letters, digits
// and underscores, as GoogleTest requires.
INSTANTIATE_TEST_SUITE_P(Cases, PassTest, ::testing::ValuesIn(kPassCases),
                         [](const ::testing::TestParamInfo<PassCase>& info) { return info.param.name; });

TEST(TrainInstances, ThirtyRowsRemovingThreeWriteTheLog) {
  TempDir dir;
  Workbench wb;
  Fill(wb, LearnMode::Velk1, ThirtyRows());
  TrainingFigures trained;
  ASSERT_TRUE(TrainInstances(wb, dir.File("thirty"), &trained).ok());
  EXPECT_TRUE(SameText(ReadFile(FixturePath("learn/data/training_removes_three_of_thirty.log")),
                       ReadFile(dir.File("thirty.log"))));
  EXPECT_EQ(trained.NumRemoved, 3u);
  EXPECT_EQ(wb.table.processed(0), 1);
  EXPECT_EQ(wb.table.NumInstances, 30u);  // removed rows keep their place
}

// The literal cover helpers the equivalence tests rest on.
TEST(LiteralCovers, CountsAndRemovesWhatARowCovers) {
  Workbench wb;
  Fill(wb, LearnMode::Velk1, ThirtyRows());
  // Fill supplies no radii, and what a row covers depends on its radius, so they have to be
  // computed before the first count.
  ComputeScalarRadii(wb);
  EXPECT_EQ(reference::LiteralCountCovered(wb, 0), 3u);
  EXPECT_EQ(reference::LiteralCountCovered(wb, 3), 3u);
  // No other row shares the output of row 1, so it has nothing to cover.
  EXPECT_EQ(reference::LiteralCountCovered(wb, 1), 0u);
  EXPECT_EQ(reference::LiteralCovers(wb, 0, 0), 0);  // never itself
  // Making row 7 a keeper takes it out of the rows that can be covered, so the count for row 0
  // falls from 3 to 2 and the removal below lists only rows 3 and 12.
  wb.table.processed(7) = 1;
  EXPECT_EQ(reference::LiteralCovers(wb, 0, 7), 0);  // a keeper is not covered
  EXPECT_EQ(reference::LiteralCountCovered(wb, 0), 2u);
  std::string log;
  std::uint32_t removed = 0;
  reference::LiteralRemoveCovered(wb, 0, log, removed);
  EXPECT_EQ(log, " 3  12 ");
  EXPECT_EQ(removed, 2u);
  EXPECT_EQ(wb.table.active(3), 0);
  // Rows 3 and 12 are now inactive and row 7 is a keeper, so nothing is left for row 0 to cover.
  EXPECT_EQ(reference::LiteralCountCovered(wb, 0), 0u);
}

// With a single output no row limits another's radius, so every row covers the other three. The
// tie goes to the lowest index, row 0.
TEST(TrainInstances, OneClassKeepsRowZeroAndRemovesTheRest) {
  TempDir dir;
  Workbench wb;
  Fill(wb, LearnMode::Velk1, {{0, 1}, {3, 1}, {-7, 1}, {100, 1}});
  ASSERT_TRUE(TrainInstances(wb, dir.File("one")).ok());
  EXPECT_TRUE(SameText(ReadFile(FixturePath("learn/data/training_one_class_of_four.log")), ReadFile(dir.File("one.log"))));
  // No row has another output, so the radius is built from 1e8 instead of a real distance: 1e8
  // less 0.001, times 1.0, is 99999999.999. The comparison is exact.
  EXPECT_EQ(wb.table.radii(0)[0], (1e8 - 0.001) * 1.0);
}

TEST(TrainInstances, SecondTrainingRemovesNothingAndRewritesTheLog) {
  TempDir dir;
  Workbench wb;
  Fill(wb, LearnMode::Velk1, ThirtyRows());
  ASSERT_TRUE(TrainInstances(wb, dir.File("again")).ok());
  const std::vector<double> radii = wb.table.radiusValues;
  const std::vector<int> active = wb.table.activeFlags;
  // The radii are overwritten so that finding the old values again proves that the second training
  // computed them afresh. The figures start at 7 for the same reason: a 0 afterwards must have
  // been written by the training.
  wb.table.radiusValues.assign(radii.size(), -5.0);
  TrainingFigures trained{7};
  ASSERT_TRUE(TrainInstances(wb, dir.File("again"), &trained).ok());
  EXPECT_EQ(trained.NumRemoved, 0u);
  EXPECT_EQ(wb.table.radiusValues, radii);
  EXPECT_EQ(wb.table.activeFlags, active);
  EXPECT_TRUE(SameText(ReadFile(FixturePath("learn/data/training_removes_nothing.log")), ReadFile(dir.File("again.log"))));
}

// TrainInstances accepts a table without rows, unlike TrainIfLoaded. The savings would be 0 of 0
// here, and the log must still read exactly like that of a training that removed nothing.
TEST(TrainInstances, EmptyTableSavesZeroPercent) {
  TempDir dir;
  Workbench wb;
  ASSERT_TRUE(TrainInstances(wb, dir.File("empty")).ok());
  EXPECT_TRUE(SameText(ReadFile(FixturePath("learn/data/training_removes_nothing.log")), ReadFile(dir.File("empty.log"))));
}

TEST(TrainInstances, LogThatCanNotBeCreatedIsReportedAfterTraining) {
  TempDir dir;
  Workbench wb;
  Fill(wb, LearnMode::Velk1, ThirtyRows());
  // The directory "missing" does not exist, so the log can not be opened there.
  const std::string base = dir.File("missing/thirty");
  TrainingFigures trained;
  const Status status = TrainInstances(wb, base, &trained);
  ASSERT_FALSE(status.ok());
  EXPECT_EQ(status.message().text, "Can not create the training log \"" + base + ".log\".");
  EXPECT_EQ(status.message().caption, "Failure");
  // The training itself ran.
  EXPECT_EQ(trained.NumRemoved, 3u);
  // A failed status does not mean an untouched table: the flags have already changed when the log
  // error is reported.
  EXPECT_EQ(wb.table.active(3), 0);
}

// A log that is a FIFO is refused (opening it would block) and the table is
// trained all the same.
TEST(TrainInstances, ALogThatIsNoRegularFileIsRefusedAfterTraining) {
  TempDir dir;
  Workbench wb;
  Fill(wb, LearnMode::Velk1, ThirtyRows());
  const std::string base = dir.File("thirty");
  ASSERT_EQ(::mkfifo((base + ".log").c_str(), 0600), 0);
  TrainingFigures trained;
  const Status status = TrainInstances(wb, base, &trained);
  ASSERT_FALSE(status.ok());
  EXPECT_EQ(status.message().text, "Can not write the training log \"" + base + ".log\": it is not a regular file.");
  EXPECT_EQ(trained.NumRemoved, 3u);
}

TEST(RunTraining, WritesTheLogToAStreamAndReportsAFullDiskAfterTraining) {
  Workbench wb;
  Fill(wb, LearnMode::Velk1, ThirtyRows());
  std::ostringstream log;
  ASSERT_TRUE(RunTraining(wb, log, "thirty.log").ok());
  EXPECT_TRUE(SameText(ReadFile(FixturePath("learn/data/training_removes_three_of_thirty.log")), log.str()));

  // A second workbench is needed, since the first is trained already and another run on it would
  // remove nothing.
  Workbench full;
  Fill(full, LearnMode::Velk1, ThirtyRows());
  testing::FullDisk disk(10);
  std::ostream out(&disk);
  TrainingFigures trained;
  // The name passed here serves the message only; the text goes to the stream. The write fails,
  // yet the count of removed rows is still handed back.
  const Status status = RunTraining(full, out, "thirty.log", &trained);
  ASSERT_FALSE(status.ok());
  EXPECT_EQ(status.message().text, "Can not write the training log \"thirty.log\".");
  EXPECT_EQ(trained.NumRemoved, 3u);
}

TEST(TrainIfLoaded, EmptyTableIsRefusedWithoutALog) {
  TempDir dir;
  Workbench wb;
  const Status status = TrainIfLoaded(wb, dir.File("none"));
  ASSERT_FALSE(status.ok());
  EXPECT_EQ(status.message(),
            (Message{"At least one instance needs to be loaded!", "Error", MessageIcon::Information}));
  // The refusal comes before the log is opened, so not even an empty file is left behind.
  EXPECT_FALSE(testing::FileExists(dir.File("none.log")));
}

TEST(TrainIfLoaded, LoadedTableIsTrained) {
  TempDir dir;
  Workbench wb;
  Fill(wb, LearnMode::Velk1, ThirtyRows());
  TrainingFigures trained;
  ASSERT_TRUE(TrainIfLoaded(wb, dir.File("loaded"), &trained).ok());
  EXPECT_EQ(trained.NumRemoved, 3u);
  EXPECT_TRUE(testing::FileExists(dir.File("loaded.log")));
}

TEST(TrainInstances, DisplayShowsEachPassWhereItsRowsLeaveIt) {
  TempDir dir;
  Workbench wb;
  Fill(wb, LearnMode::Velk1, ThirtyRows());
  // The name is a full path in the temporary directory, yet the title expected below is only its
  // last part, "thirty".
  wb.DataSetName = dir.File("thirty");
  wb.settings.DisplayInfo = 1;
  testing::RecordingDisplay display;
  wb.SetDisplay(&display);
  ASSERT_TRUE(TrainInstances(wb, wb.DataSetName).ok());
  // Two passes are shown. The green bar counts the rows removed so far: 0 of 30 in iteration 0,
  // then 3 of 30 in iteration 1.
  const std::vector<std::string> passes = {
      "ShowTitle thirty",
      "SetDisplayColour blue",
      "ShowCaption 1 Processing Instances at Iteration    0.",
      "ShowCaption 2 Instance Storage Savings",
      "ShowProgress 1 red 30/30",
      "ShowProgress 2 green 0/30",
      "SetDisplayColour blue",
      "ShowCaption 1 Processing Instances at Iteration    1.",
      "ShowCaption 2 Instance Storage Savings",
      "ShowProgress 1 red 30/30",
      "ShowProgress 2 green 3/30",
  };
  // This must hold before the subtraction, which is unsigned and would wrap round with too few
  // calls. Strictly greater also leaves at least one earlier call for the index radiusCalls - 1.
  ASSERT_GT(display.calls.size(), passes.size());
  // The calls ahead of the passes show the progress of the radii. Their number is left open; only
  // the last one, the full bar, is checked.
  const std::size_t radiusCalls = display.calls.size() - passes.size();
  EXPECT_EQ(display.calls[radiusCalls - 1], "ShowProgress 1 green 30/30");
  EXPECT_EQ(std::vector<std::string>(display.calls.begin() + static_cast<std::ptrdiff_t>(radiusCalls), display.calls.end()),
            passes);
}

TEST(TrainInstances, WithoutDisplayInfoOnlyTheColourIsSet) {
  TempDir dir;
  Workbench wb;
  Fill(wb, LearnMode::Velk2, ThirtyRows());
  testing::RecordingDisplay display;
  wb.SetDisplay(&display);
  ASSERT_TRUE(TrainInstances(wb, dir.File("quiet")).ok());
  // One colour call comes from each of the two passes; titles, captions and bars depend on
  // DisplayInfo.
  EXPECT_EQ(display.calls, (std::vector<std::string>{"SetDisplayColour blue", "SetDisplayColour blue"}));
}

}  // namespace
}  // namespace velk
