// Mean first, then the squared deviations from it (two passes: no
// cancellation between large sums).
#include "experiments/accuracy_spread.h"

#include <algorithm>
#include <cmath>

namespace velk {

AccuracySpread SpreadOf(const std::vector<double>& values) {
  AccuracySpread spread;
  if (values.empty()) return spread;
  double sum = 0.0;
  for (const double v : values) sum += v;
  spread.mean = sum / static_cast<double>(values.size());
  if (values.size() > 1) {
    double squares = 0.0;
    for (const double v : values) squares += (v - spread.mean) * (v - spread.mean);
    spread.sd = std::sqrt(squares / static_cast<double>(values.size() - 1));
  }
  const auto [lowest, highest] = std::minmax_element(values.begin(), values.end());
  spread.min = *lowest;
  spread.max = *highest;
  return spread;
}

}  // namespace velk
