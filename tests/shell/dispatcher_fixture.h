// A fresh application over the scripted services, a fake clock and a
// temporary folder holding copies of the shell fixtures.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "scripted_interface.h"
#include "shell/application.h"
#include "shell/command_numbers.h"
#include "tests/support/test_support.h"

namespace velk::testing {

class DispatcherTest : public ::testing::Test {
 protected:
  DispatcherTest() : app(ui) {
    app.SetClock(clock);
    app.SetStartupSetupPath(dir.File("config/velkarion/velk.stp"));
    app.Start();
    ui.Take();
  }

  Workbench& wb() { return app.workbench(); }

  /// Copies tests/shell/data/<name> to <dir>/<as> (default: the same name); returns its path.
  std::string Copy(const std::string& name, const std::string& as = "") {
    const std::string path = dir.File(as.empty() ? name : as);
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    WriteFile(path, ReadFile(FixturePath("shell/data/" + name)));
    return path;
  }

  /// Runs `command` with the file dialogs answered by `files`; returns the calls it made.
  std::vector<std::string> Run(int command, std::vector<std::optional<std::string>> files = {}) {
    ui.files.assign(files.begin(), files.end());
    app.DispatchCommand(command);
    return ui.Take();
  }

  /// "Create" on the two_clusters fixture, in the wanted learning mode.
  void CreateTwoClusters(LearnMode learnMode = LearnMode::Velk1) {
    wb().settings.LEARN_MODE = learnMode;
    Run(kCreateCommand, {Copy("two_clusters.net")});
    ASSERT_EQ(wb().table.NumInstances, 8u);
  }

  void CreateAndTrain(LearnMode learnMode = LearnMode::Velk1) {
    CreateTwoClusters(learnMode);
    Run(kTrainCommand);
    ASSERT_FALSE(app.lastCommandFailed());
  }

  /// Replaces "{dir}" by the temporary folder.
  std::string InDir(std::string text) const {
    const std::string folder = dir.path().string();
    for (std::size_t at = text.find("{dir}"); at != std::string::npos; at = text.find("{dir}", at + folder.size())) {
      text.replace(at, 5, folder);
    }
    return text;
  }

  TempDir dir;
  ScriptedInterface ui;
  FakeClock clock;
  Application app;
};

/// Passes when each line of `expected` begins a line of `calls`, in order
/// (other calls may lie between).
inline ::testing::AssertionResult InOrder(const std::vector<std::string>& expected,
                                          const std::vector<std::string>& calls) {
  auto at = calls.begin();
  for (const std::string& e : expected) {
    at = std::find_if(at, calls.end(), [&e](const std::string& c) { return c.rfind(e, 0) == 0; });
    if (at == calls.end()) {
      std::string all;
      for (const std::string& c : calls) all += "\n  " + c;
      return ::testing::AssertionFailure() << "missing in order: " << e << "\ncalls:" << all;
    }
    ++at;
  }
  return ::testing::AssertionSuccess();
}

inline bool Contains(const std::vector<std::string>& calls, const std::string& prefix) {
  return std::any_of(calls.begin(), calls.end(), [&](const std::string& c) { return c.rfind(prefix, 0) == 0; });
}

}  // namespace velk::testing
