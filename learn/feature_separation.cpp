// The VELK-2 separation over sorted columns. A difference |x - v| grows
// (with rounding, never shrinks) as v moves away from x, so on each side of
// x the rows within DELTA, and those with a positive scaled gap, are runs of
// a sorted column that binary searches find.
#include "learn/feature_separation.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

#include "learn/kd_tree.h"
#include "learn/output_classes.h"
#include "learn/parallel.h"
#include "learn/separating_feature.h"

namespace velk {

namespace {

constexpr std::size_t kBlockRows = 64;

// One feature of one class in ascending order of value.
struct SortedColumn {
  std::vector<double> values;
  std::vector<std::uint32_t> rows;
};

struct Separation {
  const InstanceTable& t;
  double delta;
  double alpha;
  double epsilon;
  const OutputClasses& classes;
  std::vector<std::vector<SortedColumn>> columns;  // [class][feature]
};

// Working arrays of one thread.
struct Scratch {
  std::vector<std::uint32_t> counts;
  std::vector<double> gaps;
  std::vector<char> fixed;
  std::vector<std::uint32_t> rows;  // rows still to shut out
  std::vector<double> values;       // their inputs, feature by feature
};

int ChooseFeature(const Scratch& s, std::uint32_t numInputs) {
  return ChooseSeparatingFeature(s.counts, s.gaps, s.fixed, numInputs);
}

// The run [first, last) of a sorted column whose values v are not shut out
// from x: !(|x - v| > delta).
std::pair<std::size_t, std::size_t> KeptRun(const std::vector<double>& v, double x, double delta) {
  auto within = [&](double value) { return !(std::fabs(x - value) > delta); };
  const auto first = std::partition_point(v.begin(), v.end(), [&](double value) { return value < x && !within(value); });
  const auto last = std::partition_point(first, v.end(), [&](double value) { return value < x || within(value); });
  return {static_cast<std::size_t>(first - v.begin()), static_cast<std::size_t>(last - v.begin())};
}

// The smallest positive alpha * |x - v| of a sorted column, capped at 1e8.
double NearestGap(const std::vector<double>& v, double x, double alpha) {
  double gap = UnboundedRadius;
  // alpha * |x - v| is never positive unless alpha is.
  if (!(alpha > 0)) return gap;
  auto scaled = [&](double value) { return alpha * std::fabs(value - x); };
  const auto right =
      std::partition_point(v.begin(), v.end(), [&](double value) { return !(value > x && scaled(value) > 0); });
  if (right != v.end()) gap = std::min(gap, scaled(*right));
  const auto left = std::partition_point(v.begin(), v.end(), [&](double value) { return value < x && scaled(value) > 0; });
  if (left != v.begin()) gap = std::min(gap, scaled(*(left - 1)));
  return gap;
}

void SeparateRow(const Separation& sep, std::uint32_t i, std::uint32_t own, double* ri, Scratch& s) {
  const InstanceTable& t = sep.t;
  const std::uint32_t numInputs = t.NumInputs;
  const double* xi = t.inputs(i);
  const double delta = sep.delta;
  const double alpha = sep.alpha;

  // Round one over every conflicting row.
  std::size_t conflicting = 0;
  std::fill(s.counts.begin(), s.counts.end(), 0u);
  std::fill(s.gaps.begin(), s.gaps.end(), UnboundedRadius);
  std::fill(s.fixed.begin(), s.fixed.end(), 0);
  for (std::size_t c = 0; c < sep.classes.count(); ++c) {
    if (sep.classes.agree(own, c)) continue;
    conflicting += sep.classes.members(c).size();
    for (std::uint32_t f = 0; f < numInputs; ++f) {
      const std::vector<double>& v = sep.columns[c][f].values;
      const auto [first, last] = KeptRun(v, xi[f], delta);
      s.counts[f] += static_cast<std::uint32_t>(v.size() - (last - first));
      s.gaps[f] = std::min(s.gaps[f], NearestGap(v, xi[f], alpha));
    }
  }
  if (conflicting == 0) return;
  int chosen = ChooseFeature(s, numInputs);
  if (chosen < 0) return;
  auto fs = static_cast<std::uint32_t>(chosen);
  s.rows.clear();
  for (std::size_t c = 0; c < sep.classes.count(); ++c) {
    if (sep.classes.agree(own, c)) continue;
    const SortedColumn& column = sep.columns[c][fs];
    const auto [first, last] = KeptRun(column.values, xi[fs], delta);
    s.rows.insert(s.rows.end(), column.rows.begin() + static_cast<std::ptrdiff_t>(first),
                  column.rows.begin() + static_cast<std::ptrdiff_t>(last));
  }
  ri[fs] = s.gaps[fs] - sep.epsilon;
  s.fixed[fs] = 1;

  // Later rounds over the rows still to shut out, copied column by column.
  std::size_t m = s.rows.size();
  s.values.resize(m * numInputs);
  for (std::size_t q = 0; q < m; ++q) {
    const double* x = t.inputs(s.rows[q]);
    for (std::uint32_t f = 0; f < numInputs; ++f) s.values[f * m + q] = x[f];
  }
  std::size_t stride = m;
  while (m != 0) {
    for (std::uint32_t f = 0; f < numInputs; ++f) {
      s.counts[f] = 0;
      s.gaps[f] = UnboundedRadius;
      if (s.fixed[f]) continue;
      const double* x = s.values.data() + f * stride;
      const double xf = xi[f];
      std::uint32_t count = 0;
      double gap = UnboundedRadius;
      for (std::size_t q = 0; q < m; ++q) {
        const double diff = std::fabs(xf - x[q]);
        count += static_cast<std::uint32_t>(diff > delta);
        const double g = alpha * diff;
        gap = (g > 0 && g <= gap) ? g : gap;
      }
      s.counts[f] = count;
      s.gaps[f] = gap;
    }
    chosen = ChooseFeature(s, numInputs);
    if (chosen < 0) return;
    fs = static_cast<std::uint32_t>(chosen);
    // Keep the rows the chosen feature does not shut out, column by column.
    const double* xs = s.values.data() + fs * stride;
    std::size_t kept = 0;
    for (std::size_t q = 0; q < m; ++q) {
      if (std::fabs(xs[q] - xi[fs]) > delta) continue;
      for (std::uint32_t f = 0; f < numInputs; ++f) s.values[f * stride + kept] = s.values[f * stride + q];
      ++kept;
    }
    m = kept;
    ri[fs] = s.gaps[fs] - sep.epsilon;
    s.fixed[fs] = 1;
  }
}

}  // namespace

bool ComputeFeatureRadiiBySortedColumns(InstanceTable& t, const LearningParameters& lp, std::uint32_t firstImported,
                                        unsigned workers, std::size_t maxClasses,
                                        const std::function<void(std::size_t rows)>& progress,
                                        const std::function<bool()>& stopped) {
  const std::uint32_t n = t.NumInstances;
  const std::uint32_t numInputs = t.NumInputs;
  std::vector<std::uint32_t> all(n);
  std::iota(all.begin(), all.end(), 0u);
  if (!AllInputsFinite(t, all)) return false;
  const OutputClasses classes(t, all, lp.DELTA, maxClasses);
  if (!classes.grouped()) return false;

  Separation sep{t, lp.DELTA, lp.ALPHA, lp.EPSILON, classes, {}};
  sep.columns.resize(classes.count());
  for (std::size_t c = 0; c < classes.count(); ++c) {
    const std::vector<std::uint32_t>& members = classes.members(c);
    sep.columns[c].resize(numInputs);
    for (std::uint32_t f = 0; f < numInputs; ++f) {
      SortedColumn& column = sep.columns[c][f];
      column.rows = members;
      std::sort(column.rows.begin(), column.rows.end(),
                [&](std::uint32_t a, std::uint32_t b) { return t.inputs(a)[f] < t.inputs(b)[f]; });
      column.values.resize(members.size());
      for (std::size_t k = 0; k < members.size(); ++k) column.values[k] = t.inputs(column.rows[k])[f];
    }
  }

  std::vector<Scratch> scratch(std::max(1u, workers));
  for (Scratch& s : scratch) {
    s.counts.resize(numInputs);
    s.gaps.resize(numInputs);
    s.fixed.resize(numInputs);
  }
  auto block = [&](std::size_t b, unsigned worker) {
    if (stopped()) return;
    const std::size_t end = std::min<std::size_t>(n, (b + 1) * kBlockRows);
    for (std::size_t i = b * kBlockRows; i < end; ++i) {
      double* ri = t.radii(i);
      if (i < firstImported) {
        for (std::uint32_t f = 0; f < numInputs; ++f) ri[f] = UnboundedRadius;
      }
      SeparateRow(sep, static_cast<std::uint32_t>(i), classes.of(i), ri, scratch[worker]);
    }
  };
  const std::size_t blocks = (static_cast<std::size_t>(n) + kBlockRows - 1) / kBlockRows;
  ParallelBlocks(blocks, workers, block, [&](std::size_t finished) { progress(finished * kBlockRows); });
  return true;
}

}  // namespace velk
