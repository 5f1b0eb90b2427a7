// The services through which the command layer talks to the user. The Qt
// window and the headless front end implement them; tests use a scripted
// double that answers from a queue and records every call.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "store/progress_display.h"
#include "store/status.h"

namespace velk {

/// The program's file filter texts, by FilterId 1..8 ("Instances(*.NET)|*.net|", ...).
enum class FileKind { Open, Save };

/// The two check items of the "Parameters" menu.
enum class MenuCheck { DisplayInfo, ShowFiles };

/// The two menus that collect history items.
enum class HistoryMenu { Instances, Test };

class UserInterface {
 public:
  virtual ~UserInterface() = default;

  /// Shows the open or save dialog with the one filter `filter` (the text of
  /// the program's filter table, e.g. "Instances(*.NET)|*.net|"), starting in
  /// `startDirectory` (empty: the current directory). Returns the full path
  /// chosen, or nothing when the dialog was cancelled.
  virtual std::optional<std::string> ChooseFile(FileKind kind, std::string_view filter,
                                                const std::string& startDirectory) = 0;

  // The seven dialogs. The choice dialogs set their field on each click; the
  // edit dialogs copy their texts in on opening and back out on OK.
  virtual void RunDistanceMeasureDialog(int& distanceMeasure) = 0;
  virtual void RunLearnModeDialog(int& learnMode) = 0;
  virtual void RunLearningParametersDialog(std::string& alpha, std::string& delta, std::string& epsilon) = 0;
  virtual void RunRandomTestDialog(std::string& partitionStart, std::string& partitionEnd,
                                   std::string& partitionStep) = 0;
  virtual void RunBatchParameterDialog(std::string& maxRuns) = 0;
  virtual void RunAboutDialog() = 0;
  virtual void RunContactDialog() = 0;

  /// A message box with one OK button.
  virtual void ShowMessage(const Message& message) = 0;

  /// Busy state around a working command: wait cursor, input held.
  virtual void BeginBusy() = 0;
  virtual void EndBusy() = 0;

  /// Opens a result file in the user's viewer; with no path, the editor alone.
  virtual void OpenInViewer(const std::optional<std::string>& path) = 0;
  /// Opens the program's help.
  virtual void OpenHelp() = 0;

  virtual void SetMenuCheck(MenuCheck item, bool checked) = 0;
  /// Appends a history item with its command number to a menu.
  virtual void AppendHistoryItem(HistoryMenu menu, int commandNumber, const std::string& text) = 0;

  /// The drawing surface of the progress display.
  virtual ProgressDisplay& display() = 0;

  /// "Exit": the front end closes its window or ends its session.
  virtual void Quit() = 0;
};

}  // namespace velk
