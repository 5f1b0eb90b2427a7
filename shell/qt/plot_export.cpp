// The chart goes through the same drawing as `velk plot`, at the size it has on screen.
#include "shell/qt/plot_export.h"

#include <QChart>
#include <QChartView>
#include <QFileDialog>
#include <QMenu>
#include <QMessageBox>

#include "shell/plot/chart_file.h"

namespace velk {

bool ExportChartView(QChartView& view, const QString& path, QString* error) {
  QChart* chart = view.chart();
  if (!chart) return false;
  const QSize size = view.size().isEmpty() ? QSize(1000, 700) : view.size();
  const QSizeF before = chart->size();
  const bool saved = SaveChartPicture(*chart, path, size, error);
  chart->resize(before);
  return saved;
}

bool ExportWithDialog(QChartView& view, const PictureChooser& choose) {
  std::optional<QString> path;
  if (choose) {
    path = choose();
  } else {
    QString filter;
    const QString chosen = QFileDialog::getSaveFileName(
        &view, QStringLiteral("Export Plot"), QString(),
        QStringLiteral("PNG picture (*.png);;SVG picture (*.svg)"), &filter);
    if (!chosen.isEmpty()) {
      // A name typed without an extension takes the filter's.
      const bool svg = filter.contains(QStringLiteral("svg"));
      path = chosen.endsWith(QStringLiteral(".png"), Qt::CaseInsensitive) ||
                     chosen.endsWith(QStringLiteral(".svg"), Qt::CaseInsensitive)
                 ? chosen
                 : chosen + (svg ? QStringLiteral(".svg") : QStringLiteral(".png"));
    }
  }
  if (!path) return false;
  QString error;
  if (ExportChartView(view, *path, &error)) return true;
  QMessageBox::warning(&view, QStringLiteral("Export Plot"), error);
  return false;
}

void AddExportMenu(QChartView& view, PictureChooser choose) {
  view.setContextMenuPolicy(Qt::CustomContextMenu);
  QObject::connect(&view, &QWidget::customContextMenuRequested, &view, [&view, choose](const QPoint& at) {
    QMenu menu(&view);
    menu.setObjectName(QStringLiteral("plotMenu"));
    QAction* exportPlot = menu.addAction(QStringLiteral("Export Plot…"));
    exportPlot->setObjectName(QStringLiteral("exportPlot"));
    if (menu.exec(view.mapToGlobal(at)) == exportPlot) ExportWithDialog(view, choose);
  });
}

}  // namespace velk
