// File > Export Plot…: the plot of the tab shown (the learning curve, the
// 2-D view) saved as a PNG or SVG picture, as its context menu does.
#pragma once

#include <functional>

#include "shell/qt/plot_export.h"

class QAction;
class QMenu;

namespace velk {

class WorkbenchTabs;

/// Adds "Export Plot…" with Ctrl+Shift+E to `menu`, before `before` and a
/// separator (at the end when `before` is null). It is enabled while a
/// plot's tab is shown and does nothing while `busy` says a command runs;
/// `chooser` gives the test's answer to "where?" (empty: the file dialog).
QAction* AddExportPlotAction(QMenu& menu, QAction* before, WorkbenchTabs& tabs, std::function<bool()> busy,
                             std::function<PictureChooser()> chooser);

}  // namespace velk
