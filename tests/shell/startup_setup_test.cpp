// The start-up setup file as a session meets it: a file that cannot be read
// whole is named in a warning and is not replaced at "Exit" by the settings
// the session started with; replaced values are named; the menu's load of an
// unreadable file reports a failure, not "Setup Loaded.".
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <sys/stat.h>

#include "dispatcher_fixture.h"
#include "shell/command_numbers.h"
#include "shell/setup_file.h"

namespace velk::testing {
namespace {

// Building one of these runs the whole start-up: the setup path is given to the application before
// Start, so the warnings a test looks for are already in ui when the constructor returns.
struct Started {
  explicit Started(const std::string& path) : app(ui) {
    app.SetStartupSetupPath(path);
    app.Start();
  }
  // Must stay declared before app. Members are constructed in the order they are declared, and
  // app's constructor is handed ui; in the reverse order of destruction ui also outlives app.
  ScriptedInterface ui;
  Application app;
};

TEST(StartupSetupTest, AFileGivingOnlySomeSettingsIsNamedAndKeptAtExit) {
  TempDir dir;
  const std::string path = dir.File("velk.stp");
  const std::string part = "EPSILON 0.5\nDELTA 0.25\nALPHA 0.1";  // as a session cut short would leave it
  WriteFile(path, part);
  Started s(path);
  // The text holds three name and value pairs, the last without a line end, so the count named is
  // 3 of 8 and ALPHA 0.1 still counts as given.
  EXPECT_TRUE(Contains(s.ui.Take(), "Box Warning: The setup file \"" + path +
                                        "\" gave only 3 of its 8 settings; the others keep their defaults."));
  // A short file is not thrown away as a whole: the values it did give are in force for the
  // session.
  EXPECT_EQ(s.app.workbench().settings.DELTA, 0.25);

  // Nothing was changed since start-up, so saving here would put a full set, mostly defaults, over
  // a file that may still be worth mending by hand.
  s.app.DispatchCommand(kExitCommand);
  EXPECT_TRUE(Contains(s.ui.Take(), "Box Warning: The setup file \"" + path +
                                        "\" could not be read whole at start-up and the settings were not changed "
                                        "since; it is kept as it is."));
  // Keeping the file is a warning and not a failed Exit, unlike the refused save of the FIFO test
  // further down.
  EXPECT_FALSE(s.app.lastCommandFailed());
  EXPECT_EQ(ReadFile(path), part);
}

TEST(StartupSetupTest, AfterAChangeExitSavesTheSessionsSettings) {
  TempDir dir;
  const std::string path = dir.File("velk.stp");
  WriteFile(path, "EPSILON 0.5");
  Started s(path);
  // One changed setting is enough to lift the protection the previous test shows: the short file
  // is then replaced by the full text of the session's settings.
  s.app.workbench().settings.LEARN_MODE = LearnMode::Velk2;
  s.app.DispatchCommand(kExitCommand);
  Settings expected = s.app.workbench().settings;
  EXPECT_EQ(ReadFile(path), SetupText(expected));
}

TEST(StartupSetupTest, AFileThatIsNoRegularFileIsNamedAndNeverOpenedForWriting) {
  TempDir dir;
  const std::string path = dir.File("velk.stp");
  // Opening a FIFO normally blocks until its other end is opened, and nobody opens it here. Code
  // that opened the path without looking at its type first would hang this test, not fail it.
  ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
  Started s(path);
  EXPECT_TRUE(Contains(s.ui.Take(), "Box Warning: The setup file \"" + path +
                                        "\" can not be opened; the settings keep their defaults."));
  s.app.workbench().settings.ALPHA = 0.5;  // a change: Exit tries to save, and must not block
  s.app.DispatchCommand(kExitCommand);
  EXPECT_TRUE(Contains(s.ui.Take(), "Box Failure: Can not write setup file " + path + ": it is not a regular file."));
  EXPECT_TRUE(s.app.lastCommandFailed());
}

TEST(StartupSetupTest, ValuesTheDialogsWouldNotKeepAreReplacedAndNamed) {
  TempDir dir;
  const std::string path = dir.File("velk.stp");
  // All eight settings are given, so no warning about a short file is due. Only ALPHA nan and
  // LEARN_MODE 2 are refused; the other six, such as MAX_RUNS 1, must not appear in the list.
  WriteFile(path, "EPSILON 0.001\nDELTA 0.05\nALPHA nan\nLEARN_MODE 2\nDistanceMeasure 0\nDisplayInfo 0\n"
                  "ShowFiles 1\nMAX_RUNS 1\n");
  Started s(path);
  EXPECT_TRUE(Contains(s.ui.Take(), "Box Warning: The setup file \"" + path +
                                        "\" held values the dialogs do not accept; they were replaced: ALPHA nan "
                                        "(now 1.000000), LEARN_MODE 2 (now 0)."));
  EXPECT_EQ(s.app.workbench().settings.LEARN_MODE, LearnMode::Velk1);
  EXPECT_EQ(s.app.workbench().settings.ALPHA, 1.0);
}

TEST(StartupSetupTest, AMissingOrWholeFileStartsWithoutAWord) {
  TempDir dir;
  WriteFile(dir.File("velk.stp"), SetupText(Settings{}));
  // The first path lies in a folder that does not exist, the second holds exactly the text of
  // default settings. Both must start without any of the boxes tested above.
  for (const std::string& path : {dir.File("none/velk.stp"), dir.File("velk.stp")}) {
    SCOPED_TRACE(path);
    Started s(path);
    EXPECT_FALSE(Contains(s.ui.Take(), "Box"));
  }
}

TEST_F(DispatcherTest, SetupLoadOfAnUnreadableFileFailsAndChangesNothing) {
  const std::string path = dir.File("broken.stp");
  if (!MakeUnreadable(path, Unreadable::ReadError)) GTEST_SKIP() << "no /proc/self/mem";
  // The settings are compared through their saved text, which covers each value the setup file
  // carries in one comparison.
  const std::string before = SetupText(wb().settings);
  const std::vector<std::string> calls = Run(kLoadSetupCommand, {path});
  EXPECT_EQ(calls.back(), "Box Failure: Can not read setup file broken.stp; the settings stay as they were.");
  EXPECT_FALSE(Contains(calls, "Box Success"));
  EXPECT_EQ(SetupText(wb().settings), before);
}

TEST_F(DispatcherTest, SetupLoadNamesTheValuesItReplaced) {
  // The short keys give eight values as well, and M is the one reported as DistanceMeasure. Its 5
  // is replaced by 0, yet the load still counts as a success, with the warning shown first.
  WriteFile(dir.File("odd.stp"), "E 0.5 D 0.5 A 0.5 L 0 M 5 I 0 S 1 R 1");
  const std::vector<std::string> calls = Run(kLoadSetupCommand, {dir.File("odd.stp")});
  EXPECT_TRUE(InOrder({"Box Warning: The setup file \"odd.stp\" held values the dialogs do not accept; they were "
                       "replaced: DistanceMeasure 5 (now 0).",
                       "Box Success: Setup Loaded."},
                      calls));
  EXPECT_EQ(wb().settings.DistanceMeasure, Metric::CityBlock);
}

TEST_F(DispatcherTest, SetupSaveOverAFileThatCannotBeReplacedKeepsIt) {
  const std::string fifo = dir.File("pipe.stp");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::vector<std::string> calls = Run(kSaveSetupCommand, {fifo});
  EXPECT_EQ(calls.back(), "Box Failure: Can not write setup file pipe.stp: it is not a regular file.");
}

}  // namespace
}  // namespace velk::testing
