// The two comparisons all learning rests on: the distance between two input
// vectors under the chosen measure, and whether two output vectors agree
// within DELTA.
#pragma once

#include <cstdint>

#include "store/workbench.h"

namespace velk {

/// Distance between input vectors a and b of `numInputs` features under
/// `measure` (any value outside the Metric names: 0; the steps are in
/// distance_measures.h). The result is single precision; callers widen it for
/// every later comparison.
float InputDistance(const double* a, const double* b, std::uint32_t numInputs, Metric measure);

/// 1 when every output differs by strictly less than `delta`, else 0.
int OutputsAgree(const double* a, const double* b, std::uint32_t numOutputs, double delta);

/// InputDistance under the workbench's NumInputs and DistanceMeasure.
inline float InputDistance(const Workbench& wb, const double* a, const double* b) {
  return InputDistance(a, b, wb.table.NumInputs, wb.settings.DistanceMeasure);
}

/// OutputsAgree of instances i and j under the workbench's DELTA.
inline int OutputsAgree(const Workbench& wb, std::uint32_t i, std::uint32_t j) {
  return OutputsAgree(wb.table.outputs(i), wb.table.outputs(j), wb.table.NumOutputs, wb.settings.DELTA);
}

}  // namespace velk
