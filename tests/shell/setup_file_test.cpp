// The setup file: its text, the positional reading back, and the two marks.
#include "shell/setup_file.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "scripted_interface.h"
#include "tests/support/test_support.h"

namespace velk {
namespace {

// Checks how settings travel to text and back. SetupText writes eight lines of key and value;
// ReadSetup takes the values by position and stores them unjudged, while LoadSetup also swaps
// values outside the accepted ranges for fallbacks and lists each swap. Several tests start from
// marker values, so a field that was not written can be told from one that was. The file tests
// work in temporary folders, and the last two cover the optional lines that follow the eight.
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
  // 0.001 has no exact binary form, so passing through a float leaves this nearby double. The
  // difference vanishes again at six decimals, which is why saving a reloaded file does not make
  // its text drift.
  EXPECT_EQ(reloaded.EPSILON, 0.0010000000474974513);
  EXPECT_EQ(reloaded.DELTA, 0.05000000074505806);
  EXPECT_EQ(reloaded.ALPHA, 1.0);
  EXPECT_EQ(SetupText(reloaded), SetupText(Settings{}));
}

TEST(SetupFileTest, WritesRealsRoundedToSixDigitsAndNegativeIntegers) {
  Settings s;
  // Below half of the last printed decimal, so it is written as 0.000000 and comes back as exactly
  // zero: saving loses such a value.
  s.EPSILON = 0.0000004;
  s.DELTA = 100000000.0;
  s.LEARN_MODE = static_cast<LearnMode>(-3);
  const std::string text = SetupText(s);
  EXPECT_NE(text.find("EPSILON 0.000000\n"), std::string::npos);
  EXPECT_NE(text.find("DELTA 100000000.000000\n"), std::string::npos);
  EXPECT_NE(text.find("LEARN_MODE -3\n"), std::string::npos);
  EXPECT_EQ(Read(text).EPSILON, 0.0);
}

// The expected values stand in the order of the file's lines. The enum settings are held as plain
// int so that a case can expect numbers no enumerator has.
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
  s.LEARN_MODE = static_cast<LearnMode>(9);
  s.DistanceMeasure = static_cast<Metric>(9);
  s.DisplayInfo = 9;
  s.ShowFiles = 9;
  s.MAX_RUNS = 9;
  return s;
}

// In the first case 0.2 lands in EPSILON although its key says DELTA, because only the position
// counts. The casts to float are needed where a decimal is not exact in single precision; 0.5 or
// 0.25 need none. 1e39 exceeds the float range and reads as infinity. In "0.5x 0.25" the number
// stops at x, which then serves as the next key word, so 0.25 goes to DELTA.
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
  // Number turns the enum into its integer, so values such as 7 or the marker 9 can be compared
  // directly.
  EXPECT_EQ(Number(s.LEARN_MODE), c.learnMode);
  EXPECT_EQ(Number(s.DistanceMeasure), c.distanceMeasure);
  EXPECT_EQ(s.DisplayInfo, c.displayInfo);
  EXPECT_EQ(s.ShowFiles, c.showFiles);
  EXPECT_EQ(s.MAX_RUNS, c.maxRuns);
}

INSTANTIATE_TEST_SUITE_P(Table, ReadSetupTest, ::testing::ValuesIn(kReads),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SetupFileTest, SaveCreatesTheFolderAndLoadReadsItBack) {
  testing::TempDir dir;
  // Neither of the two folder levels exists yet, so the save has to create both before it can
  // write the file.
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
  // The two failed loads must leave the settings alone, so the marker is still there.
  EXPECT_EQ(s.MAX_RUNS, 9);
  testing::WriteFile(dir.File("plain"), "x");
  EXPECT_FALSE(SaveSetup(dir.File("plain/velk.stp"), s));  // its folder is a file
}

// What the dialogs would never keep is replaced on load by the value the
// dialog would put in its place; everything else stays as read.
struct FallbackCase {
  const char* name;
  const char* values;  // the eight numbers
  double epsilon, delta, alpha;
  int learnMode, distanceMeasure, maxRuns;
  // The expected messages, in the order of the file's lines; each gives the value as read and the
  // one now in force. Empty when every value was kept.
  std::vector<std::string> replaced;
};

