// Two passes over the rows per block of values: the range, sum and missing
// count, then the spread and the histogram.
#include "shell/qt/feature_statistics.h"

#include <algorithm>
#include <cmath>

#include "shell/plot/example_classes.h"

namespace velk {
namespace {

// Summarises a table column by column and counts its classes. StatisticsOf is the entry: it calls
// Summaries once for the inputs, converted by the units, and once for the outputs, as held, then
// fills the class counts from ClassesOf. The second pass over a column needs the mean, minimum and
// maximum of the first, and both skip NaN, so a column without numbers keeps its zeros and empty
// bars.
std::vector<FeatureSummary> Summaries(const double* values, std::uint32_t width, std::uint32_t rows,
                                      const InputUnits* units) {
  std::vector<FeatureSummary> out(width);
  if (rows == 0) return out;
  auto value = [&](std::uint32_t k, std::uint32_t f) {
    const double v = values[std::size_t{k} * width + f];
    return units ? units->Shown(f, v) : v;
  };
  for (std::uint32_t f = 0; f < width; ++f) {
    FeatureSummary& s = out[f];
    double sum = 0;
    std::uint32_t count = 0;
    for (std::uint32_t k = 0; k < rows; ++k) {
      const double v = value(k, f);
      if (std::isnan(v)) {
        ++s.missing;
        continue;
      }
      s.min = count == 0 ? v : std::min(s.min, v);
      s.max = count == 0 ? v : std::max(s.max, v);
      sum += v;
      ++count;
    }
    if (count == 0) continue;
    s.mean = sum / count;
    double squares = 0;
    s.bars.assign(kHistogramBars, 0);
    const double width_ = s.max - s.min;
    for (std::uint32_t k = 0; k < rows; ++k) {
      const double v = value(k, f);
      if (std::isnan(v)) continue;
      squares += (v - s.mean) * (v - s.mean);
      // The maximum itself lands one past the last bar and is clamped into it: with a range of 0
      // to 6, the value 3 gives bar 6, while 6 gives 12 and becomes 11. A constant column has no
      // width to divide by, so its values go to bar 0.
      const auto bar = width_ > 0 ? static_cast<std::size_t>((v - s.min) / width_ * kHistogramBars) : 0;
      ++s.bars[std::min(bar, kHistogramBars - 1)];
    }
    if (count > 1) s.sd = std::sqrt(squares / (count - 1));
  }
  return out;
}

}  // namespace

TableStatistics StatisticsOf(const InstanceTable& table, const std::function<std::string(const double*)>& className,
                             const InputUnits& units, const std::function<long(const double*)>& classIndex) {
  TableStatistics s;
  s.inputs = Summaries(table.inputValues.data(), table.NumInputs, table.NumInstances, &units);
  s.outputs = Summaries(table.outputValues.data(), table.NumOutputs, table.NumInstances, nullptr);
  const ExampleClasses classes = ClassesOf(table, className, classIndex);
  s.classes.resize(classes.labels.size());
  for (std::size_t c = 0; c < classes.labels.size(); ++c) {
    s.classes[c].label = classes.labels[c];
    s.classes[c].rows = classes.counts[c];
    s.classes[c].colourKey = classes.colourKeys[c];
  }
  for (std::uint32_t k = 0; k < table.NumInstances; ++k) {
    // Rows past the end of the flags are not counted as active.
    if (k < table.activeFlags.size() && table.active(k)) ++s.classes[classes.classOf[k]].active;
  }
  return s;
}

}  // namespace velk
