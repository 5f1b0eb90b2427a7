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

/// Asks for a file and saves the chart of `view`; false when not saved.
bool ExportWithDialog(QChartView& view, const PictureChooser& choose);

}  // namespace velk