// The cases pin the edges: LEARN_MODE accepts 0 and 1, DistanceMeasure 0 to 2, and MAX_RUNS 1 to
// 9999. Zero is a valid EPSILON and DELTA. Each value is judged on its own, so a bad DELTA does
// not disturb a good ALPHA. The check comes after the conversion to single precision, which is why
// 1e39 is reported as inf.
const FallbackCase kFallbacks[] = {
    {"all_kept", "0 0 1 1 2 9999", 0, 0, 1, 1, 2, 9999, {}},
    {"learn_mode_2", "0.5 0.5 0.5 2 0 1", 0.5, 0.5, 0.5, 0, 0, 1, {"LEARN_MODE 2 (now 0)"}},
    {"learn_mode_negative", "0.5 0.5 0.5 -1 0 1", 0.5, 0.5, 0.5, 0, 0, 1, {"LEARN_MODE -1 (now 0)"}},
    {"measure_3", "0.5 0.5 0.5 1 3 1", 0.5, 0.5, 0.5, 1, 0, 1, {"DistanceMeasure 3 (now 0)"}},
    {"measure_negative", "0.5 0.5 0.5 1 -7 1", 0.5, 0.5, 0.5, 1, 0, 1, {"DistanceMeasure -7 (now 0)"}},
    {"alpha_nan", "0.5 0.5 nan 0 0 1", 0.5, 0.5, 1, 0, 0, 1, {"ALPHA nan (now 1.000000)"}},
    {"alpha_inf", "0.5 0.5 inf 0 0 1", 0.5, 0.5, 1, 0, 0, 1, {"ALPHA inf (now 1.000000)"}},
    {"alpha_negative", "0.5 0.5 -3 0 0 1", 0.5, 0.5, 1, 0, 0, 1, {"ALPHA -3.000000 (now 1.000000)"}},
    {"delta_negative_and_epsilon_5", "5 -1 0.5 0 0 1", 0.001, 0.05, 0.5, 0, 0, 1,
     {"EPSILON 5.000000 (now 0.001000)", "DELTA -1.000000 (now 0.050000)"}},
    {"delta_nan", "0.5 nan 0.5 0 0 1", 0.5, 0.05, 0.5, 0, 0, 1, {"DELTA nan (now 0.050000)"}},
    {"delta_beyond_single", "0.5 1e39 0.5 0 0 1", 0.5, 0.05, 0.5, 0, 0, 1, {"DELTA inf (now 0.050000)"}},
    {"runs_0", "0.5 0.5 0.5 0 0 0", 0.5, 0.5, 0.5, 0, 0, 1, {"MAX_RUNS 0 (now 1)"}},
    {"runs_negative", "0.5 0.5 0.5 0 0 -3", 0.5, 0.5, 0.5, 0, 0, 1, {"MAX_RUNS -3 (now 1)"}},
    {"runs_10000", "0.5 0.5 0.5 0 0 10000", 0.5, 0.5, 0.5, 0, 0, 1, {"MAX_RUNS 10000 (now 1)"}},
};

class LoadSetupFallback : public ::testing::TestWithParam<FallbackCase> {};

TEST_P(LoadSetupFallback, ReplacesWhatTheDialogsWouldNotKeep) {
  const FallbackCase& c = GetParam();
  testing::TempDir dir;
  // The numbers in order: EPSILON DELTA ALPHA LEARN_MODE DistanceMeasure MAX_RUNS;
  // DisplayInfo 2 and ShowFiles 0 in between stay as read (any value is a switch).
  std::istringstream values(c.values);
  // Kept as text so that words like nan and inf reach the file exactly as the case spells them.
  std::string v[6];
  for (std::string& value : v) values >> value;
  testing::WriteFile(dir.File("s.stp"), "EPSILON " + v[0] + "\nDELTA " + v[1] + "\nALPHA " + v[2] +
                                            "\nLEARN_MODE " + v[3] + "\nDistanceMeasure " + v[4] +
                                            "\nDisplayInfo 2\nShowFiles 0\nMAX_RUNS " + v[5] + "\n");
  Settings s = Marked();
  const SetupLoad load = LoadSetup(dir.File("s.stp"), s);
  // A replaced value still counts as read, so the load is whole even when the list of replacements
  // is not empty.
  ASSERT_TRUE(load.whole());
  EXPECT_EQ(load.replaced, c.replaced);
  // A fallback is stored as the full double, so 0.001 compares equal here, unlike a 0.001 that was
  // read from a file.
  EXPECT_EQ(s.EPSILON, c.epsilon);  // read values are exact in single precision
  EXPECT_EQ(s.DELTA, c.delta);
  EXPECT_EQ(s.ALPHA, c.alpha);
  EXPECT_EQ(Number(s.LEARN_MODE), c.learnMode);
  EXPECT_EQ(Number(s.DistanceMeasure), c.distanceMeasure);
  EXPECT_EQ(s.DisplayInfo, 2);
  EXPECT_EQ(s.ShowFiles, 0);
  EXPECT_EQ(s.MAX_RUNS, c.maxRuns);
}

