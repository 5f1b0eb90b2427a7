// The "Learning Curve" tab: the chart of the last random test's curve, or a
// note that there is none yet.
#pragma once

#include <QWidget>

#include "shell/plot/learning_curve_figures.h"

class QChart;
class QChartView;

namespace velk {

class LearningCurveView final : public QWidget {
  Q_OBJECT

 public:
  explicit LearningCurveView(QWidget* parent = nullptr);

  void ShowCurve(const LearningCurve& curve);
  /// The chart shown; a placeholder before the first curve.
  QChart* chart() const;
  QChartView& chartView() { return *view_; }

 private:
  QChartView* view_;
};

}  // namespace velk
