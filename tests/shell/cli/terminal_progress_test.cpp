// The progress line: its text, how often it is drawn, and that `velk` draws
// it on a terminal, whatever DisplayInfo says, and never into a pipe or
// among JSON lines.
#include "shell/cli/terminal_progress.h"

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <fcntl.h>
#include <sstream>

#include "tests/shell/cli/pseudo_terminal.h"
#include "tests/support/test_support.h"

// Tests the progress line at three levels: ProgressLine for the text, TerminalProgress under a
// fake clock for how often it draws, and the velk program as a child process. VelkProgressTest
// gives the child folders of its own and runs the same training with its output going into files
// or onto a PseudoTerminal. What it then looks for is whether the drawn text turns up in what came
// out.
extern char** environ;

namespace velk::cli {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

TEST(TerminalProgressTest, LineTellsTheShareTheTimeTakenAndTheTimeLeft) {
  struct Case {
    std::uint64_t done, total;
    long long elapsedMs;
    const char* line;
  };
  // The bar has 20 cells, and share and cells are rounded down: 199 of 200 is 99% with 19 cells,
  // so a full bar means the work is done. For the time left, 50 of 200 steps in 1.5 s leave 150
  // steps, or 4.5 s, shown as 0:05. More steps than the total still show 100%.
  const Case cases[] = {
      {0, 200, 0, "Training radii [....................] 0%  0:00 elapsed"},
      // The time left comes once a second has gone, rounded up.
      {50, 200, 900, "Training radii [#####...............] 25%  0:00 elapsed"},
      {50, 200, 1500, "Training radii [#####...............] 25%  0:01 elapsed, 0:05 left"},
      {199, 200, 61000, "Training radii [###################.] 99%  1:01 elapsed, 0:01 left"},
      {200, 200, 3725000, "Training radii [####################] 100%  1:02:05 elapsed"},
      {250, 200, 1000, "Training radii [####################] 100%  0:01 elapsed"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ProgressLine("Training radii", c.done, c.total, milliseconds(c.elapsedMs)), c.line);
  }
  // No total: the step now running and the time taken.
  EXPECT_EQ(ProgressLine(WorkName(Work::Pruning), 3, 0, milliseconds(12500)), "Pruning pass 3  0:12 elapsed");
}

// The returned function reads `now` through `this`, so setting `now` moves the time of a
// TerminalProgress already built; the FakeClock must outlive it.
struct FakeClock {
  std::chrono::steady_clock::time_point now{};
  TerminalProgress::Clock clock() {
    return [this] { return now; };
  }
};

// Every drawing holds the searched text once, so this counts drawings.
std::size_t Count(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

TEST(TerminalProgressTest, RedrawsAFewTimesASecondAndAlwaysAtTheEnd) {
  std::ostringstream err;
  FakeClock time;
  TerminalProgress progress(err, true, time.clock());
  // 1000 steps in 2 seconds: the first, one every 100 ms, and the last.
  for (std::uint64_t i = 0; i <= 1000; ++i) {
    // Step i comes at 2 * i ms, so the steps run from 0 to 2000 ms.
    time.now = std::chrono::steady_clock::time_point(milliseconds(2 * i));
    progress.Advance(Work::Testing, i, 1000);
  }
  // Drawings at 0, 100, 200 and so on up to 2000 ms make 1 + 20 = 21; the last step falls on the
  // final one.
  EXPECT_EQ(Count(err.str(), "Testing ["), 21u) << err.str();
  EXPECT_NE(err.str().find("100%  0:02 elapsed"), std::string::npos) << err.str();
  // Other work is timed from its own start.
  time.now += seconds(5);
  // The clock stands at 7 s by now, yet the new work must show 0:00.
  progress.Advance(Work::Radii, 1, 4);
  EXPECT_NE(err.str().find("Training radii [#####...............] 25%  0:00 elapsed"), std::string::npos);
  progress.Finish();
  // A carriage return and the "erase to end of line" sequence, four characters in all, leave the
  // line empty for what is printed next.
  EXPECT_EQ(err.str().substr(err.str().size() - 4), "\r\033[K");
}

TEST(TerminalProgressTest, DrawsNothingWhenNotEnabled) {
  std::ostringstream err;
  TerminalProgress progress(err, false);
  progress.Advance(Work::Radii, 1, 2);
  // DrawBar is called directly as well, since it must respect the switch on its own.
  progress.DrawBar("Loading", 1, 2, progress.Now());
  progress.Finish();
  EXPECT_EQ(err.str(), "");
}

class VelkProgressTest : public ::testing::Test {
 protected:
  VelkProgressTest() {
    velk::testing::WriteFile(dir.File("two_clusters.net"),
                             velk::testing::ReadFile(velk::testing::FixturePath("shell/data/two_clusters.net")));
  }
  std::vector<std::string> Environment() const {
    // This is the child's whole environment, so neither the settings nor the home folder of
    // whoever runs the tests can change the outcome.
    return {"HOME=" + dir.File("home"), "XDG_CONFIG_HOME=" + dir.File("config"), "XDG_STATE_HOME=" + dir.File("state"),
            "TERM=dumb", "PATH=/usr/bin:/bin"};
  }
  std::string Commands() const { return "create " + dir.File("two_clusters") + "; mode velk2; train"; }

  // Runs velk with `options` and the commands, standard output and error
  // into files (not terminals); its standard error.
  std::string RunIntoFiles(const std::vector<std::string>& options) {
    std::vector<std::string> argv = {VELK_BINARY};
    argv.insert(argv.end(), options.begin(), options.end());
    argv.push_back("-c");
    argv.push_back(Commands());
    // Pointers are taken only once `argv` is complete, as a growing vector would move its strings
    // and leave them dangling.
    std::vector<char*> args;
    for (std::string& a : argv) args.push_back(a.data());
    args.push_back(nullptr);
    std::vector<std::string> env = Environment();
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    // Descriptors 1 and 2 are opened as regular files in the child, so neither is a terminal.
    posix_spawn_file_actions_addopen(&files, 1, dir.File("out.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&files, 2, dir.File("err.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t child = -1;
    EXPECT_EQ(posix_spawn(&child, VELK_BINARY, &files, nullptr, args.data(), envp.data()), 0);
    posix_spawn_file_actions_destroy(&files);
    int status = -1;
    waitpid(child, &status, 0);
    // On failure the message shows what the program wrote to standard error.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << velk::testing::ReadFile(dir.File("err.txt"));
    return velk::testing::ReadFile(dir.File("err.txt"));
  }

  velk::testing::TempDir dir;
};

TEST_F(VelkProgressTest, ShownOnATerminalWithDisplayInfoOff) {
  testing::PseudoTerminal velk({VELK_BINARY, "-c", Commands()}, Environment());
  ASSERT_TRUE(velk.started());
  // Each WaitFor searches only past the text found before, so these three also check the order:
  // the bar, its time, then the results.
  ASSERT_TRUE(velk.WaitFor("Training radii [")) << velk.output();
  ASSERT_TRUE(velk.WaitFor("elapsed")) << velk.output();
  ASSERT_TRUE(velk.WaitFor("Training Results (VELK-2)")) << velk.output();
  EXPECT_EQ(velk.Wait(), 0);
}

TEST_F(VelkProgressTest, NeverInAFileOrAPipeNorAmongJsonLines) {
  EXPECT_EQ(RunIntoFiles({}), "");
  // Proves that the training did run, so the empty standard error above means something.
  EXPECT_NE(velk::testing::ReadFile(dir.File("out.txt")).find("Training Results (VELK-2)"), std::string::npos);
  EXPECT_EQ(RunIntoFiles({"--json"}), "");
  // On a terminal with --json: the lines alone.
  testing::PseudoTerminal velk({VELK_BINARY, "--json", "-c", Commands()}, Environment());
  ASSERT_TRUE(velk.started());
  // Moves past the output of create, so that the next wait starts with the training.
  ASSERT_TRUE(velk.WaitFor("Created Instances.")) << velk.output();
  // What the training printed, up to its line.
  ASSERT_TRUE(velk.WaitFor("\"removed\"")) << velk.output();
  // output() holds only what came since the previous WaitFor, which here is the stretch in which
  // the bar would have been drawn.
  EXPECT_EQ(velk.output().find("elapsed"), std::string::npos) << velk.output();
  EXPECT_EQ(velk.Wait(), 0);
}

}  // namespace
}  // namespace velk::cli
