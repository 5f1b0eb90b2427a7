// The menu's way to the plot export.
#include "shell/qt/export_plot_action.h"

#include <QAction>
#include <QMenu>
#include <QTabBar>

#include "shell/qt/workbench_tabs.h"

namespace velk {

QAction* AddExportPlotAction(QMenu& menu, QAction* before, WorkbenchTabs& tabs, std::function<bool()> busy,
                             std::function<PictureChooser()> chooser) {
  auto* action = new QAction(QStringLiteral("Export Plot…"), &menu);
  action->setObjectName(QStringLiteral("actionExportPlot"));
  action->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_E));
  action->setStatusTip(QStringLiteral("Save the plot shown (learning curve, 2-D view) as a PNG or SVG picture"));
  menu.insertAction(before, action);
  menu.insertSeparator(before);
  const auto follow = [action, &tabs] {
    action->setEnabled(tabs.shownChartView() != nullptr);
    action->setToolTip(action->isEnabled() ? QString() : QStringLiteral("Show the learning curve or the 2-D view first"));
  };
  // Queued: the tab bar also reports changes while the window is taken
  // down, when the tabs can no longer be asked; the action goes with it.
  QObject::connect(&tabs.tabBar(), &QTabBar::currentChanged, action, follow, Qt::QueuedConnection);
  follow();
  QObject::connect(action, &QAction::triggered, action, [&tabs, busy, chooser] {
    if (busy && busy()) return;
    if (QChartView* view = tabs.shownChartView()) ExportWithDialog(*view, chooser ? chooser() : PictureChooser());
  });
  return action;
}

}  // namespace velk
