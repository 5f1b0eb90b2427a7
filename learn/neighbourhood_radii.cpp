// Neighbourhood radii of both learning modes.
#include "learn/neighbourhood_radii.h"

#include <cmath>
#include <vector>

#include "learn/distance.h"
#include "store/progress.h"

namespace velk {

void ComputeScalarRadii(Workbench& wb) {
  InstanceTable& t = wb.table;
  const std::uint32_t n = t.NumInstances;
  for (std::uint32_t i = 0; i < n; ++i) {
    if (wb.settings.DisplayInfo) ShowProgress(wb, Bar::One, Colour::Green, i + 1, n);
    double m = 1e8;
    for (std::uint32_t j = 0; j < n; ++j) {
      if (OutputsAgree(wb, i, j) == 0) {
        const double d = InputDistance(wb, t.inputs(i), t.inputs(j));
        if (d < m) m = d;
      }
    }
    if (t.NumInputs != 0) t.radii(i)[0] = (m - wb.settings.EPSILON) * wb.settings.ALPHA;
  }
}

void ComputeFeatureRadii(Workbench& wb) {
  InstanceTable& t = wb.table;
  const Settings& s = wb.settings;
  const std::uint32_t n = t.NumInstances;
  const std::uint32_t numInputs = t.NumInputs;
  std::vector<std::uint32_t> unseparated;
  std::vector<std::uint32_t> counts(numInputs);
  std::vector<double> gaps(numInputs);
  std::vector<char> fixed(numInputs);
  for (std::uint32_t i = 0; i < n; ++i) {
    const double* xi = t.inputs(i);
    double* ri = t.radii(i);
    if (s.RulesImported == 0 || i < s.InstancesBeforeImport) {
      for (std::uint32_t f = 0; f < numInputs; ++f) ri[f] = UnboundedRadius;
    }
    unseparated.clear();
    for (std::uint32_t j = 0; j < n; ++j) {
      if (OutputsAgree(wb, i, j) == 0) unseparated.push_back(j);
    }
    for (std::uint32_t f = 0; f < numInputs; ++f) fixed[f] = 0;
    if (s.DisplayInfo) ShowProgress(wb, Bar::One, Colour::Green, i + 1, n);
    while (!unseparated.empty()) {
      for (std::uint32_t f = 0; f < numInputs; ++f) {
        counts[f] = 0;
        gaps[f] = 1e8;
      }
      for (const std::uint32_t j : unseparated) {
        const double* xj = t.inputs(j);
        for (std::uint32_t f = 0; f < numInputs; ++f) {
          if (fixed[f]) continue;
          const double diff = std::fabs(xi[f] - xj[f]);
          if (diff > s.DELTA) ++counts[f];
          const double g = s.ALPHA * diff;
          if (g > 0 && g <= gaps[f]) gaps[f] = g;
        }
      }
      long long bestCount = -1;
      int chosen = -1;
      double bestGap = -1.0;
      for (std::uint32_t f = 0; f < numInputs; ++f) {
        if (fixed[f]) continue;
        if (static_cast<long long>(counts[f]) > bestCount) {
          bestCount = counts[f];
          chosen = static_cast<int>(f);
          bestGap = gaps[f];
        } else if (static_cast<long long>(counts[f]) == bestCount && gaps[f] > bestGap) {
          chosen = static_cast<int>(f);
          bestGap = gaps[f];
        }
      }
      if (chosen < 0) break;
      const auto fs = static_cast<std::uint32_t>(chosen);
      std::size_t kept = 0;
      for (const std::uint32_t j : unseparated) {
        if (!(std::fabs(t.inputs(j)[fs] - xi[fs]) > s.DELTA)) unseparated[kept++] = j;
      }
      unseparated.resize(kept);
      ri[fs] = bestGap - s.EPSILON;
      fixed[fs] = 1;
    }
  }
}

}  // namespace velk
