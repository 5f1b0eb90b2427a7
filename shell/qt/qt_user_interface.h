// The user-interface services in Qt: file dialogs with the program's one
// filter, the commands' dialogs, message boxes, the busy state, the viewer and
// help launches, the menu's check marks and history items, and the display.
#pragma once

#include <QString>

#include <deque>
#include <functional>
#include <memory>
#include <vector>

#include "shell/qt/fold_run_dialog.h"
#include "shell/qt/main_window.h"
#include "shell/qt/work_gauge.h"
#include "shell/user_interface.h"

class QDialog;
class QFileDialog;
class QMessageBox;
class QObject;

namespace velk {

/// The program's filter text in Qt's form: "Instances(*.NET)|*.net|" becomes
/// "Instances(*.NET) (*.net)"; pairs after the first are joined by ";;".
/// Empty when there is no text.
QString QtFileFilter(std::string_view filterText);

/// The open or save dialog as ChooseFile shows it: the one filter, starting
/// in `startDirectory`; an existing file is required on open, overwriting
/// is confirmed on save.
std::unique_ptr<QFileDialog> MakeFileDialog(QWidget* parent, FileKind kind, const QString& filter,
                                            const QString& startDirectory);

/// The name a save dialog suggests when it suggests no place in a results
/// folder (SuggestedResultFile): the last opened file's name with the
/// extension of the filter's first pattern ("velk.stp" for a setup file);
/// empty when nothing was opened yet or the filter has no extension.
QString SuggestedSaveName(const QString& qtFilter, const QString& lastOpened);

/// A message box with one OK button, the message's caption and its icon.
std::unique_ptr<QMessageBox> MakeMessageBox(QWidget* parent, const Message& message);

class QtUserInterface final : public UserInterface {
 public:
  /// Answers a file dialog instead of showing it: kind, Qt filter, start
  /// directory; a full path or nothing.
  using FileChooser =
      std::function<std::optional<std::string>(FileKind, const QString& filter, const QString& startDirectory)>;
  /// Receives a message instead of a box.
  using MessageSink = std::function<void(const Message&)>;
  /// Receives what would be opened in the viewer instead of starting it.
  using ViewerSink = std::function<void(const std::optional<std::string>& path)>;
  /// Answers the one dialog of a cross-validation instead of showing it:
  /// its title and defaults; the answers or nothing (cancelled).
  using FoldRunChooser =
      std::function<std::optional<FoldRunRequest>(const QString& title, const FoldRunRequest& defaults)>;

  explicit QtUserInterface(MainWindow& window);
  ~QtUserInterface() override;

  // Seams for tests; empty functions restore the real dialogs and programs.
  void SetFileChooser(FileChooser chooser) { chooser_ = std::move(chooser); }
  /// Boxes go to `sink` instead; the question before an unsaved model is
  /// replaced is then answered "Discard" unless the window has its own answer.
  void SetMessageSink(MessageSink sink);
  void SetViewerSink(ViewerSink sink) { viewer_ = std::move(sink); }
  void SetFoldRunChooser(FoldRunChooser chooser) { foldRunChooser_ = std::move(chooser); }

  bool busy() const { return busyDepth_ > 0; }

  /// Opens a data file as Create (.net) or Load (.sav) would, with the file
  /// dialog answered by `path`; false when it is neither kind or a command runs.
  bool OpenDataFile(const QString& path);
  /// Puts row `row` (1 for the first) of the tuning table `tablePath` in
  /// force as "Use Tuned Setting" with its dialogs so answered; false while
  /// a command runs.
  bool UseTunedSetting(const QString& tablePath, int row);
  bool quitRequested() const { return quitRequested_; }
  /// The data tab's choice of class and ignored columns reads the named file
  /// again, as Create, with them.
  void ReadColumnsAgainInto(Workbench& wb);

  std::optional<std::string> ChooseFile(FileKind kind, std::string_view filter,
                                        const std::string& startDirectory) override;
  void RunChoiceDialog(const ChoiceDialog& dialog, int& field) override;
  void RunEditDialog(const EditDialog& dialog, std::vector<std::string>& texts) override;
  void RunTextDialog(const TextDialog& dialog) override;
  Status RunWork(const std::function<Status()>& work, std::atomic<bool>& stop) override;
  void ShowMessage(const Message& message) override;
  void BeginBusy() override;
  void EndBusy() override;
  void OpenInViewer(const std::optional<std::string>& path) override;
  void OpenHelp() override;
  void SetMenuCheck(MenuCheck item, bool checked) override;
  void AppendHistoryItem(HistoryMenu menu, int commandNumber, const std::string& text) override;
  ProgressDisplay& display() override;
  /// The counts of the running work, told in the status bar.
  WorkProgress* workProgress() override { return &gauge_; }
  void Quit() override;

 private:
  /// Before Cross-Validate, Cross-Validate Tuned and Tune: asks the data
  /// set, the results and the folds in one dialog, whose answers then
  /// answer the command's questions; false when it was cancelled. With a
  /// file chooser and no fold-run chooser set, the questions come one by one.
  bool AskFoldRun(int number);
  /// The real open or save dialog. A result file (.out, .rul) is suggested
  /// in the results folder beside the data set (SuggestedResultFile), and
  /// the folder it goes in is made when the user accepts; other dialogs
  /// start beside the data set rather than in its results folder.
  std::optional<std::string> RunFileDialog(FileKind kind, const QString& qtFilter, QString start);
  /// Shows at once that Stop was heard.
  void ShowStopping();
  /// Runs a modal window; while busy, with the arrow cursor over it.
  int RunModal(QDialog& dialog);
  /// Starts `argv` with QProcess; when it cannot start or ends in failure,
  /// `fallback` runs instead (on the user-interface thread).
  void StartOrFallBack(const std::vector<std::string>& argv, std::function<void()> fallback);

  MainWindow& window_;
  FileChooser chooser_;
  MessageSink messages_;
  ViewerSink viewer_;
  FoldRunChooser foldRunChooser_;
  /// Answers given ahead: the file to open, the file to save, the folds.
  struct AnswerAhead {
    enum class Kind { Open, Save, Folds } kind;
    std::string text;
  };
  std::deque<AnswerAhead> ahead_;
  int busyDepth_ = 0;
  std::unique_ptr<QObject> inputHold_;
  bool quitRequested_ = false;
  std::optional<std::string> pendingOpen_;
  std::optional<std::vector<std::string>> pendingTexts_;  ///< answers the next edit dialog
  QString lastOpened_;  ///< the last file chosen in an open dialog
  QString openedForCommand_;  ///< the first file the running command opened
  std::atomic<bool>* stop_ = nullptr;  ///< the running work's stop request
  WorkGauge gauge_;
  bool toldProgress_ = false;  ///< the status bar shows the progress of work on this thread
};

/// The program and arguments that show a result file in the user's viewer:
/// the words of $VISUAL and the path when it is set, else "xdg-open" and the path.
std::vector<std::string> UserViewerCommand(const std::string& path, const char* visual);

}  // namespace velk
