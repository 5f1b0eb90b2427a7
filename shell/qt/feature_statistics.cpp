// One pass over the rows per block of values.
#include "shell/qt/feature_statistics.h"

#include <algorithm>

#include "shell/qt/plot/example_classes.h"

namespace velk {
namespace {

// Reduces a table's rows to a minimum, maximum and mean per feature, and to row and active counts
// per class. StatisticsOf runs Summaries over the inputs and again over the outputs, both stored
// row after row, then takes labels and row counts from ClassesOf and adds the active counts
// itself.
std::vector<FeatureSummary> Summaries(const double* values, std::uint32_t width, std::uint32_t rows) {
  std::vector<FeatureSummary> out(width);
  if (rows == 0) return out;
  std::vector<double> sums(width, 0.0);
  // Starting from row 0 instead of zero keeps a feature with values 3 and 5 from reporting a
  // minimum of 0.
  for (std::uint32_t f = 0; f < width; ++f) out[f].min = out[f].max = values[f];
  for (std::uint32_t k = 0; k < rows; ++k) {
    const double* row = values + std::size_t{k} * width;
    for (std::uint32_t f = 0; f < width; ++f) {
      out[f].min = std::min(out[f].min, row[f]);
      out[f].max = std::max(out[f].max, row[f]);
      sums[f] += row[f];
    }
  }
  for (std::uint32_t f = 0; f < width; ++f) out[f].mean = sums[f] / rows;
  return out;
}

}  // namespace

TableStatistics StatisticsOf(const InstanceTable& table, const std::function<std::string(const double*)>& className) {
  TableStatistics s;
  s.inputs = Summaries(table.inputValues.data(), table.NumInputs, table.NumInstances);
  s.outputs = Summaries(table.outputValues.data(), table.NumOutputs, table.NumInstances);
  const ExampleClasses classes = ClassesOf(table, className);
  s.classes.resize(classes.labels.size());
  for (std::size_t c = 0; c < classes.labels.size(); ++c) {
    s.classes[c].label = classes.labels[c];
    s.classes[c].rows = classes.counts[c];
  }
  for (std::uint32_t k = 0; k < table.NumInstances; ++k) {
    // Rows past the end of activeFlags count as not active.
    if (k < table.activeFlags.size() && table.active(k)) ++s.classes[classes.classOf[k]].active;
  }
  return s;
}

}  // namespace velk