INSTANTIATE_TEST_SUITE_P(Table, LoadSetupFallback, ::testing::ValuesIn(kFallbacks),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SetupFileTest, TheReplacedValuesAreNamedInOneMessage) {
  SetupLoad load;
  load.replaced = {"LEARN_MODE 2 (now 0)", "ALPHA nan (now 1.000000)"};
  EXPECT_EQ(ReplacedSetupValuesText("velk.stp", load),
            "The setup file \"velk.stp\" held values the dialogs do not accept; they were replaced: "
            "LEARN_MODE 2 (now 0), ALPHA nan (now 1.000000).");
  // With nothing replaced the text is empty, so a caller can tell from it that there is nothing to
  // show.
  EXPECT_EQ(ReplacedSetupValuesText("velk.stp", SetupLoad{}), "");
}

TEST(SetupFileTest, AFileThatCannotBeReadWholeChangesNothing) {
  testing::TempDir dir;
  const std::string path = dir.File("broken.stp");
  // The read error depends on /proc/self/mem, so the test is skipped on systems that lack it.
  if (!testing::MakeUnreadable(path, testing::Unreadable::ReadError)) GTEST_SKIP() << "no /proc/self/mem";
  Settings s = Marked();
  const SetupLoad load = LoadSetup(path, s);
  EXPECT_EQ(load.outcome, SetupLoad::Outcome::CannotRead);
  EXPECT_FALSE(load);
  // Comparing the written text covers all eight settings at once, so a partly applied load would
  // show.
  EXPECT_EQ(SetupText(s), SetupText(Marked()));
}

TEST(SetupFileTest, LoadTellsAMissingFileFromAPartOne) {
  testing::TempDir dir;
  Settings s;
  EXPECT_EQ(LoadSetup(dir.File("missing.stp"), s).outcome, SetupLoad::Outcome::Missing);
  testing::WriteFile(dir.File("three.stp"), "EPSILON 0.5\nDELTA 0.25\nALPHA 0.125\n");
  const SetupLoad part = LoadSetup(dir.File("three.stp"), s);
  // A short file still converts to true because its values were applied; only whole() reveals that
  // lines were absent. A caller that needs all eight must ask whole(), not just test the result.
  EXPECT_TRUE(part);
  EXPECT_FALSE(part.whole());
  EXPECT_EQ(part.entriesRead, 3);
}

// The earlier file stays byte for byte when a save fails; a FIFO is refused
// without being opened.
TEST(SetupFileTest, AFailedSaveKeepsTheEarlierFile) {
  testing::TempDir dir;
  const std::string path = dir.File("velk.stp");
  Settings earlier;
  earlier.MAX_RUNS = 7;
  ASSERT_TRUE(SaveSetup(path, earlier));
  const std::string before = testing::ReadFile(path);
  // The file size limit holds for the whole process and could not be raised again without
  // privileges, so it is set in a child. The child leaves through _exit, which keeps it from
  // running the remaining tests or the parent's exit handlers. Its exit code tells a failed setup
  // (10) from a wrong result (11).
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const rlimit limit{32, 32};  // the eight lines take more
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(10);
    const Status saved = SaveSetup(path, Settings{});
    ::_exit(!saved && saved.message().text == "Can not write setup file velk.stp." ? 0 : 11);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  // Writing past the limit raises SIGXFSZ, whose default action ends the process. The child must
  // exit normally, so the save has to report an error rather than die from the signal.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(testing::ReadFile(path), before);

  // Opening a FIFO for writing normally blocks until a reader appears, so a save that opened it
  // first would hang this test.
  const std::string fifo = dir.File("pipe.stp");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const Status refused = SaveSetup(fifo, Settings{});
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.message().text, "Can not write setup file pipe.stp: it is not a regular file.");
}

