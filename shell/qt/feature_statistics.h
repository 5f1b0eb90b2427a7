// Per-feature minimum, maximum, mean, standard deviation, missing count and
// histogram of a table's rows (in the file's units when given them), and how
// many rows of each class there are and stay kept.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "shell/plot/table_names.h"
#include "store/instance_table.h"

namespace velk {

/// Bars of a feature's histogram, equal widths from its minimum to its maximum.
inline constexpr std::size_t kHistogramBars = 12;

struct FeatureSummary {
  double min = 0, max = 0, mean = 0;
  double sd = 0;                    ///< sample standard deviation (0 below two values)
  std::uint32_t missing = 0;        ///< values that are not numbers
  std::vector<std::uint32_t> bars;  ///< kHistogramBars counts; empty without values
};

struct ClassSummary {
  std::string label;
  std::uint32_t rows = 0;
  std::uint32_t active = 0;
  std::uint32_t colourKey = 0;
};

struct TableStatistics {
  std::vector<FeatureSummary> inputs;
  std::vector<FeatureSummary> outputs;
  std::vector<ClassSummary> classes;
};

/// The statistics of rows 0..NumInstances-1; features of an empty table are 0.
/// `className` (when given) names the classes instead of their outputs,
/// `classIndex` keys their colours, `units` gives the inputs in the file's units.
TableStatistics StatisticsOf(const InstanceTable& table,
                             const std::function<std::string(const double* outputs)>& className = nullptr,
                             const InputUnits& units = {},
                             const std::function<long(const double* outputs)>& classIndex = nullptr);

}  // namespace velk
