// Feature lists, zoom and the chart of the 2-D view.
#include "shell/qt/feature_view.h"

#include <QChart>
#include <QComboBox>
#include <QCursor>
#include <QScatterSeries>
#include <QToolTip>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

#include "shell/qt/plot_export.h"

namespace velk {

// Draws two chosen features against each other and lets the user zoom and hover. ShowPlane stores
// the plane and refills both lists, then Redraw copies the lists' choice into plane_, builds a new
// chart and connects its class series to TipAt; a later change in a list runs Redraw alone. Since
// a redraw replaces the chart, the code asks chart() anew instead of keeping a pointer, and the
// zoom goes with the old chart. One wheel notch of 120 units zooms by 1.25, one notch back by 0.8.
void ZoomableChartView::wheelEvent(QWheelEvent* event) {
  const double steps = event->angleDelta().y() / 120.0;
  if (steps != 0 && chart()) chart()->zoom(std::pow(1.25, steps));
  event->accept();
}

FeatureView::FeatureView(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("featureViewTab"));
  xList_ = new QComboBox(this);
  xList_->setObjectName(QStringLiteral("featureX"));
  yList_ = new QComboBox(this);
  yList_->setObjectName(QStringLiteral("featureY"));
  auto* xLabel = new QLabel(QStringLiteral("&Horizontal:"), this);
  xLabel->setBuddy(xList_);
  auto* yLabel = new QLabel(QStringLiteral("&Vertical:"), this);
  yLabel->setBuddy(yList_);
  auto* zoomIn = new QPushButton(QStringLiteral("Zoom &In"), this);
  auto* zoomOut = new QPushButton(QStringLiteral("Zoom &Out"), this);
  auto* reset = new QPushButton(QStringLiteral("&Reset Zoom"), this);
  reset->setObjectName(QStringLiteral("resetZoom"));

  view_ = new ZoomableChartView(this);
  view_->setObjectName(QStringLiteral("featureChart"));
  view_->setRenderHint(QPainter::Antialiasing);
  AddExportMenu(*view_);
  view_->setRubberBand(QChartView::RectangleRubberBand);
  auto* placeholder = new QChart;
  placeholder->setTitle(QStringLiteral("Create or load instances to see them here."));
  // A chart view starts with a chart of its own, which setChart gives up
  // without deleting.
  QChart* initial = view_->chart();
  view_->setChart(placeholder);
  delete initial;

  auto* bar = new QHBoxLayout;
  bar->addWidget(xLabel);
  bar->addWidget(xList_);
  bar->addSpacing(12);
  bar->addWidget(yLabel);
  bar->addWidget(yList_);
  bar->addStretch();
  bar->addWidget(zoomIn);
  bar->addWidget(zoomOut);
  bar->addWidget(reset);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(bar);
  layout->addWidget(view_);

  // ShowPlane sets filling_ while it refills the lists; without the check, clearing and adding
  // items would redraw from half-filled lists and overwrite the plane's features.
  connect(xList_, &QComboBox::currentIndexChanged, this, [this] {
    if (!filling_) Redraw();
  });
  connect(yList_, &QComboBox::currentIndexChanged, this, [this] {
    if (!filling_) Redraw();
  });
  // The two factors are reciprocal, so one click of each returns to the same scale.
  connect(zoomIn, &QPushButton::clicked, this, [this] { ZoomBy(1.5); });
  connect(zoomOut, &QPushButton::clicked, this, [this] { ZoomBy(1 / 1.5); });
  connect(reset, &QPushButton::clicked, this, [this] {
    if (chart()) chart()->zoomReset();
  });
}

void FeatureView::ZoomBy(double factor) {
  if (chart()) chart()->zoom(factor);
}

void FeatureView::ShowPlane(FeaturePlane plane) {
  // Read before the lists are cleared, which loses the current indexes.
  const int keepX = xList_->currentIndex();
  const int keepY = yList_->currentIndex();
  plane_ = std::move(plane);
  const std::uint32_t n = plane_.table ? plane_.table->NumInputs : 0;
  filling_ = true;
  xList_->clear();
  yList_->clear();
  for (std::uint32_t f = 0; f < n; ++f) {
    const QString name = QString::fromStdString(FeatureName(plane_, f));
    xList_->addItem(name);
    yList_->addItem(name);
  }
  // Both choices are kept or neither: with 3 and 1 chosen, a table of 4 inputs keeps them, but one
  // of 3 inputs falls back to the plane's own features, limited to index 2. A single input is used
  // for both axes, and without inputs the index is -1.
  const bool keep = keepX >= 0 && keepY >= 0 && static_cast<std::uint32_t>(std::max(keepX, keepY)) < n;
  xList_->setCurrentIndex(keep ? keepX : n > 0 ? static_cast<int>(std::min(plane_.featureX, n - 1)) : -1);
  yList_->setCurrentIndex(keep ? keepY : n > 1 ? static_cast<int>(std::min(plane_.featureY, n - 1)) : n > 0 ? 0 : -1);
  filling_ = false;
  Redraw();
}

void FeatureView::Redraw() {
  // Without a table the chart in place stays, at first the placeholder.
  if (!plane_.table) return;
  if (xList_->currentIndex() >= 0) plane_.featureX = static_cast<std::uint32_t>(xList_->currentIndex());
  if (yList_->currentIndex() >= 0) plane_.featureY = static_cast<std::uint32_t>(yList_->currentIndex());
  QChart* old = view_->chart();
  view_->setChart(MakeFeaturePlaneChart(plane_).release());
  // Deleted only once the view shows the new chart; the old series and their hover connections go
  // with it.
  delete old;
  for (QAbstractSeries* series : chart()->series()) {
    auto* points = qobject_cast<QScatterSeries*>(series);
    if (!points || !points->objectName().startsWith(QStringLiteral("class"))) continue;
    connect(points, &QScatterSeries::hovered, this, [this, points](const QPointF& point, bool entered) {
      if (!entered) {
        QToolTip::hideText();
        return;
      }
      const QString tip = TipAt(*points, point);
      if (!tip.isEmpty()) QToolTip::showText(QCursor::pos(), tip, view_);
    });
  }
}

// Relies on the series' "rows" property running parallel to its points: entry k is the table row
// of point k. Distance is measured in axis units, not pixels, and has no limit, so best stays -1
// only when one of the two lists is empty. Of equally near points the first wins.
QString FeatureView::TipAt(const QXYSeries& series, QPointF point) const {
  const QList<quint32> rows = series.property("rows").value<QList<quint32>>();
  const QList<QPointF> points = series.points();
  // The nearest point of the series to where the mouse is.
  qsizetype best = -1;
  double bestDistance = 0;
  for (qsizetype k = 0; k < points.size() && k < rows.size(); ++k) {
    const double d = std::hypot(points[k].x() - point.x(), points[k].y() - point.y());
    if (best < 0 || d < bestDistance) best = k, bestDistance = d;
  }
  if (best < 0) return {};
  return QString::fromStdString(PointDescription(plane_, rows[best]));
}

}  // namespace velk
