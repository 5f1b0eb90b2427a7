// The distance under the chosen measure and output agreement.
#include "learn/distance.h"

#include <cmath>

#include "learn/distance_measures.h"

namespace velk {

float InputDistance(const double* a, const double* b, std::uint32_t numInputs, Metric measure) {
  return WithMeasure(measure, [&](auto m) { return MeasureDistance<decltype(m)>(a, b, numInputs); });
}

int OutputsAgree(const double* a, const double* b, std::uint32_t numOutputs, double delta) {
  for (std::uint32_t o = 0; o < numOutputs; ++o) {
    if (!(std::fabs(a[o] - b[o]) < delta)) return 0;
  }
  return 1;
}

}  // namespace velk
