// Building the main window and its menu, and handing commands on.
#include "shell/qt/main_window.h"

#include <QAction>
#include <QChartView>
#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QShortcut>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>

#include "shell/qt/export_plot_action.h"
#include "shell/qt/menu_shortcuts.h"
#include "shell/qt/plot_export.h"
#include "shell/qt/status_text.h"

#include "shell/command_numbers.h"
#include "shell/command_registry.h"
#include "store/file_names.h"

namespace velk {
namespace {

/// A menu text shown as it is spelt: '&' marks no shortcut.
QString MenuText(const std::string& text) {
  // Qt reads a single '&' in a menu text as the mark of a shortcut letter and "&&" as a plain '&',
  // so "A & B" is passed on as "A && B" and shown as "A & B".
  return QString::fromStdString(text).replace(QLatin1Char('&'), QStringLiteral("&&"));
}

// This name is the key by which action() finds a command's action again: AddCommand sets it and
// action() searches for it. Command 12 gives "action12".
QString ActionName(int number) { return QStringLiteral("action%1").arg(number); }

/// The one local data file among dropped URLs (.net, .csv, .arff or .sav), or nothing.
QString DroppedDataFile(const QMimeData* data) {
  // Two or more dropped files are refused as a whole rather than the first one taken. An empty
  // string is the "no" that both drag and drop handlers test for.
  if (!data || !data->hasUrls() || data->urls().size() != 1) return {};
  const QUrl url = data->urls().constFirst();
  if (!url.isLocalFile()) return {};
  // Only the part after the last dot counts, in lower case, so "a.b.CSV" passes as csv.
  const QString suffix = QFileInfo(url.toLocalFile()).suffix().toLower();
  const bool known = suffix == QLatin1String("net") || suffix == QLatin1String("sav") ||
                     suffix == QLatin1String("csv") || suffix == QLatin1String("arff");
  return known ? url.toLocalFile() : QString();
}

}  // namespace

// The order of the steps matters. The menus come first because AddKeyboardWays looks up their
// actions and the popup named "menuFile"; the tabs need the progress view they are built on; and
// the tabs must exist before the export action is given a reference to them.
MainWindow::MainWindow() {
  setObjectName(QStringLiteral("mainWindow"));
  setWindowTitle(QStringLiteral("Velkarion"));

  for (const MenuEntry& popup : MainMenu()) {
    QMenu* menu = menuBar()->addMenu(MenuText(popup.text));
    // Blanks are dropped from the object name. AddKeyboardWays finds the File popup through the
    // name made here, "menuFile".
    menu->setObjectName(QStringLiteral("menu") + QString::fromStdString(popup.text).remove(QLatin1Char(' ')));
    AddEntries(menu, popup.entries);
    // These two popups are recognised by their text and kept for historyMenu(). Under another text
    // the pointer would stay null and AppendHistoryItem would add nothing to that popup.
    if (popup.text == "Instances") instancesMenu_ = menu;
    if (popup.text == "Test") testMenu_ = menu;
  }

  view_ = new ProgressView(this);
  setCentralWidget(view_);
  tabs_ = new WorkbenchTabs(*view_);

  toolBar_ = addToolBar(QStringLiteral("Main"));
  toolBar_->setObjectName(QStringLiteral("mainToolBar"));
  toolBar_->setMovable(false);
  auto* recent = new QToolButton(toolBar_);
  recent->setObjectName(QStringLiteral("recentDataSets"));
  recent->setText(QStringLiteral("Recent Data Sets"));
  recent->setToolTip(QStringLiteral("Open a data set used lately"));
  recent->setPopupMode(QToolButton::InstantPopup);
  recentMenu_ = new QMenu(recent);
  recentMenu_->setObjectName(QStringLiteral("recentMenu"));
  recent->setMenu(recentMenu_);
  toolBar_->addWidget(recent);
  // No list is kept yet at this point, so this only puts the "(none yet)" entry in;
  // KeepRecentDataSets fills the menu later.
  ListRecentDataSets();
  toolBar_->addSeparator();
  stopAction_ = toolBar_->addAction(style()->standardIcon(QStyle::SP_BrowserStop), QStringLiteral("Stop"));
  stopAction_->setObjectName(QStringLiteral("actionStop"));
  stopAction_->setToolTip(QStringLiteral("Stop the training, random test, cross-validation or batch (Escape)"));
  stopAction_->setEnabled(false);
  toolBar_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);

  status_ = new QLabel(this);
  status_->setObjectName(QStringLiteral("statusText"));
  statusBar()->addWidget(status_, 1);
  setAcceptDrops(true);
  AddKeyboardWays();

