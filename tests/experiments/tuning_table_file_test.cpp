// Reading a tuning table back: what the writer wrote reads as the settings
// and figures it holds; a file that is not a whole table is refused naming
// its line and leaves the rows as they were.
#include "experiments/tuning_table_file.h"

#include <gtest/gtest.h>

#include <sstream>

#include "experiments/tuning_report.h"

namespace velk {
namespace {

// The seconds are fixed at 0.125, which a double holds exactly and three decimals write in full,
// so the value read back can be compared with ==.
TunedSetting Tuned(TuningSetting setting, double accuracy, double sd, double kept) {
  TunedSetting t;
  t.setting = setting;
  t.accuracy = accuracy;
  t.sd = sd;
  t.meanKept = kept;
  t.seconds = 0.125;
  return t;
}

TEST(TuningTableFile, ReadsBackWhatTheTuningWrote) {
  TuningFigures figures;
  figures.trainingRows = 100;
  figures.folds = 10;
  figures.settings = {Tuned({LearnMode::Velk1, Metric::Euclidean, 0.25, 0.05, 0.001, 0}, 96.5, 1.25, 18),
                      Tuned({LearnMode::Velk2, Metric::CityBlock, 1, 0.5, 0.01, 7}, 90, 0, 9),
                      Tuned({LearnMode::Velk1, Metric::Chebyshev, 0.75, 0.05, 0.001, 0}, 80, 2, 30)};
  // The front holds indexes into the settings and is deliberately not in ascending order. Rows
  // must come back in the order of the settings, with rows 0 and 1 marked as on the front and row
  // 0 alone as best.
  figures.front = {1, 0};
  figures.best = 0;
  std::ostringstream written;
  WriteTuningTable(written, figures);
  std::istringstream in(written.str());
  std::vector<TuningTableRow> rows;
  ASSERT_TRUE(ReadTuningRows(in, "t.tune.csv", rows).ok());
  // Must stop the test on a mismatch, since the loop uses the row index on figures.settings as
  // well.
  ASSERT_EQ(rows.size(), 3u);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(i);
    const TuningSetting& want = figures.settings[i].setting;
    const TuningSetting& got = rows[i].setting;
    EXPECT_EQ(got.mode, want.mode);
    EXPECT_EQ(got.measure, want.measure);
    // Exact comparison works for values such as 0.05 because the decimal text reads back as the
    // same nearest double that the literal gives.
    EXPECT_EQ(got.alpha, want.alpha);
    EXPECT_EQ(got.delta, want.delta);
    EXPECT_EQ(got.epsilon, want.epsilon);
    EXPECT_EQ(got.votes, want.votes);
    EXPECT_EQ(rows[i].accuracy, figures.settings[i].accuracy);
    EXPECT_EQ(rows[i].sd, figures.settings[i].sd);
    EXPECT_EQ(rows[i].meanKept, figures.settings[i].meanKept);
    EXPECT_EQ(rows[i].seconds, 0.125);
    EXPECT_EQ(rows[i].onFront, i < 2);
    EXPECT_EQ(rows[i].best, i == 0);
  }
  // The percentage is not set in the figures but derived: with 10 folds over 100 rows each
  // training sees 90, and 9 kept of 90 is 10 percent.
  EXPECT_EQ(rows[1].keptPercent, 10.0);
}

TEST(TuningTableFile, RefusesWhatIsNotAWholeTableAndKeepsTheRows) {
  const std::string heading(kTuningTableHeading);
  // The numbers passed to the helper below are positions in this list, counted from 0, so 2 is
  // ALPHA and 11 the front mark. A new column in the table shifts those after it and needs a
  // change in the cases too.
  const std::vector<std::string> fields = {"velk1", "hamming", "0.500000", "0.050000", "0.001000", "nearest", "95.0",
                                           "1.0",   "30.0",    "30.00",    "0.010",    "1",        "1"};
  // The good row with field `f` replaced by `value`.
  const auto with = [&](std::size_t f, const std::string& value) {
    std::string row;
    for (std::size_t i = 0; i < fields.size(); ++i) row += (i ? "," : "") + (i == f ? value : fields[i]);
    return row;
  };
  // Position 99 lies beyond the 13 fields, so nothing is replaced and the row comes out unchanged.
  const std::string good = with(99, "");
  struct Case {
    const char* name;
    std::string text;
    std::size_t line;  // 0: read
  };
  const Case cases[] = {
      {"whole", heading + "\n" + good + "\n", 0},
      {"line ends of two bytes", heading + "\r\n" + good + "\r\n", 0},
      {"empty", "", 1},
      {"no heading", good + "\n", 1},
      {"heading only", heading + "\n", 1},
      {"a field short", heading + "\n" + good.substr(0, good.rfind(',')) + "\n", 2},
      {"a field more", heading + "\n" + good + ",1\n", 2},
      {"unknown mode", heading + "\n" + with(0, "velk3") + "\n", 2},
      {"unknown measure", heading + "\n" + with(1, "manhattan") + "\n", 2},
      {"ALPHA no dialog keeps", heading + "\n" + with(2, "1.5") + "\n", 2},
      {"DELTA not finite", heading + "\n" + with(3, "inf") + "\n", 2},
      {"fallback vote1", heading + "\n" + with(5, "vote1") + "\n", 2},
      {"accuracy over 100", heading + "\n" + with(6, "101.0") + "\n", 2},
      {"kept below 0", heading + "\n" + with(9, "-1") + "\n", 2},
      {"front neither 0 nor 1", heading + "\n" + with(11, "2") + "\n", 2},
      {"a number with words", heading + "\n" + good + "\n" + with(7, "1.0x") + "\n", 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::istringstream in(c.text);
    // Two rows are there beforehand to tell the outcomes apart: a successful read must replace
    // them, leaving 1 and not 3, and a refused one must leave both.
    std::vector<TuningTableRow> rows(2);
    const Status read = ReadTuningRows(in, "t.tune.csv", rows);
    if (c.line == 0) {
      ASSERT_TRUE(read.ok()) << read.message().text;
      ASSERT_EQ(rows.size(), 1u);
      EXPECT_EQ(rows[0].setting.alpha, 0.5);
      EXPECT_TRUE(rows[0].best);
      continue;
    }
    // Asserted first, because the message compared next is only meaningful for a failed status.
    ASSERT_FALSE(read.ok());
    EXPECT_EQ(read.message().text,
              "The tuning table \"t.tune.csv\" is damaged at line " + std::to_string(c.line) + ".");
    EXPECT_EQ(rows.size(), 2u);
  }
}

// A known ending is taken off before the table's own is added, and endings can be stacked:
// "r/iris.tune.csv.out" loses ".out" and is then already the table. Any other dot belongs to the
// name, so "r/v1.2" keeps its ".2".
TEST(TuningTableFile, TheTableOfAResultBaseOrReport) {
  for (const auto& [given, table] : std::vector<std::pair<std::string, std::string>>{
           {"r/iris", "r/iris.tune.csv"},
           {"r/iris.out", "r/iris.tune.csv"},
           {"r/iris.tune.out", "r/iris.tune.csv"},
           {"r/iris.tune.csv", "r/iris.tune.csv"},
           {"r/iris.tune.csv.out", "r/iris.tune.csv"},
           {"r/v1.2", "r/v1.2.tune.csv"}}) {
    EXPECT_EQ(TuningTablePath(given), table) << given;
  }
}

}  // namespace
}  // namespace velk
