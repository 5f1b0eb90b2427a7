// One session of the workbench as the user meets it: the workbench state,
// the result history, the last directory and the command dispatcher, talking
// to the user only through UserInterface.
#pragma once

#include <memory>
#include <string>

#include "experiments/result_figures.h"
#include "shell/clock.h"
#include "shell/result_history.h"
#include "shell/user_interface.h"
#include "store/workbench.h"

namespace velk {

class Application {
 public:
  explicit Application(UserInterface& ui);
  ~Application();
  Application(const Application&) = delete;
  Application& operator=(const Application&) = delete;

  /// Start-up: every setting to its default (with the menu check marks),
  /// then the start-up setup file when there is one.
  void Start();

  /// Runs one menu command (40001..40026) or history item (8101.., 9101..)
  /// to its end. Unknown numbers are ignored.
  void DispatchCommand(int number);

  /// True when the last dispatched command failed (a failure box, a refused
  /// operation, a rule error); the headless front end's exit status.
  bool lastCommandFailed() const;

  Workbench& workbench();

  /// The figures of the last result: a training, a test, a cross-validation,
  /// a random test or a batch (what finished, when it stopped with a
  /// failure); nothing after a failed training or test.
  const ResultFigures& lastFigures() const;
  /// The figures of the result box being shown (while the front end shows
  /// it, a recalled history item's too); null for every other box.
  const ResultFigures* shownFigures() const;
  /// The training and accuracy records the history items show.
  const ResultHistory& resultHistory() const;

  /// Replaces the clock the timed commands read (tests); the system clock by default.
  void SetClock(Clock& clock);
  /// Replaces the start-up and "Exit" setup file (tests); StartupSetupPath() by default.
  void SetStartupSetupPath(std::string path);

  /// Where the start-up and "Exit" setup file lives:
  /// $XDG_CONFIG_HOME/velkarion/velk.stp, by default ~/.config/velkarion/velk.stp.
  static std::string StartupSetupPath();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace velk
