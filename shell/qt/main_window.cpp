// Building the main window and its menu, and handing commands on.
#include "shell/qt/main_window.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMenuBar>

#include "shell/command_registry.h"

namespace velk {
namespace {

/// A menu text shown as it is spelt: '&' marks no shortcut.
QString MenuText(const std::string& text) {
  return QString::fromStdString(text).replace(QLatin1Char('&'), QStringLiteral("&&"));
}

QString ActionName(int number) { return QStringLiteral("action%1").arg(number); }

}  // namespace

MainWindow::MainWindow() {
  setObjectName(QStringLiteral("mainWindow"));
  setWindowTitle(QStringLiteral("Velkarion"));

  for (const MenuEntry& popup : MainMenu()) {
    QMenu* menu = menuBar()->addMenu(MenuText(popup.text));
    menu->setObjectName(QStringLiteral("menu") + QString::fromStdString(popup.text).remove(QLatin1Char(' ')));
    AddEntries(menu, popup.entries);
    if (popup.text == "Instances") instancesMenu_ = menu;
    if (popup.text == "Test") testMenu_ = menu;
  }

  view_ = new ProgressView(this);
  setCentralWidget(view_);

  // The platform has no system menu to put "About" in: the client area's
  // context menu carries it.
  contextAbout_ = new QAction(MenuText(std::string(FindCommand(kAboutCommand)->menu.text)), this);
  contextAbout_->setObjectName(QStringLiteral("contextAction%1").arg(kAboutCommand));
  connect(contextAbout_, &QAction::triggered, this, [this] { Dispatch(kAboutCommand); });

  setGeometry(0, 0, 640, 490);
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
        AddEntries(sub, entry.entries);
        break;
      }
      case MenuEntry::Kind::Command:
        AddCommand(menu, MenuText(entry.text), entry.command)->setCheckable(entry.checkable);
        break;
    }
  }
}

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
  dispatching_ = true;
  handler_(number);
  dispatching_ = false;
}

QAction* MainWindow::action(int number) const {
  if (number == kAboutCommand) {
    // Two actions carry the About number; the Help menu's is the command's own.
    for (QAction* a : findChildren<QAction*>(ActionName(number))) {
      if (a != contextAbout_) return a;
    }
  }
  return findChild<QAction*>(ActionName(number));
}

QMenu* MainWindow::historyMenu(HistoryMenu menu) const {
  return menu == HistoryMenu::Instances ? instancesMenu_ : testMenu_;
}

void MainWindow::SetCheck(MenuCheck item, bool checked) {
  if (QAction* a = action(item == MenuCheck::DisplayInfo ? kDisplayInfoCommand : kShowFilesCommand)) {
    a->setChecked(checked);
  }
}

void MainWindow::AppendHistoryItem(HistoryMenu menu, int number, const QString& text) {
  if (QMenu* popup = historyMenu(menu)) {
    AddCommand(popup, QString(text).replace(QLatin1Char('&'), QStringLiteral("&&")), number);
  }
}

void MainWindow::contextMenuEvent(QContextMenuEvent* event) {
  QMenu menu(this);
  menu.addAction(contextAbout_);
  menu.exec(event->globalPos());
}

}  // namespace velk
