// The VELK-2 rule for the next feature to widen a box along: the one that
// separates the most conflicting rows, then the wider gap, then the lower
// feature. Shared by the sweeps and the sorted-column separation so that
// both break ties the same way.
#pragma once

#include <cstdint>
#include <vector>

namespace velk {

/// The chosen feature among those not yet fixed; -1 when every feature is.
inline int ChooseSeparatingFeature(const std::vector<std::uint32_t>& counts, const std::vector<double>& gaps,
                                   const std::vector<char>& fixed, std::uint32_t numInputs) {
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
  return chosen;
}

}  // namespace velk