  // The platform has no system menu to put "About" in: the client area's
  // context menu carries it.
  contextAbout_ = new QAction(MenuText(std::string(FindCommand(kAboutCommand)->menu.text)), this);
  contextAbout_->setObjectName(QStringLiteral("contextAction%1").arg(kAboutCommand));
  // Goes through Dispatch like a menu item, so About is dropped here too while another command
  // runs.
  connect(contextAbout_, &QAction::triggered, this, [this] { Dispatch(kAboutCommand); });

  // main() shows the window maximized, so this is the size it takes when it is restored from that.
  setGeometry(0, 0, 640, 490);
}

void MainWindow::AddKeyboardWays() {
  for (QAction* a : findChildren<QAction*>()) {
    // AddCommand stores the command number as the action's data. Separators and popup titles carry
    // none and are passed over, as toInt() would turn them into command 0.
    if (!a->data().isValid() || a == contextAbout_) continue;
    const int number = a->data().toInt();
    if (const QKeySequence keys = CommandShortcut(number); !keys.isEmpty()) a->setShortcut(keys);
    // The menu texts are fixed; the ellipsis of an item that asks something
    // first is shown where the item is described.
    if (OpensDialog(number) && !a->text().endsWith(QStringLiteral("..."))) {
      a->setStatusTip(a->text() + QStringLiteral("…"));
    }
  }
  // The plot shown saved as a picture (its view's context menu does the same).
  exportPlot_ = AddExportPlotAction(*findChild<QMenu*>(QStringLiteral("menuFile")), action(kExitCommand), *tabs_,
                                    [this] { return dispatching_; }, [this] { return pictureChooser_; });
  // The menu bar holds one action per popup. Each gets a window-wide shortcut that opens it, since
  // the texts have no '&' from which Qt would make the Alt key itself.
  for (QAction* popup : menuBar()->actions()) {
    auto* shortcut = new QShortcut(PopupShortcut(popup->text().toStdString()), this);
    connect(shortcut, &QShortcut::activated, this, [this, popup] {
      menuBar()->setActiveAction(popup);
    });
  }
  // A QMenu hides its actions' tool tips by default. Without this neither the Learn Mode hints nor
  // the full paths of the recent data sets would show. Only menus that exist by now are reached.
  for (QMenu* menu : findChildren<QMenu*>()) menu->setToolTipsVisible(true);
  UpdateRuleTips();
}

void MainWindow::UpdateRuleTips() {
  // Before a workbench is attached the mode counts as VELK-1. Refresh calls this after each
  // command, because the command may have changed the mode.
  const bool velk2 = wb_ && wb_->settings.LEARN_MODE == LearnMode::Velk2;
  for (int number : {kExtractRulesCommand, kImportRulesCommand}) {
    if (QAction* a = action(number)) {
      const QString need = velk2 ? QStringLiteral("Needs Learn Mode VELK-2 (set)")
                                 : QStringLiteral("Needs Learn Mode VELK-2 (now VELK-1)");
      a->setToolTip(need);
      // Built from the action's text and not from the old tip, so repeated calls do not pile up
      // hints. It replaces the tip that AddKeyboardWays may have set.
      a->setStatusTip(a->text() + QStringLiteral("… — ") + need);
    }
  }
}

void MainWindow::AttachWorkbench(const Workbench& wb) {
  // Only the address is kept: the workbench must stay alive for as long as the window refreshes or
  // dispatches commands.
  wb_ = &wb;
  tabs_->Attach(wb);
  Refresh(0);
}

void MainWindow::AttachFigures(const ResultFigures& figures) { tabs_->AttachFigures(figures); }

void MainWindow::Refresh(int number) {
  // Done before the tabs are updated. It uses lastOpened_, which whoever opens a file must have
  // set through NoteOpenedFile by now.
  RememberDataSet(number);
  tabs_->AfterCommand(number, lastOpened_.toStdString());
  if (wb_) status_->setText(QString::fromStdString(StatusBarText(*wb_, TableIsTrained(wb_->table))));
  UpdateRuleTips();
}

QString MainWindow::statusText() const { return status_->text(); }

void MainWindow::KeepRecentDataSets(const QString& file) {
  recent_ = std::make_unique<RecentDataSets>(file);
  ListRecentDataSets();
}

QStringList MainWindow::recentDataSets() const { return recent_ ? recent_->paths() : QStringList(); }

void MainWindow::RememberDataSet(int number) {
  // With no name or no rows there is no data set to remember, so a load that left the table empty
  // adds nothing to the list.
  if (!recent_ || !wb_ || wb_->DataSetName.empty() || wb_->table.NumInstances == 0) return;
  if (number != kCreateCommand && number != kLoadCommand) return;
  // The file chosen is the one to remember (a CSV keeps its extension).
  const QFileInfo chosen(lastOpened_);
  const QString base = QString::fromStdString(wb_->DataSetName);
  // Checks that lastOpened_ really is the file the workbench now holds, and not, say, a test file
  // chosen at another time. "/d/iris.csv" without its last extension is "/d/iris", which must
  // equal the data set's name made absolute. Only the last extension goes: "/d/a.b.net" is
  // compared as "/d/a.b".
  if (!chosen.exists() || chosen.absolutePath() + QLatin1Char('/') + chosen.completeBaseName() !=
                              QFileInfo(base).absoluteFilePath()) {
    return;
  }
  recent_->Add(lastOpened_);
  ListRecentDataSets();
}

