// The learning curve as a chart: accuracy over training-set size, the mean
// line inside a band of ± one standard deviation, and the minimum and
// maximum of the runs as dashed lines.
#pragma once

#include <memory>

#include "shell/plot/learning_curve_figures.h"

class QChart;

namespace velk {

/// The chart of `curve`; its series are named by object name "band" (a
/// QAreaSeries), "mean", "min" and "max".
std::unique_ptr<QChart> MakeLearningCurveChart(const LearningCurve& curve);

}  // namespace velk
