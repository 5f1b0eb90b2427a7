// The setup file: its text, the positional reading back, and the two marks.
#include "shell/setup_file.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "scripted_interface.h"
#include "tests/support/test_support.h"

namespace velk {
namespace {

Settings Read(const std::string& text, Settings start = Settings{}) {
  std::istringstream in(text);
  ReadSetup(in, start);
  return start;
}

TEST(SetupFileTest, DefaultsWriteTheEightLines) {
  EXPECT_TRUE(testing::SameText(testing::ReadFile(testing::FixturePath("shell/data/defaults.stp")),
                                SetupText(Settings{})));
}

TEST(SetupFileTest, ReloadPassesRealsThroughSinglePrecisionAndSavesTheSameText) {
  const Settings reloaded = Read(SetupText(Settings{}));
  EXPECT_EQ(reloaded.EPSILON, 0.0010000000474974513);
  EXPECT_EQ(reloaded.DELTA, 0.05000000074505806);
  EXPECT_EQ(reloaded.ALPHA, 1.0);
  EXPECT_EQ(SetupText(reloaded), SetupText(Settings{}));
}

TEST(SetupFileTest, WritesRealsRoundedToSixDigitsAndNegativeIntegers) {
  Settings s;
  s.EPSILON = 0.0000004;
  s.DELTA = 100000000.0;
  s.LEARN_MODE = -3;
  const std::string text = SetupText(s);
  EXPECT_NE(text.find("EPSILON 0.000000\n"), std::string::npos);
  EXPECT_NE(text.find("DELTA 100000000.000000\n"), std::string::npos);
  EXPECT_NE(text.find("LEARN_MODE -3\n"), std::string::npos);
  EXPECT_EQ(Read(text).EPSILON, 0.0);
}

struct ReadCase {
  const char* name;
  const char* text;
  double epsilon, delta, alpha;
  int learnMode, distanceMeasure, displayInfo, showFiles, maxRuns;
};

// Start values for every case: the fields a case does not reach keep these.
Settings Marked() {
  Settings s;
  s.EPSILON = 9;
  s.DELTA = 9;
  s.ALPHA = 9;
  s.LEARN_MODE = 9;
  s.DistanceMeasure = 9;
  s.DisplayInfo = 9;
  s.ShowFiles = 9;
  s.MAX_RUNS = 9;
  return s;
}

const ReadCase kReads[] = {
    {"keys_are_never_compared", "DELTA 0.2\nEPSILON 0.01\nA 0.5\nB 1\nC 2\nD 1\nE 0\nF 7\n",
     static_cast<float>(0.2), static_cast<float>(0.01), 0.5, 1, 2, 1, 0, 7},
    {"one_line", "a 0.5 b 0.25 c 0.75 d 1 e 1 f 1 g 1 h 3", 0.5, 0.25, 0.75, 1, 1, 1, 1, 3},
    {"only_three_lines", "EPSILON 0.5\nDELTA 0.25\nALPHA 0.125\n", 0.5, 0.25, 0.125, 9, 9, 9, 9, 9},
    {"out_of_range_values_stored_as_read", "E 3.5 D 0 A 0 LEARN_MODE 7 DistanceMeasure 5 DisplayInfo 2 ShowFiles 0 MAX_RUNS 0",
     3.5, 0, 0, 7, 5, 2, 0, 0},
    {"empty_file", "", 9, 9, 9, 9, 9, 9, 9, 9},
    // "x" is no number: EPSILON keeps its value and "x" is the next key word,
    // so 0.5 goes to DELTA and everything after moves up by one.
    {"no_number_goes_on_from_there", "EPSILON x 0.5 ALPHA 0.25 L 1 M 2 D 1 S 0 R 5", 9, 0.5, 0.25, 1, 2, 1, 0, 5},
    {"infinities_as_written_read_back", "E inf D -inf A 1e39 L 1 M 1 D 1 S 1 R 1", HUGE_VAL, -HUGE_VAL, HUGE_VAL,
     1, 1, 1, 1, 1},
    {"number_ends_inside_a_word", "E 0.5x 0.25 A 1 L 2 M 1 D 1 S 1 R 1", 0.5, 0.25, 1, 2, 1, 1, 1, 1},
    {"trailing_text_ignored", "a 1 b 1 c 1 d 1 e 1 f 1 g 1 h 1 more words 5", 1, 1, 1, 1, 1, 1, 1, 1},
};

class ReadSetupTest : public ::testing::TestWithParam<ReadCase> {};

TEST_P(ReadSetupTest, ReadsByPosition) {
  const ReadCase& c = GetParam();
  const Settings s = Read(c.text, Marked());
  EXPECT_EQ(s.EPSILON, c.epsilon);
  EXPECT_EQ(s.DELTA, c.delta);
  EXPECT_EQ(s.ALPHA, c.alpha);
  EXPECT_EQ(s.LEARN_MODE, c.learnMode);
  EXPECT_EQ(s.DistanceMeasure, c.distanceMeasure);
  EXPECT_EQ(s.DisplayInfo, c.displayInfo);
  EXPECT_EQ(s.ShowFiles, c.showFiles);
  EXPECT_EQ(s.MAX_RUNS, c.maxRuns);
}

INSTANTIATE_TEST_SUITE_P(Table, ReadSetupTest, ::testing::ValuesIn(kReads),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SetupFileTest, SaveCreatesTheFolderAndLoadReadsItBack) {
  testing::TempDir dir;
  const std::string path = dir.File("config/velkarion/velk.stp");
  Settings s;
  s.MAX_RUNS = 12;
  ASSERT_TRUE(SaveSetup(path, s));
  Settings loaded;
  ASSERT_TRUE(LoadSetup(path, loaded));
  EXPECT_EQ(loaded.MAX_RUNS, 12);
}

TEST(SetupFileTest, UnopenableFilesAreReported) {
  testing::TempDir dir;
  Settings s = Marked();
  EXPECT_FALSE(LoadSetup(dir.File("missing.stp"), s));
  EXPECT_FALSE(LoadSetup(dir.path().string(), s));  // a folder is no setup file
  EXPECT_EQ(s.MAX_RUNS, 9);
  testing::WriteFile(dir.File("plain"), "x");
  EXPECT_FALSE(SaveSetup(dir.File("plain/velk.stp"), s));  // its folder is a file
}

TEST(SetupFileTest, SetMenuCheckTogglesAnyNonZeroToZero) {
  testing::ScriptedInterface ui;
  EXPECT_EQ(SetMenuCheck(ui, MenuCheck::DisplayInfo, 2), 0);
  EXPECT_FALSE(ui.checks[MenuCheck::DisplayInfo]);
  EXPECT_EQ(SetMenuCheck(ui, MenuCheck::DisplayInfo, 0), 1);
  EXPECT_TRUE(ui.checks[MenuCheck::DisplayInfo]);
}

TEST(SetupFileTest, MarksFollowTheSwitches) {
  testing::ScriptedInterface ui;
  Settings s;
  s.DisplayInfo = 2;
  s.ShowFiles = 0;
  UpdateSettingMarks(ui, s);
  EXPECT_TRUE(ui.checks[MenuCheck::DisplayInfo]);
  EXPECT_FALSE(ui.checks[MenuCheck::ShowFiles]);
}

}  // namespace
}  // namespace velk
