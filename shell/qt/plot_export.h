// Saving the chart a view shows as a PNG or SVG picture: the views' context
// menu "Export Plot…" and the window's Ctrl+Shift+E.
#pragma once

#include <QString>

#include <functional>
#include <optional>

class QChartView;
class QWidget;

namespace velk {

/// Asks where to save (PNG or SVG by the filter chosen); null: a file dialog.
using PictureChooser = std::function<std::optional<QString>()>;

/// Saves the chart of `view` at its size on screen into `path` (".png" or
/// ".svg"); false with `error` set when it cannot.
bool ExportChartView(QChartView& view, const QString& path, QString* error);

/// Gives `view` a context menu with "Export Plot…", which asks for a file
/// (through `choose` when given) and saves the chart there, telling a failure in a box.
void AddExportMenu(QChartView& view, PictureChooser choose = nullptr);

/// The picture's place suggested for the chart `view` inside the window's
/// tabs: DIR/results/NAME-PLOT.png beside the data set loaded (PLOT
/// "curve", "2d-view", "tuning"); empty outside them or with no data set.
QString SuggestedPicture(const QChartView& view);

/// Asks for a file (suggesting SuggestedPicture, its folder made when the
/// place is accepted) and saves the chart of `view`; false when not saved.
bool ExportWithDialog(QChartView& view, const PictureChooser& choose);

}  // namespace velk
