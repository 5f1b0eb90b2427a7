// The spread of accuracies over runs or folds: mean, sample standard
// deviation (n − 1; 0 for a single value), minimum and maximum.
#pragma once

#include <vector>

namespace velk {

struct AccuracySpread {
  double mean = 0.0;
  double sd = 0.0;
  double min = 0.0;
  double max = 0.0;
};

/// All four are 0 when there is no value.
AccuracySpread SpreadOf(const std::vector<double>& values);

}  // namespace velk
