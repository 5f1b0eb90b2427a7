// The state one running application holds and the steps that every command
// handler shares: choosing files, the busy state, the progress texts, the
// timed operation, the reports. Used by the command tables only.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "experiments/result_figures.h"
#include "shell/clock.h"
#include "shell/result_history.h"
#include "shell/user_interface.h"
#include "store/status.h"
#include "store/workbench.h"

namespace velk {

/// The progress texts of a working command: with DisplayInfo on, the title
/// and the captions of bar 1 and (when given) bar 2; off, the status text.
struct ProgressTexts {
  std::string_view bar1;
  std::string_view bar2;  ///< empty: no second caption
  std::string_view status;
};

struct Session final : NoticeSink {
  explicit Session(UserInterface& userInterface) : ui(userInterface) {}

  UserInterface& ui;
  Workbench wb;
  ResultHistory history;
  std::string LastDirectory;  ///< folder of the last chosen file, with its '/'
  std::string ChosenPath;     ///< the last chosen file as chosen, extension included
  SystemClock systemClock;
  Clock* clock = &systemClock;
  std::string startupSetupPath;
  /// The start-up setup file was there but could not be read whole; "Exit"
  /// then keeps it unless the settings were changed since start-up.
  bool startupSetupUnread = false;
  Settings startupSettings;
  ElapsedTime elapsed;        ///< of the last timed operation
  /// How many runs, data sets or folds each job of a list planned from now
  /// on takes (`jobs chunk N`; this session only).
  std::uint32_t jobChunk = 1;
  std::int64_t elapsedSeconds = 0;  ///< of the last timed operation, whole
  /// The figures of the last result (a training, a test, an experiment),
  /// kept until the next result replaces them; what finished, when an
  /// experiment stopped with a failure.
  ResultFigures figures;
  /// The figures of the box being shown, while ShowResult shows it.
  const ResultFigures* shownFigures = nullptr;
  bool failed = false;        ///< the running command failed

  /// Operations' non-fatal messages become boxes at once.
  void Notice(const Message& message) override { ui.ShowMessage(message); }

  bool ChooseOpen(std::string& name, int filterId);
  bool ChooseSave(std::string& name, int filterId);
  /// Chooses a data set to open (an instance file, CSV or ARFF) into
  /// wb.DataSetName; `dataBase` gets the name the runs take: a CSV or ARFF
  /// file with its extension, an instance file without.
  bool ChooseDataSet(std::string& dataBase);

  /// ShowTitle and the captions, or ShowStatus, as DisplayInfo says.
  void PrepareDisplay(const ProgressTexts& texts);
  /// Runs `operation` between two readings of the clock; sets `elapsed`.
  Status Timed(const std::function<Status()>& operation);
  /// Timed, as work the user can stop: when it is stopped, the workbench and
  /// each of `outputs` (the files the operation says it writes) are put back
  /// as they were.
  Status TimedStoppable(std::vector<std::string> outputs, const std::function<Status()>& operation);

  /// A failure box (one OK button, exclamation icon); marks the command failed.
  void Fail(std::string text, std::string caption = "Failure");
  /// Shows the failure of `status` and marks the command failed; true when it succeeded.
  bool Succeeded(const Status& status);
  /// The box "Success" with `text`; with `result`, as ShowResult shows it.
  void Report(std::string text, const ResultFigures* result = nullptr);
  /// Shows `box`, the box of a result, with its figures: the front ends find
  /// them in shownFigures while it is shown.
  void ShowResult(const Message& box, const ResultFigures& result);
  /// The heading of a result about the data set `dataBase`: its bare name,
  /// the learning mode and the last timed operation's seconds.
  ResultHeading Heading(const std::string& dataBase) const;
  /// The result file base + extension in the viewer.
  void OpenResult(const std::string& base, std::string_view extension);
  /// ShowFiles on: the viewer on base + extension; off: the box `text`.
  void ReportOrOpen(std::string text, const std::string& base, std::string_view extension);

  /// `first` filled with the bare data set and test set names, then the
  /// elapsed time as "%u Hours, %u Minutes, %u Seconds".
  std::string ElapsedMessage(const char* first) const;
};

/// Begins the busy state; ends it at End() or, at the latest, when it goes.
class BusyScope {
 public:
  explicit BusyScope(Session& session) : ui_(session.ui) { ui_.BeginBusy(); }
  ~BusyScope() { End(); }
  BusyScope(const BusyScope&) = delete;
  BusyScope& operator=(const BusyScope&) = delete;
  void End() {
    if (busy_) ui_.EndBusy();
    busy_ = false;
  }

 private:
  UserInterface& ui_;
  bool busy_ = true;
};

}  // namespace velk
