// Drawing a chart into a picture file without a window: PNG or SVG, chosen
// by the file's extension.
#pragma once

#include <QSize>
#include <QString>

class QChart;

namespace velk {

/// Draws `chart` at `size` into `path` (".png" or ".svg"); false with
/// `error` set when the extension is neither or the file cannot be written.
bool SaveChartPicture(QChart& chart, const QString& path, QSize size, QString* error);

}  // namespace velk
