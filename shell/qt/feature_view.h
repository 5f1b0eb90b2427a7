// The "2-D View" tab: two features chosen from lists, the examples as points
// coloured by class and the kept instances' neighbourhoods over them. The
// mouse wheel zooms about the centre, a dragged rectangle zooms into it,
// "Reset Zoom" shows everything again.
#pragma once

#include <QChartView>
#include <QWidget>

#include "shell/plot/feature_plane_chart.h"

class QComboBox;
class QXYSeries;
class QPushButton;

namespace velk {

/// A chart view that zooms with the wheel.
class ZoomableChartView final : public QChartView {
  Q_OBJECT

 public:
  using QChartView::QChartView;

 protected:
  void wheelEvent(QWheelEvent* event) override;
};

class FeatureView final : public QWidget {
  Q_OBJECT

 public:
  explicit FeatureView(QWidget* parent = nullptr);

  /// Shows `plane` with the features chosen in the lists (kept across calls
  /// while the table has them; else the first two).
  void ShowPlane(FeaturePlane plane);
  /// Draws again with the last plane and the lists' features.
  void Redraw();

  QComboBox& featureXList() { return *xList_; }
  QComboBox& featureYList() { return *yList_; }
  QChart* chart() const { return view_->chart(); }
  QChartView& chartView() { return *view_; }
  void ZoomBy(double factor);
  /// The tip of the point at `point` of a class series: its row, values,
  /// class and covering exemplar; empty when no point of it is there.
  QString TipAt(const QXYSeries& series, QPointF point) const;

 private:
  FeaturePlane plane_;
  QComboBox* xList_;
  QComboBox* yList_;
  ZoomableChartView* view_;
  bool filling_ = false;
};

}  // namespace velk
