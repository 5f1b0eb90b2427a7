// The chart goes through the same drawing as `velk plot`, at the size it has on screen.
#include "shell/qt/plot_export.h"

#include <QChart>
#include <QChartView>
#include <QFileDialog>
#include <QMenu>
#include <QMessageBox>

#include "shell/plot/chart_file.h"
#include "shell/qt/results_folder.h"
#include "shell/qt/workbench_tabs.h"

namespace velk {

// Saves a view's chart as a picture, either straight to a path or after asking for one. The
// context menu leads to the asking step, which takes its path from the given chooser or from a
// file dialog, prefilled where a data set is loaded, and then calls the direct save. That save
// puts the chart's size back whether or not it succeeded, so the layout on screen is kept.
bool ExportChartView(QChartView& view, const QString& path, QString* error) {
  QChart* chart = view.chart();
  if (!chart) return false;
  const QSize size = view.size().isEmpty() ? QSize(1000, 700) : view.size();
  const QSizeF before = chart->size();
  const bool saved = SaveChartPicture(*chart, path, size, error);
  chart->resize(before);
  return saved;
}

QString SuggestedPicture(const QChartView& view) {
  for (const QWidget* up = view.parentWidget(); up; up = up->parentWidget()) {
    const auto* tabs = qobject_cast<const WorkbenchTabs*>(up);
    if (!tabs) continue;
    const QString base = tabs->workbench() ? ResultsBeside(LoadedDataFile(*tabs->workbench(), {})) : QString();
    if (base.isEmpty()) return {};
    QString plot = view.objectName();
    // An object name of "featureChart" becomes "feature" and then "2d-view", so a base of "iris"
    // gives "iris-2d-view.png".
    plot.remove(QStringLiteral("Chart"));
    if (plot == QLatin1String("feature")) plot = QStringLiteral("2d-view");
    return plot.isEmpty() ? base + QStringLiteral(".png") : base + QLatin1Char('-') + plot + QStringLiteral(".png");
  }
  return {};
}

bool ExportWithDialog(QChartView& view, const PictureChooser& choose) {
  std::optional<QString> path;
  if (choose) {
    path = choose();
  } else {
    QFileDialog dialog(&view, QStringLiteral("Export Plot"), QString(),
                       QStringLiteral("PNG picture (*.png);;SVG picture (*.svg)"));
    dialog.setObjectName(QStringLiteral("exportPlotDialog"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    if (const QString suggested = SuggestedPicture(view); !suggested.isEmpty()) SuggestFile(dialog, suggested);
    const std::optional<QString> accepted = RunResultSaveDialog(
        dialog, [](QDialog& shown) { return shown.exec(); },
        [&view](const QString& problem) { QMessageBox::warning(&view, QStringLiteral("Export Plot"), problem); });
    const QString filter = dialog.selectedNameFilter();
    const QString chosen = accepted.value_or(QString());
    // A cancelled dialog leaves the path unset, which ends the export below without a warning box.
    if (!chosen.isEmpty()) {
      // A name typed without an extension takes the filter's.
      const bool svg = filter.contains(QStringLiteral("svg"));
      // With the SVG filter, "curve" becomes "curve.svg" and "a.PNG" stays as typed; other endings
      // are kept, so "a.jpg" becomes "a.jpg.svg".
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
  // With the view as context object the connection ends when the view is destroyed, so the
  // captured reference is not used after that; the chooser is held by copy.
  QObject::connect(&view, &QWidget::customContextMenuRequested, &view, [&view, choose](const QPoint& at) {
    QMenu menu(&view);
    menu.setObjectName(QStringLiteral("plotMenu"));
    QAction* exportPlot = menu.addAction(QStringLiteral("Export Plot…"));
    exportPlot->setObjectName(QStringLiteral("exportPlot"));
    // A dismissed menu returns null, which never equals the action.
    if (menu.exec(view.mapToGlobal(at)) == exportPlot) ExportWithDialog(view, choose);
  });
}

}  // namespace velk