void MainWindow::ListRecentDataSets() {
  // The menu is rebuilt from nothing each time, so an entry that moved to another place in the
  // list does not appear twice.
  recentMenu_->clear();
  const QStringList paths = recentDataSets();
  for (const QString& path : paths) {
    QAction* a = recentMenu_->addAction(QFileInfo(path).fileName());
    // The entry shows the bare file name; the full path in the tip tells apart files of the same
    // name in different directories.
    a->setToolTip(path);
    a->setStatusTip(path);
    connect(a, &QAction::triggered, this, [this, path] { emit openFileRequested(path); });
  }
  if (paths.isEmpty()) recentMenu_->addAction(QStringLiteral("(none yet)"))->setEnabled(false);
}

void MainWindow::dragEnterEvent(QDragEnterEvent* event) {
  // Qt delivers a drop only if the drag was accepted here, so other files and drags during a
  // command are turned away at once.
  if (!dispatching_ && !DroppedDataFile(event->mimeData()).isEmpty()) event->acceptProposedAction();
}

void MainWindow::dropEvent(QDropEvent* event) {
  const QString path = DroppedDataFile(event->mimeData());
  // Both conditions are tested again, because a command may have started between the drag's
  // entering and the drop.
  if (path.isEmpty() || dispatching_) return;
  event->acceptProposedAction();
  // The window does not open the file itself; it only passes the path to whatever is connected to
  // the signal, just as a recent entry does.
  emit openFileRequested(path);
}

void MainWindow::AddEntries(QMenu* menu, const std::vector<MenuEntry>& entries) {
  // "Instances" and "Test" end in two separators; both are drawn.
  menu->setSeparatorsCollapsible(false);
  for (const MenuEntry& entry : entries) {
    switch (entry.kind) {
      case MenuEntry::Kind::Separator:
        menu->addSeparator();
        break;
      case MenuEntry::Kind::Popup: {
        QMenu* sub = menu->addMenu(MenuText(entry.text));
        sub->setObjectName(QStringLiteral("menu") + QString::fromStdString(entry.text).remove(QLatin1Char(' ')));
        // Nested popups are filled by the same method, to any depth the menu data has.
        AddEntries(sub, entry.entries);
        break;
      }
      case MenuEntry::Kind::Command:
        AddCommand(menu, MenuText(entry.text), entry.command)->setCheckable(entry.checkable);
        break;
    }
  }
}

// Serves both the fixed menu and the history items added at run time. The latter come after
// AddKeyboardWays has run and so get no shortcut or status tip from it.
QAction* MainWindow::AddCommand(QMenu* menu, const QString& text, int number) {
  QAction* action = menu->addAction(text);
  action->setObjectName(ActionName(number));
  action->setData(number);
  connect(action, &QAction::triggered, this, [this, action, number] {
    // A check mark shows the switch's value, which only the command sets:
    // undo the toggle the menu made on its own.
    if (action->isCheckable()) action->setChecked(!action->isChecked());
    Dispatch(number);
  });
  return action;
}

void MainWindow::Dispatch(int number) {
  // A command runs to its end before the next is taken; one that arrives
  // from inside it (a modal loop) is dropped.
  if (dispatching_ || !handler_) return;
  // Must stand before dispatching_ is set: the answer "Save" dispatches the save command from
  // inside this call, and the guard above would drop it.
  if (!MayReplaceModel(number)) return;
  if (prepare_ && !prepare_(number)) return;
  // Taken before the command runs, since the command may change both; FollowModel compares them
  // with what is loaded afterwards.
  const std::string nameBefore = wb_ ? wb_->DataSetName : std::string();
  const std::uint32_t rowsBefore = wb_ ? wb_->table.NumInstances : 0;
  dispatching_ = true;
  statusBar()->clearMessage();
  tabs_->Detach();  // the views let go of the table the command may change
  handler_(number);
  // Still under the guard, so a command that arrives while the front end tidies up is dropped as
  // well.
  if (prepared_) prepared_();
  dispatching_ = false;
  FollowModel(number, nameBefore, rowsBefore);
  Refresh(number);
}

namespace {

/// Commands after which another table than the one before is loaded.
bool ReplacesTable(int number) {
  return number == kCreateCommand || number == kLoadCommand || number == kRandomTestingCommand ||
         number == kBatchTrainingCommand;
}

}  // namespace

