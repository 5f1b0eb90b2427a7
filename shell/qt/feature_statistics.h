// Per-feature minimum, maximum and mean of a table's rows, and how many rows
// of each class there are and stay kept.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "store/instance_table.h"

namespace velk {

struct FeatureSummary {
  double min = 0, max = 0, mean = 0;
};

struct ClassSummary {
  std::string label;
  std::uint32_t rows = 0;
  std::uint32_t active = 0;
};

struct TableStatistics {
  std::vector<FeatureSummary> inputs;
  std::vector<FeatureSummary> outputs;
  std::vector<ClassSummary> classes;
};

/// The statistics of rows 0..NumInstances-1; features of an empty table are 0.
/// `className` (when given) names the classes instead of their outputs.
TableStatistics StatisticsOf(const InstanceTable& table,
                             const std::function<std::string(const double* outputs)>& className = nullptr);

}  // namespace velk
