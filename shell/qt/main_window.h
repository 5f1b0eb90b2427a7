// The one main window: titled "Velkarion", grey, with the main menu built
// from its data (every command an action named "action<number>") and the
// progress display as its client area. Menu commands go to one handler.
#pragma once

#include <QMainWindow>

#include <functional>

#include "shell/command_numbers.h"
#include "shell/menu.h"
#include "shell/qt/progress_view.h"
#include "shell/user_interface.h"

class QAction;
class QMenu;

namespace velk {

class MainWindow final : public QMainWindow {
  Q_OBJECT

 public:
  MainWindow();

  ProgressView& progressView() { return *view_; }

  /// Receives the number of every command chosen; one command at a time.
  void SetCommandHandler(std::function<void(int)> handler) { handler_ = std::move(handler); }
  /// Runs command `number` as if chosen from the menu (nothing while one runs).
  void Dispatch(int number);

  /// The menu action of a command or history item, or null.
  QAction* action(int number) const;
  /// The popup of `menu` that collects history items.
  QMenu* historyMenu(HistoryMenu menu) const;

  void SetCheck(MenuCheck item, bool checked);
  void AppendHistoryItem(HistoryMenu menu, int number, const QString& text);

 protected:
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  void AddEntries(QMenu* menu, const std::vector<MenuEntry>& entries);
  QAction* AddCommand(QMenu* menu, const QString& text, int number);

  ProgressView* view_ = nullptr;
  QMenu* instancesMenu_ = nullptr;
  QMenu* testMenu_ = nullptr;
  QAction* contextAbout_ = nullptr;
  std::function<void(int)> handler_;
  bool dispatching_ = false;
};

}  // namespace velk
