// `velk` at a terminal: the prompt, a typo answered with a suggestion while
// the session goes on, help per command, quit, and the history kept for the
// next session.
#include <gtest/gtest.h>

#include <filesystem>

#include "shell/cli/command_tokenizer.h"
#include "shell/command_numbers.h"
#include "shell/command_registry.h"
#include "tests/shell/cli/pseudo_terminal.h"
#include "tests/support/test_support.h"

namespace velk::cli {
namespace {

using velk::cli::testing::PseudoTerminal;

// Each test has its own folder, which also holds the home, config and state folders of its
// sessions. Sessions started within one test therefore share settings and history, while separate
// tests share nothing.
class InteractiveSessionTest : public ::testing::Test {
 protected:
  InteractiveSessionTest() {
    velk::testing::WriteFile(dir.File("two_clusters.net"),
                             velk::testing::ReadFile(velk::testing::FixturePath("shell/data/two_clusters.net")));
  }

  // Starts a new process on each call, with the environment given here. A second call in the same
  // test sees what the first session saved.
  std::unique_ptr<PseudoTerminal> Start() {
    auto terminal = std::make_unique<PseudoTerminal>(
        std::vector<std::string>{VELK_BINARY},
        std::vector<std::string>{"HOME=" + dir.File("home"), "XDG_CONFIG_HOME=" + dir.File("config"),
                                 "XDG_STATE_HOME=" + dir.File("state"), "TERM=dumb", "PATH=/usr/bin:/bin"});
    // An ASSERT macro returns without a value and cannot be used in a function that returns the
    // terminal, so a failed start is only recorded here.
    EXPECT_TRUE(terminal->started());
    return terminal;
  }

