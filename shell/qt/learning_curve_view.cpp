// Swapping the curve's chart into the view.
#include "shell/qt/learning_curve_view.h"

#include <QChart>
#include <QChartView>
#include <QVBoxLayout>

#include "shell/plot/learning_curve_chart.h"
#include "shell/qt/plot_export.h"

namespace velk {

LearningCurveView::LearningCurveView(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("curveTab"));
  view_ = new QChartView(this);
  view_->setObjectName(QStringLiteral("curveChart"));
  view_->setRenderHint(QPainter::Antialiasing);
  AddExportMenu(*view_);
  auto* placeholder = new QChart;
  placeholder->setTitle(QStringLiteral("Run Batch > Random Testing to see the learning curve."));
  // A chart view starts with a chart of its own, which setChart gives up
  // without deleting.
  QChart* initial = view_->chart();
  view_->setChart(placeholder);
  delete initial;
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(view_);
}

void LearningCurveView::ShowCurve(const LearningCurve& curve) {
  QChart* old = view_->chart();
  view_->setChart(MakeLearningCurveChart(curve).release());
  delete old;
}

QChart* LearningCurveView::chart() const { return view_->chart(); }

}  // namespace velk