TEST(SetupFileTest, SetMenuCheckTogglesAnyNonZeroToZero) {
  testing::ScriptedInterface ui;
  // The argument is the current value and the result is the new one, with the mark set to match.
  // Any non-zero value counts as on, so 2 becomes 0 and not 1.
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

namespace velk {
namespace {

TEST(SetupFileTest, ColumnsToIgnoreAreANinthLineOnlyWhenThereAreSome) {
  testing::TempDir dir;
  const std::string path = dir.File("velk.stp");
  Settings s;
  s.MAX_RUNS = 7;
  ASSERT_TRUE(SaveSetup(path, s, "velk.stp", {}));
  EXPECT_EQ(testing::ReadFile(path), SetupText(s));  // the eight lines, byte for byte

  // Names are joined by commas, and a space inside a name is kept, so "row number" comes back as
  // one column.
  ASSERT_TRUE(SaveSetup(path, s, "velk.stp", {"id", "row number"}));
  EXPECT_EQ(testing::ReadFile(path), SetupText(s) + "ignore id,row number\n");
  Settings loaded;
  // The old entry must be gone after the load: the list is replaced, not added to.
  std::vector<std::string> ignore = {"stale"};
  const SetupLoad load = LoadSetup(path, loaded, ignore);
  EXPECT_TRUE(load.whole());
  EXPECT_EQ(loaded.MAX_RUNS, 7);
  EXPECT_EQ(ignore, (std::vector<std::string>{"id", "row number"}));

  // A file of the eight lines ignores nothing.
  ASSERT_TRUE(SaveSetup(path, s));
  ASSERT_TRUE(LoadSetup(path, loaded, ignore));
  EXPECT_TRUE(ignore.empty());
}

}  // namespace
}  // namespace velk

namespace velk {
namespace {

// A vote is a line after the eight (and after the columns to ignore); the
// nearest instance, the default, writes none, and a file without the line
// or with a value the commands do not take goes to the nearest instance.
TEST(SetupFileTest, TheFallbackIsALineOnlyWhenItIsAVote) {
  testing::TempDir dir;
  const std::string path = dir.File("velk.stp");
  Settings s;
  s.FallbackVotes = 5;
  ASSERT_TRUE(SaveSetup(path, s, "velk.stp", {"id"}));
  // SetupText holds only the eight lines even when a vote is set; SaveSetup adds the optional
  // ones, the ignored columns before the fallback.
  EXPECT_EQ(testing::ReadFile(path), SetupText(s) + "ignore id\nfallback vote 5\n");
  Settings loaded;
  std::vector<std::string> ignore;
  ASSERT_TRUE(LoadSetup(path, loaded, ignore).whole());
  EXPECT_EQ(loaded.FallbackVotes, 5u);
  EXPECT_EQ(ignore, std::vector<std::string>{"id"});

  s.FallbackVotes = 0;
  ASSERT_TRUE(SaveSetup(path, s, "velk.stp", {}));
  EXPECT_EQ(testing::ReadFile(path), SetupText(s));
  // Set to 5 first, so the 0 below can only come from the load resetting a file without the line.
  loaded.FallbackVotes = 5;
  ASSERT_TRUE(LoadSetup(path, loaded, ignore));
  EXPECT_EQ(loaded.FallbackVotes, 0u);

  struct Case {
    const char* line;
    std::uint32_t votes;
    bool replaced;
  };
  // A vote of 1 is the nearest instance itself, so it becomes 0 without being reported. 99 is the
  // largest vote taken, and a trailing carriage return does no harm. An absent number, extra words
  // or an unknown word make the whole line invalid: "fallback vote 3 4" gives 0, not 3.
  for (const Case& c : {Case{"fallback nearest", 0, false}, Case{"fallback vote 1", 0, false},
                        Case{"fallback vote 99\r", 99, false}, Case{"fallback vote 100", 0, true},
                        Case{"fallback vote", 0, true}, Case{"fallback nearest 3", 0, true},
                        Case{"fallback vote 3 4", 0, true}, Case{"fallback most", 0, true}}) {
    SCOPED_TRACE(c.line);
    testing::WriteFile(path, SetupText(s) + c.line + "\n");
    // No case expects 7, so a load that left the field untouched would fail in each of them.
    loaded.FallbackVotes = 7;
    const SetupLoad load = LoadSetup(path, loaded, ignore);
    // A bad fallback line does not make the file partial, since whole() concerns the eight
    // entries.
    ASSERT_TRUE(load.whole());
    EXPECT_EQ(loaded.FallbackVotes, c.votes);
    EXPECT_EQ(load.replaced.size(), c.replaced ? 1u : 0u);
    if (c.replaced) {
      EXPECT_NE(ReplacedSetupValuesText(path, load).find("(now nearest)"), std::string::npos);
    }
  }
}

}  // namespace
}  // namespace velk