  velk::testing::TempDir dir;
};

TEST_F(InteractiveSessionTest, PromptSuggestionHelpAndQuit) {
  auto velk = Start();
  // Waiting for the prompt before typing keeps the steps in order: when it appears, the previous
  // line has been dealt with and its output can be checked.
  ASSERT_TRUE(velk->WaitFor("velk> ")) << velk->output();

  velk->Type("craete two_clusters\n");
  ASSERT_TRUE(velk->WaitFor("velk> ")) << velk->output();
  EXPECT_NE(velk->output().find("velk: unknown command 'craete'; did you mean 'create'?"), std::string::npos)
      << velk->output();

  velk->Type("help create\n");
  ASSERT_TRUE(velk->WaitFor("velk> ")) << velk->output();
  EXPECT_NE(velk->output().find("create PATH"), std::string::npos) << velk->output();
  // The purpose is read from the registry, so rewording it needs no change here. It must appear
  // unbroken in the output, as the search does not join wrapped lines.
  EXPECT_NE(velk->output().find(std::string(FindCommand(kCreateCommand)->purpose)), std::string::npos) << velk->output();
  EXPECT_NE(velk->output().find("menu: Instances > Create"), std::string::npos) << velk->output();

  // The session went on after the typo: the command works.
  velk->Type("create " + QuoteWord(dir.File("two_clusters")) + "; mode velk2\n");
  ASSERT_TRUE(velk->WaitFor("velk> ")) << velk->output();
  // The line held two commands parted by a semicolon, which the prompt accepts although
  // ParseCommand takes one at a time. The second, mode velk2, is what the saved settings are
  // checked for below.
  EXPECT_NE(velk->output().find("Success: Created Instances."), std::string::npos) << velk->output();

  velk->Type("quit\n");
  // The files are read only after the process has ended, because the settings are saved on exit.
  EXPECT_EQ(velk->Wait(), 0);
  // "quit" is "exit": the settings are kept for the next start.
  EXPECT_NE(velk::testing::ReadFile(dir.File("config/velkarion/velk.stp")).find("LEARN_MODE 1"), std::string::npos);
  const std::string history = velk::testing::ReadFile(dir.File("state/velkarion/history"));
  EXPECT_NE(history.find("help"), std::string::npos) << history;
}

TEST_F(InteractiveSessionTest, HistoryComesBackInTheNextSession) {
  {
    // The inner block ends the first session completely before the second starts, so the history
    // can only have come through the state folder.
    auto first = Start();
    ASSERT_TRUE(first->WaitFor("velk> "));
    first->Type("about\n");
    ASSERT_TRUE(first->WaitFor("velk> "));
    first->Type("\x04");  // Ctrl-D at the prompt ends the session
    EXPECT_EQ(first->Wait(), 0);
  }
  // Ctrl-D keeps the history but does not save the settings, unlike exit and quit.
  EXPECT_FALSE(velk::testing::FileExists(dir.File("config/velkarion/velk.stp")));  // only exit saves

  auto second = Start();
  ASSERT_TRUE(second->WaitFor("velk> "));
  second->Type("\x10\n");  // Ctrl-P: the previous line of the history
  // The version text is the output of about, so finding it shows that the recalled line was run
  // and not just displayed.
  ASSERT_TRUE(second->WaitFor("Version 1.1")) << second->output();
  ASSERT_TRUE(second->WaitFor("velk> ")) << second->output();
  second->Type("exit\n");
  EXPECT_EQ(second->Wait(), 0);
}

TEST_F(InteractiveSessionTest, TabCompletesCommandsAndChoices) {
  auto velk = Start();
  ASSERT_TRUE(velk->WaitFor("velk> "));
  velk->Type("mea\t");
  // The blank after the word is part of the check: a completed command is ready for its argument,
  // so "sq" can be typed directly after it.
  ASSERT_TRUE(velk->WaitFor("measure ")) << velk->output();
  velk->Type("sq\t");
  ASSERT_TRUE(velk->WaitFor("measure square ")) << velk->output();
  velk->Type("\n");
  ASSERT_TRUE(velk->WaitFor("velk> ")) << velk->output();
  velk->Type("show\n");
  ASSERT_TRUE(velk->WaitFor("velk> ")) << velk->output();
  // The completed line must have taken effect, not just looked right: show has to report the new
  // measure.
  EXPECT_NE(velk->output().find("measure square"), std::string::npos) << velk->output();
  velk->Type("exit\n");
  EXPECT_EQ(velk->Wait(), 0);
}

TEST_F(InteractiveSessionTest, FirstPromptSaysHowToGetHelpAndCtrlDEndsTheLine) {
  auto velk = Start();
  ASSERT_TRUE(velk->WaitFor("velk> ")) << velk->output();
  // The copy is taken before anything more is typed, because the greeting must be absent from the
  // output that follows about.
  const std::string first = velk->output();
  EXPECT_NE(first.find("Type 'help' for the commands"), std::string::npos) << first;
  EXPECT_LT(first.find("Type 'help'"), first.find("velk> "));
  velk->Type("about\n");
  ASSERT_TRUE(velk->WaitFor("velk> ")) << velk->output();
  EXPECT_EQ(velk->output().find("Type 'help'"), std::string::npos) << "only with the first prompt";
  velk->Type("\x04");
  EXPECT_EQ(velk->Wait(), 0);
  // The shell's prompt then starts on a line of its own.
  EXPECT_NE(velk->output().find('\n'), std::string::npos) << velk->output();
}

TEST_F(InteractiveSessionTest, TabCompletesFoldersWithASlashAndOnlyTheFilesTheCommandReads) {
  std::filesystem::create_directory(dir.File("sub"));
  velk::testing::WriteFile(dir.File("sub/two_clusters.net"),
                           velk::testing::ReadFile(velk::testing::FixturePath("shell/data/two_clusters.net")));
  // A decoy with the same base name. If it were offered too, completion could not go past the
  // shared "two_clusters." and the name would not be finished.
  velk::testing::WriteFile(dir.File("sub/two_clusters.txt"), "not a data set\n");
  auto velk = Start();
  ASSERT_TRUE(velk->WaitFor("velk> "));
  // The folder completes with its '/' and no blank: the next Tab goes on
  // inside it, where only the instance file is a data set.
  velk->Type("create " + dir.File("su") + "\t");
  ASSERT_TRUE(velk->WaitFor(dir.File("sub/"))) << velk->output();
  velk->Type("\t");
  // The blank after the extension marks a finished word, so exactly one file was left to choose.
  ASSERT_TRUE(velk->WaitFor("two_clusters.net ")) << velk->output();
  velk->Type("\n");
  ASSERT_TRUE(velk->WaitFor("velk> ")) << velk->output();
  EXPECT_NE(velk->output().find("Success: Created Instances."), std::string::npos) << velk->output();
  velk->Type("exit\n");
  EXPECT_EQ(velk->Wait(), 0);
}

// The session's exit status comes from its last command. In the first test of this file an early
// typo is followed by commands that work, and the status is 0; here the failed train is the last
// one before Ctrl-D, so it is 1.
TEST_F(InteractiveSessionTest, AFailedLastCommandGivesStatusOne) {
  auto velk = Start();
  ASSERT_TRUE(velk->WaitFor("velk> "));
  velk->Type("train\n");
  ASSERT_TRUE(velk->WaitFor("velk> ")) << velk->output();
  EXPECT_NE(velk->output().find("Error: At least one instance needs to be loaded!"), std::string::npos);
  velk->Type("\x04");
  EXPECT_EQ(velk->Wait(), 1);
}

}  // namespace
}  // namespace velk::cli