MainWindow::UnsavedAnswer MainWindow::AskUnsaved() {
  if (askUnsaved_) return askUnsaved_();
  QMessageBox box(QMessageBox::Warning, QStringLiteral("Unsaved Model"),
                  QStringLiteral("The trained model of %1 has not been saved.")
                      .arg(QString::fromStdString(BareName(wb_->DataSetName))),
                  QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, this);
  box.setObjectName(QStringLiteral("unsavedModelBox"));
  box.setInformativeText(QStringLiteral("Save it before it is replaced?"));
  box.setDefaultButton(QMessageBox::Save);
  switch (box.exec()) {
    case QMessageBox::Save: return UnsavedAnswer::Save;
    case QMessageBox::Discard: return UnsavedAnswer::Discard;
    // Escape and the box's close button count as Cancel, so dismissing the question never gives
    // the model up.
    default: return UnsavedAnswer::Cancel;
  }
}

bool MainWindow::MayReplaceModel(int number) {
  if (!unsavedModel_ || !wb_ || !ReplacesTable(number)) return true;
  switch (AskUnsaved()) {
    case UnsavedAnswer::Cancel: return false;
    case UnsavedAnswer::Discard: unsavedModel_ = false; return true;
    case UnsavedAnswer::Save: break;
  }
  // A nested Dispatch. Saving replaces no table, so it passes MayReplaceModel without a second
  // question, and its FollowModel clears unsavedModel_ only if the save succeeded. If the preparer
  // refuses it, the handler never runs and the flag stays set.
  Dispatch(kSaveCommand);
  // A save that was cancelled or failed keeps the model: nothing replaces it.
  return !unsavedModel_;
}

void MainWindow::FollowModel(int number, const std::string& nameBefore, std::uint32_t rowsBefore) {
  if (!wb_) return;
  // Without a probe every command counts as successful.
  const bool failed = failed_ && failed_();
  // A failed training leaves the flag as it was. After a successful one the table itself decides,
  // so a table that is still untrained is not reported as an unsaved model.
  if (number == kTrainCommand && !failed) unsavedModel_ = TableIsTrained(wb_->table);
  if (number == kSaveCommand && !failed) unsavedModel_ = false;
  if ((number == kCreateCommand || number == kLoadCommand) && !failed) unsavedModel_ = false;
  if (number == kRandomTestingCommand || number == kBatchTrainingCommand) {
    unsavedModel_ = false;
    // A changed name or row count is the sign that another table is loaded: 150 instances before
    // and 135 after bring up the message, even under the same name.
    if (wb_->DataSetName != nameBefore || wb_->table.NumInstances != rowsBefore) {
      const QString what = number == kRandomTestingCommand ? QStringLiteral("the random test's last training partition")
                                                           : QStringLiteral("the batch's last data set");
      statusBar()->showMessage(QStringLiteral("Loaded now: %1 — %2, %3 instances (before: %4, %5 instances).")
                                   .arg(what, QString::fromStdString(BareName(wb_->DataSetName)))
                                   .arg(wb_->table.NumInstances)
                                   .arg(QString::fromStdString(BareName(nameBefore)))
                                   .arg(rowsBefore));
    }
  }
}

QAction* MainWindow::action(int number) const {
  if (number == kAboutCommand) {
    // Two actions carry the About number; the Help menu's is the command's own.
    for (QAction* a : findChildren<QAction*>(ActionName(number))) {
      if (a != contextAbout_) return a;
    }
  }
  // The search goes through nested popups too and also finds history items added later. The result
  // is null for an unknown number, so callers test it.
  return findChild<QAction*>(ActionName(number));
}

QMenu* MainWindow::historyMenu(HistoryMenu menu) const {
  return menu == HistoryMenu::Instances ? instancesMenu_ : testMenu_;
}

void MainWindow::SetCheck(MenuCheck item, bool checked) {
  if (QAction* a = action(item == MenuCheck::DisplayInfo ? kDisplayInfoCommand : kShowFilesCommand)) {
    // setChecked does not emit triggered, so setting the mark from the command's side does not
    // dispatch the command again.
    a->setChecked(checked);
  }
}

void MainWindow::AppendHistoryItem(HistoryMenu menu, int number, const QString& text) {
  if (QMenu* popup = historyMenu(menu)) {
    // The '&' is doubled as in MenuText, on a copy because replace() edits in place. Through
    // AddCommand the item gets its number, so a click on it reaches the handler by way of
    // Dispatch.
    AddCommand(popup, QString(text).replace(QLatin1Char('&'), QStringLiteral("&&")), number);
  }
}

void MainWindow::contextMenuEvent(QContextMenuEvent* event) {
  QMenu menu(this);
  // The menu lives only for this call, while the action belongs to the window and is used again
  // the next time.
  menu.addAction(contextAbout_);
  menu.exec(event->globalPos());
}

}  // namespace velk
