// Tune and Tuning Grid through the dispatcher: the best setting is put in
// force and both files written; a grid file narrows the search; a grid file
// the dialogs' ranges refuse names its line and changes nothing.
#include <gtest/gtest.h>

#include "dispatcher_fixture.h"
#include "shell/command_numbers.h"
#include "shell/tuning_grid_file.h"

namespace velk {
namespace {

using velk::testing::Contains;
using velk::testing::FileExists;
using velk::testing::InOrder;
using velk::testing::ReadFile;
using velk::testing::WriteFile;

class TuningCommandsTest : public velk::testing::DispatcherTest {
 protected:
  // Runs while ui and app, members of the base class, are still alive. Running Tuning Grid again
  // at the end of each test keeps a grid loaded by one test from narrowing the search of the next,
  // whose row counts rely on the default grid. Assigning texts, not adding to it, also drops
  // answers a test left unused.
  ~TuningCommandsTest() override {
    ui.texts = {{""}};
    Run(kTuningGridCommand);
  }
};

TEST_F(TuningCommandsTest, TunePutsTheBestSettingInForceAndWritesBothFiles) {
  Copy("two_clusters.net");
  wb().settings.ShowFiles = 0;
  ui.texts = {{"4"}};
  // The second path is only a stem: the command adds .tune.csv for the table and .tune.out for the
  // report.
  const std::vector<std::string> calls = Run(kTuneCommand, {dir.File("two_clusters.net"), dir.File("t")});
  ASSERT_FALSE(app.lastCommandFailed());
  EXPECT_TRUE(InOrder({"CrossValidationBox", "Box Tuning Results for two_clusters: 4 folds, stratified, seed 1: "
                       "Settings now in force: mode velk1, measure hamming, ALPHA 0.25,",
                       "Box Success: Tuned Settings."},
                      calls));
  EXPECT_EQ(wb().settings.ALPHA, 0.25);
  const std::string table = ReadFile(dir.File("t.tune.csv"));
  // Searching from position 0 ties the match to the start of the file, so the heading and the
  // first row are checked together. The text stops after the fallback, before the accuracy and the
  // seconds, which are measured and not fixed by the grid.
  EXPECT_EQ(table.rfind("mode,measure,alpha,delta,epsilon,fallback,accuracy,sd,mean_kept,kept_percent,seconds,front,best\n"
                        "velk1,hamming,0.250000,0.050000,0.001000,nearest,",
                        0),
            0u);
  // The seventeenth line end is that of the heading: 1 + 12 + 4 = 17.
  EXPECT_EQ(std::count(table.begin(), table.end(), '\n'), 17);  // the default grid: 12 VELK-1 and 4 VELK-2 settings
  EXPECT_NE(ReadFile(dir.File("t.tune.out")).find("Best setting: mode velk1, measure hamming, ALPHA 0.25"),
            std::string::npos);
}

TEST_F(TuningCommandsTest, AGridFileNarrowsTheSearchAndABadOneIsRefused) {
  Copy("two_clusters.net");
  wb().settings.ShowFiles = 0;
  // One mode and two alphas make the 2 settings reported below, so the parameters the file leaves
  // out add no further combinations here.
  WriteFile(dir.File("two.grid"), "# VELK-2 only\nmode velk2\nalpha 0.5 1\n");
  ui.texts = {{dir.File("two.grid")}};
  EXPECT_TRUE(Contains(Run(kTuningGridCommand), "Box Success: The tuning grid \"" + dir.File("two.grid") +
                                                    "\" is in force: 2 settings."));
  ui.texts = {{"4"}};
  // Picks the second objective, which the report describes as fewest rows kept within one standard
  // deviation; the test before gives no choice, and the balanced objective below is choice 2.
  ui.choices = {1};
  Run(kTuneCommand, {dir.File("two_clusters.net"), dir.File("t")});
  ASSERT_FALSE(app.lastCommandFailed());
  EXPECT_EQ(wb().settings.LEARN_MODE, LearnMode::Velk2);
  EXPECT_NE(ReadFile(dir.File("t.tune.out")).find("fewest rows kept within one standard deviation"), std::string::npos);

  // The refusal must point at the value and not just the parameter: 0.5 on the same line is within
  // 0 to 1, so the message quotes only the 2.
  WriteFile(dir.File("bad.grid"), "mode velk1\nalpha 0.5 2\n");
  ui.texts = {{dir.File("bad.grid")}};
  EXPECT_TRUE(Contains(Run(kTuningGridCommand), "Box Failure: The tuning grid \"" + dir.File("bad.grid") +
                                                    "\" gives alpha that must be a number from 0 to 1, not '2' on "
                                                    "line 2."));
}

// The third objective: its report says so, and the default grid is tried
// with a vote of 9 as well.
TEST_F(TuningCommandsTest, TheBalancedObjectiveTriesTheGridWithAVote) {
  Copy("two_clusters.net");
  wb().settings.ShowFiles = 0;
  ui.texts = {{"4"}};
  ui.choices = {2};
  Run(kTuneCommand, {dir.File("two_clusters.net"), dir.File("t")});
  ASSERT_FALSE(app.lastCommandFailed());
  const std::string table = ReadFile(dir.File("t.tune.csv"));
  // Each of the 16 settings of the default grid is tried with nearest and again with vote9, which
  // makes 32 rows, and the heading is the 33rd line.
  EXPECT_EQ(std::count(table.begin(), table.end(), '\n'), 33);
  // The leading line end ties the match to the start of a row. It is the first row of the default
  // grid again, with only the fallback changed.
  EXPECT_NE(table.find("\nvelk1,hamming,0.250000,0.050000,0.001000,vote9,"), std::string::npos);
  EXPECT_NE(ReadFile(dir.File("t.tune.out"))
                .find("32 settings, the best by fewest rows kept within one standard deviation of the most accurate "
                      "and at most twice its errors"),
            std::string::npos);
}

// Another row of the table put in force by its number, the best one offered;
// a row the table does not have, or no table, changes nothing.
TEST_F(TuningCommandsTest, UseTunedSettingPutsARowOfTheTableInForce) {
  // Rows are numbered from 1 after the heading. Row 2 carries the 1 in the best column, while row
  // 3 differs from it in mode, measure, ALPHA, DELTA, EPSILON and fallback, so taking the wrong
  // row shows in the checks below.
  WriteFile(dir.File("t.tune.csv"),
            "mode,measure,alpha,delta,epsilon,fallback,accuracy,sd,mean_kept,kept_percent,seconds,front,best\n"
            "velk1,hamming,0.500000,0.050000,0.001000,nearest,95.000000,1.0,30.0,30.00,0.010,1,0\n"
            "velk1,euclidian,0.250000,0.050000,0.001000,nearest,96.000000,1.0,40.0,40.00,0.010,1,1\n"
            "velk2,hamming,1.000000,0.100000,0.010000,vote5,89.000000,1.0,20.0,20.00,0.010,1,0\n");
  ui.texts = {{"3"}};
  // The report's name is given although only the table was written: the command finds t.tune.csv
  // from t.tune.out. The loop below names the table directly, and both ways must work.
  const std::vector<std::string> calls = Run(kUseTunedSettingCommand, {dir.File("t.tune.out")});
  ASSERT_FALSE(app.lastCommandFailed());
  // The [2] is the row offered, the one marked best; the answer 3 overrides it.
  EXPECT_TRUE(InOrder({"TunedSettingBox [2]",
                       "Box Success: Settings now in force: mode velk2, measure hamming, ALPHA 1, DELTA 0.1, "
                       "EPSILON 0.01, fallback vote5\nSetting 3 of 3 in t.tune.csv: accuracy 89.000000 %"},
                      calls));
  const Settings& in = wb().settings;
  EXPECT_EQ(in.LEARN_MODE, LearnMode::Velk2);
  EXPECT_EQ(in.ALPHA, 1.0);
  EXPECT_EQ(in.DELTA, 0.1);
  EXPECT_EQ(in.EPSILON, 0.01);
  EXPECT_EQ(in.FallbackVotes, 5u);

  // The two numbers are refused for different reasons. 4 is a valid row number but one past the
  // end of this table, so the message gives the table's size; 0 already falls outside the range 1
  // to 100000.
  for (const char* row : {"4", "0"}) {
    SCOPED_TRACE(row);
    ui.texts = {{row}};
    const std::vector<std::string> refused = Run(kUseTunedSettingCommand, {dir.File("t.tune.csv")});
    EXPECT_TRUE(app.lastCommandFailed());
    EXPECT_TRUE(Contains(refused, *row == '4' ? "Box Failure: The tuning table \"" + dir.File("t.tune.csv") +
                                                     "\" has 3 settings, not 4."
                                               : std::string("Box Failure: The setting's row must be a whole number "
                                                             "from 1 to 100000, not '0'.")));
    // Still the vote5 of row 3 put in force above, so a refused row leaves the earlier choice
    // standing.
    EXPECT_EQ(wb().settings.FallbackVotes, 5u);
  }
  // The message names the .csv although the .out was asked for, since the table is the file that
  // is read.
  EXPECT_TRUE(Contains(Run(kUseTunedSettingCommand, {dir.File("none.tune.out")}),
                       "Box Failure: Can not read the tuning table \"" + dir.File("none.tune.csv") + "\"."));
}

// The name becomes part of the test's name, so it must be unique and made of letters and digits.
// The refusal holds only the end of the message, because the path before it changes with each
// temporary folder.
struct GridCase {
  const char* name;
  const char* text;
  const char* refusal;  ///< empty: read
};

class TuningGridFile : public ::testing::TestWithParam<GridCase> {};

TEST_P(TuningGridFile, ReadsOrRefusesNamingTheLine) {
  const GridCase& c = GetParam();
  velk::testing::TempDir dir;
  const std::string path = dir.File("g.grid");
  WriteFile(path, c.text);
  // Reading starts from a filled grid, so that a refusal which had already altered it can be seen
  // against the copy.
  TuningGrid grid = DefaultTuningGrid(Settings{});
  const TuningGrid before = grid;
  const Status status = ReadTuningGrid(path, grid);
  // For a file that is read, only its acceptance is checked, not the values that reach the grid.
  if (*c.refusal == '\0') {
    ASSERT_TRUE(status.ok()) << status.message().text;
    return;
  }
  ASSERT_FALSE(status.ok());
  EXPECT_EQ(status.message().text, "The tuning grid \"" + path + "\" " + c.refusal);
  EXPECT_EQ(grid.alphas, before.alphas);
  EXPECT_EQ(grid.modes, before.modes);
}

// The cases sit at the edges of the rules: vote99 is the highest vote taken and vote1 lies just
// below the lowest, vote2. Delta and epsilon may be 0, while nan is refused. Blank lines and
// comments, one of them before a carriage return, are passed over but still count as lines, so the
// number in a refusal is the line's place in the file.
INSTANTIATE_TEST_SUITE_P(
    Cases, TuningGridFile,
    ::testing::Values(GridCase{"EveryParameter",
                               "mode velk1 velk2\nmeasure hamming square\nalpha 0.1 1\ndelta 0 0.5\nepsilon 0\n", ""},
                      GridCase{"Fallbacks", "fallback nearest vote3 vote99\n", ""},
                      GridCase{"NoSuchFallback", "fallback vote1\n",
                               "holds 'vote1', which is neither nearest nor vote2 to vote99 on line 1."},
                      GridCase{"CommentsAndBlankLines", "\n# nothing\n  \nalpha 1 # one\r\n", ""},
                      GridCase{"UnknownParameter", "alpha 1\nbeta 2\n",
                               "names 'beta', which is none of mode, measure, alpha, delta, epsilon, fallback on line 2."},
                      GridCase{"NoValue", "delta\n", "gives no value for delta on line 1."},
                      GridCase{"Twice", "alpha 1\nalpha 0.5\n", "names alpha twice on line 2."},
                      GridCase{"UnknownMode", "mode velk3\n", "holds 'velk3', which is no mode on line 1."},
                      GridCase{"NotFinite", "delta nan\n",
                               "gives delta that must be a finite number from 0 up, not 'nan' on line 1."}),
    [](const ::testing::TestParamInfo<GridCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace velk
