// The partition draw and the reach of the draw over a pool.
#include "experiments/random_generator.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace velk {
namespace {

constexpr double kDrawScale = 50000.0;

// Every value the draw takes, ascending, without repeats (28572 of them).
const std::vector<std::uint32_t>& DistinctDraws() {
  static const std::vector<std::uint32_t> draws = [] {
    std::vector<std::uint32_t> values;
    for (std::uint32_t r = 0; r <= 0x7FFFu; ++r) values.push_back(PartitionDraw(r));
    std::sort(values.begin(), values.end());
    values.erase(std::unique(values.begin(), values.end()), values.end());
    return values;
  }();
  return draws;
}

}  // namespace

double RandomOffsetOf(std::uint32_t r, double scale) {
  // The product is stored before the subtraction so that no fused
  // multiply-add can skip its rounding: the draws depend on it.
  volatile double scaled = (static_cast<double>(r % 1000000u) * 0.00002) * scale;
  return scaled - scale;
}

double RandomOffset(std::uint32_t& state, double scale) { return RandomOffsetOf(NextRandom(state), scale); }

std::uint32_t PartitionDraw(std::uint32_t r) {
  return static_cast<std::uint32_t>(std::fabs(RandomOffsetOf(r, kDrawScale)));
}

std::uint32_t DrawReach(std::uint32_t poolCount) {
  if (poolCount == 0) return 0;
  const std::vector<std::uint32_t>& draws = DistinctDraws();
  if (poolCount > draws.back()) return static_cast<std::uint32_t>(draws.size());
  std::vector<char> named(poolCount, 0);
  std::uint32_t reach = 0;
  for (std::uint32_t d : draws) {
    char& seen = named[d % poolCount];
    if (!seen) {
      seen = 1;
      ++reach;
    }
  }
  return reach;
}

}  // namespace velk
