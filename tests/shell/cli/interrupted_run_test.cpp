// A cross-validation interrupted in real velk processes: ended by SIGTERM,
// SIGINT or SIGHUP it leaves its earlier result files as they were, no
// temporary and no lock; Ctrl-C at the interactive prompt stops it as Stop
// does and the session goes on. And --json refusals before any command.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "shell/cli/command_tokenizer.h"
#include "tests/shell/cli/pseudo_terminal.h"
#include "tests/support/test_support.h"

namespace velk::cli {
namespace {

using velk::cli::testing::PseudoTerminal;
using velk::testing::FileExists;
using velk::testing::ReadFile;
using velk::testing::TempDir;
using velk::testing::WriteFile;

// A data set whose cross-validation takes seconds.
void WriteSlowData(const std::string& file) {
  std::string text = "a,b,c,d,class\n";
  std::uint32_t state = 12345;
  const auto next = [&] {
    state = state * 1103515245u + 12345u;
    return static_cast<double>((state >> 8) % 10000) / 10000.0;
  };
  // Enough rows that the run is still writing when the signal comes, on a
  // fast machine too.
  for (int row = 0; row < 150000; ++row) {
    double sum = 0;
    for (int k = 0; k < 4; ++k) {
      const double v = next();
      sum += v;
      char field[16];
      std::snprintf(field, sizeof field, "%.4f,", v);
      text += field;
    }
    text += sum > 2 ? "p\n" : "q\n";
  }
  WriteFile(file, text);
}

// The earlier results of base b: every file the cross-validation writes.
std::vector<std::string> EarlierResults() {
  std::vector<std::string> names = {"b.cv.out", "b.cv.csv", "b.matrix.csv", "b.cv.predictions.csv"};
  for (int fold = 1; fold <= 3; ++fold) {
    names.push_back("b.fold" + std::to_string(fold) + ".log");
    names.push_back("b.fold" + std::to_string(fold) + ".out");
  }
  return names;
}

class InterruptedRun : public ::testing::Test {
 protected:
  InterruptedRun() {
    WriteSlowData(dir.File("big.csv"));
    for (const std::string& name : EarlierResults()) WriteFile(dir.File(name), "earlier " + name + "\n");
  }

  // The folder holds the data and the earlier results, each as it was.
  void ExpectEarlierSetAlone() {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
      const std::string name = entry.path().filename().string();
      if (name != "big.csv" && name != "home" && name != "config" && name != "state") names.push_back(name);
    }
    std::vector<std::string> expected = EarlierResults();
    std::sort(names.begin(), names.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(names, expected);
    for (const std::string& name : EarlierResults()) EXPECT_EQ(ReadFile(dir.File(name)), "earlier " + name + "\n");
  }

  // Waits until the run holds its lock: it is writing its results.
  bool WaitForTheRun() {
    for (int k = 0; k < 3000; ++k) {
      if (FileExists(dir.File("b.cv.out.velk-lock"))) {
        ::usleep(300000);
        return true;
      }
      ::usleep(10000);
    }
    return false;
  }

  TempDir dir;
};

TEST_F(InterruptedRun, ASignalLeavesTheEarlierFilesAndNoTemporary) {
  for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(signal);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      if (::chdir(dir.path().c_str()) != 0) ::_exit(120);
      ::setenv("XDG_CONFIG_HOME", dir.File("config").c_str(), 1);
      const int null = ::open("/dev/null", O_WRONLY);
      ::dup2(null, STDOUT_FILENO);
      ::execl(VELK_BINARY, VELK_BINARY, "-c", "create big.csv; cv big.csv b 3", static_cast<char*>(nullptr));
      ::_exit(121);
    }
    ASSERT_TRUE(WaitForTheRun());
    ::kill(child, signal);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
    EXPECT_EQ(WTERMSIG(status), signal);
    ExpectEarlierSetAlone();
  }
}

TEST_F(InterruptedRun, CtrlCAtThePromptStopsTheCommandAndTheSessionGoesOn) {
  PseudoTerminal terminal({VELK_BINARY}, {"HOME=" + dir.File("home"), "XDG_CONFIG_HOME=" + dir.File("config"),
                                      "XDG_STATE_HOME=" + dir.File("state"), "TERM=dumb", "PATH=/usr/bin:/bin"});
  PseudoTerminal& velk = terminal;
  ASSERT_TRUE(velk.started());
  ASSERT_TRUE(velk.WaitFor("velk> ")) << velk.output();
  const std::string data = QuoteWord(dir.File("big.csv"));
  velk.Type("create " + data + "; cv " + data + " " + QuoteWord(dir.File("b")) + " 3\n");
  ASSERT_TRUE(WaitForTheRun());
  velk.Interrupt();
  ASSERT_TRUE(velk.WaitFor("velk> ")) << velk.output();
  EXPECT_NE(velk.output().find("Stopped"), std::string::npos) << velk.output();
  ExpectEarlierSetAlone();
  // Ctrl-C at the prompt does not end the session either.
  velk.Interrupt();
  velk.Type("mode velk2\n");
  ASSERT_TRUE(velk.WaitFor("velk> ")) << velk.output();
  velk.Type("quit\n");
  EXPECT_EQ(velk.Wait(), 0);
}

TEST(JsonRefusals, AreOneJsonLineWithOkFalse) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
  };
  const Case cases[] = {
      {"unknown option", {"--json", "--bogus"}},
      {"script that does not exist", {"--json", "-f", "/nonexistent/script.velk"}},
      {"script that is a folder", {"--json", "-f", "/"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string command = std::string(VELK_BINARY);
    for (const std::string& a : c.args) command += " '" + a + "'";
    command += " 2>/dev/null";
    FILE* pipe = ::popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string out;
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
    const int status = ::pclose(pipe);
    EXPECT_EQ(WEXITSTATUS(status), 2);
    ASSERT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << out;
    const nlohmann::json line = nlohmann::json::parse(out);
    EXPECT_EQ(line["ok"], false);
    EXPECT_FALSE(line["text"].get<std::string>().empty());
  }
}

}  // namespace
}  // namespace velk::cli
