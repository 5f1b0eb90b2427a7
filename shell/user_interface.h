// The services through which the command layer talks to the user. The Qt
// window and the headless front end implement them; tests use a scripted
// double that answers from a queue and records every call.
#pragma once

#include <atomic>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/dialog_description.h"
#include "store/progress_display.h"
#include "store/work_progress.h"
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

  // The dialogs of the commands, from their descriptions. A choice dialog
  // sets the field on each click; an edit dialog gets the texts on opening
  // and gives them back on OK.
  virtual void RunChoiceDialog(const ChoiceDialog& dialog, int& field) = 0;
  virtual void RunEditDialog(const EditDialog& dialog, std::vector<std::string>& texts) = 0;
  virtual void RunTextDialog(const TextDialog& dialog) = 0;

  /// Runs the work of a command that can be stopped: setting `stop` asks it
  /// to end at its next step. A window runs it on a worker thread and offers
  /// Stop meanwhile; by default it runs here and now.
  virtual Status RunWork(const std::function<Status()>& work, std::atomic<bool>& stop) {
    (void)stop;
    return work();
  }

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
  /// Where the work's counts go whatever DisplayInfo says; null: nowhere.
  virtual WorkProgress* workProgress() { return nullptr; }

  /// "Exit": the front end closes its window or ends its session.
  virtual void Quit() = 0;
};

}  // namespace velk
