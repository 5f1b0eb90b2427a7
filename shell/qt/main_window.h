// The one main window: titled "Velkarion", grey, with the main menu built
// from its data (every command an action named "action<number>") and the
// progress display as its client area, which carries the tabs of the
// workbench's views. A status bar shows the data set and the parameters.
// Menu commands go to one handler.
#pragma once

#include <QMainWindow>

#include <functional>
#include <memory>

#include "shell/command_numbers.h"
#include "shell/menu.h"
#include "shell/qt/plot_export.h"
#include "shell/qt/progress_view.h"
#include "shell/qt/recent_data_sets.h"
#include "shell/qt/workbench_tabs.h"
#include "shell/user_interface.h"
#include "store/workbench.h"

class QAction;
class QLabel;
class QMenu;
class QToolBar;

namespace velk {

class MainWindow final : public QMainWindow {
  Q_OBJECT

 public:
  MainWindow();

  ProgressView& progressView() { return *view_; }
  WorkbenchTabs& tabs() { return *tabs_; }
  /// The tabs and the status bar show this workbench from now on.
  void AttachWorkbench(const Workbench& wb);
  /// The session's figures of its last result, which the views draw.
  void AttachFigures(const ResultFigures& figures);
  /// The status bar's line as shown.
  QString statusText() const;
  /// Brings the status bar and the views up to date (after command `number`).
  void Refresh(int number);

  /// Receives the number of every command chosen; one command at a time.
  void SetCommandHandler(std::function<void(int)> handler) { handler_ = std::move(handler); }
  /// Runs command `number` as if chosen from the menu (nothing while one runs).
  /// A command that replaces a trained model not saved since asks first
  /// whether to save it, discard it or not run.
  void Dispatch(int number);
  /// Called before command `number` runs (false: it does not run) and after
  /// it ran: a front end asks a command's questions its own way here.
  void SetCommandPreparer(std::function<bool(int)> prepare, std::function<void()> done) {
    prepare_ = std::move(prepare);
    prepared_ = std::move(done);
  }
  /// Tells whether the last command failed (none: every command succeeds).
  void SetFailureProbe(std::function<bool()> probe) { failed_ = std::move(probe); }

  /// The answer to "save the trained model?": Save, Discard or Cancel.
  enum class UnsavedAnswer { Save, Discard, Cancel };
  /// Answers the question instead of a box (tests); empty: the box.
  void SetUnsavedModelQuestion(std::function<UnsavedAnswer()> ask) { askUnsaved_ = std::move(ask); }
  bool hasUnsavedModelQuestion() const { return static_cast<bool>(askUnsaved_); }
  /// Whether the table holds a trained model not saved since its training.
  bool unsavedModel() const { return unsavedModel_; }

  /// The menu action of a command or history item, or null.
  QAction* action(int number) const;
  /// The popup of `menu` that collects history items.
  QMenu* historyMenu(HistoryMenu menu) const;

  void SetCheck(MenuCheck item, bool checked);
  void AppendHistoryItem(HistoryMenu menu, int number, const QString& text);

  /// File > Export Plot… (Ctrl+Shift+E): saves the plot shown as PNG or
  /// SVG; enabled while a plot's tab is shown.
  QAction& exportPlotAction() { return *exportPlot_; }
  /// Answers where to save the plot instead of the file dialog (tests).
  void SetPictureChooser(PictureChooser choose) { pictureChooser_ = std::move(choose); }

  QToolBar& toolBar() { return *toolBar_; }
  /// "Stop": enabled while a command's work can be stopped.
  QAction& stopAction() { return *stopAction_; }
  /// The file the last open dialog (or drop) chose, for the views and the
  /// recent list: a test file's marks, a CSV data set's path.
  void NoteOpenedFile(const QString& path) { lastOpened_ = path; }

  /// Keeps the data sets opened lately in `file` and lists them in the tool
  /// bar's menu; without a file nothing is kept.
  void KeepRecentDataSets(const QString& file);
  QStringList recentDataSets() const;

 signals:
  /// A data file was dropped on the window, or chosen among the recent ones.
  void openFileRequested(const QString& path);

 protected:
  void contextMenuEvent(QContextMenuEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  void AddEntries(QMenu* menu, const std::vector<MenuEntry>& entries);
  QAction* AddCommand(QMenu* menu, const QString& text, int number);

  void AddKeyboardWays();
  void ListRecentDataSets();
  /// After Create or Load: the data set just opened goes first in the list.
  void RememberDataSet(int number);
  void UpdateRuleTips();

  ProgressView* view_ = nullptr;
  WorkbenchTabs* tabs_ = nullptr;
  QLabel* status_ = nullptr;
  QToolBar* toolBar_ = nullptr;
  QMenu* recentMenu_ = nullptr;
  QAction* stopAction_ = nullptr;
  QAction* exportPlot_ = nullptr;
  PictureChooser pictureChooser_;
  std::unique_ptr<RecentDataSets> recent_;
  const Workbench* wb_ = nullptr;
  QString lastOpened_;
  QMenu* instancesMenu_ = nullptr;
  QMenu* testMenu_ = nullptr;
  QAction* contextAbout_ = nullptr;
  /// Asks before `number` replaces an unsaved trained model; false: do not run it.
  bool MayReplaceModel(int number);
  /// After `number`: whether the model is unsaved, and a note when an
  /// experiment left another table loaded than the one before it.
  void FollowModel(int number, const std::string& nameBefore, std::uint32_t rowsBefore);
  UnsavedAnswer AskUnsaved();

  std::function<void(int)> handler_;
  std::function<bool(int)> prepare_;
  std::function<void()> prepared_;
  std::function<bool()> failed_;
  std::function<UnsavedAnswer()> askUnsaved_;
  bool unsavedModel_ = false;
  bool dispatching_ = false;
};

}  // namespace velk
