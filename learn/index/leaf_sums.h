// The exact distances of a leaf's rows: the measure's own steps in double,
// four rows to a vector and lane by lane the same operations as the scalar
// steps, so the same bits; each sum rounded to single precision, as every
// Finish rounds the sum first.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "learn/index/kd_tree.h"
#include "learn/index/leaf_storage.h"

namespace velk {

// Measure::Accumulate on four rows at once: the same operations lane by
// lane (fabs clears the sign bit), so the same bits.
template <class Measure>
[[gnu::always_inline]] inline void KdTree::AccumulateFour(Lanes& acc, const Lanes& p, const Lanes& x) {
  using Bits = std::uint64_t __attribute__((vector_size(32)));
  const Lanes d = p - x;
  Lanes term = d;
  if constexpr (!Measure::kTermIgnoresSign) term = __builtin_bit_cast(Lanes, __builtin_bit_cast(Bits, d) & (~Bits{} >> 1));
  Measure::Term(term);
  Measure::Combine(acc, term);
}
// The sums under Measure from p to the rows [first, first + count) of leaf
// nd (count <= kLanes), each with the measure's own steps, rounded to
// single precision: a distance is Measure::Finish of its rounded sum, as
// every Finish rounds the sum first. Returns the least sum of the lanes
// computed, those past `count` included.
template <class Measure, class T>
[[gnu::always_inline]] inline float KdTree::LeafSums(const Node& nd, std::uint32_t first, std::uint32_t count,
                                                     const double* p, float* sums) const {
  const std::uint32_t size = nd.end - nd.begin;
  const T* x = Coords<T>() + std::size_t{nd.begin} * n_ + first;
  // Whole groups of 4 lanes: the lanes past `count` read the values that
  // follow (the coordinates are padded at their end) and their results are
  // not used.
  constexpr std::uint32_t kWidth = 4;
  using Loaded = std::conditional_t<std::is_same_v<T, float>, FloatLanes, Lanes>;
  const std::uint32_t groups = (count + kWidth - 1) / kWidth;
  Lanes acc[kLanes / kWidth];
  for (std::uint32_t q = 0; q < groups; ++q) acc[q] = Lanes{} + Measure::Start();
  for (std::uint32_t f = 0; f < n_; ++f) {
    const T* column = x + std::size_t{f} * size;
    const Lanes pf = Lanes{} + p[f];
    for (std::uint32_t q = 0; q < groups; ++q) {
      Loaded loaded;
      std::memcpy(&loaded, column + q * kWidth, sizeof loaded);
      AccumulateFour<Measure>(acc[q], pf, __builtin_convertvector(loaded, Lanes));
    }
  }
  FloatLanes least = __builtin_convertvector(acc[0], FloatLanes);
  for (std::uint32_t q = 0; q < groups; ++q) {
    const FloatLanes rounded = __builtin_convertvector(acc[q], FloatLanes);
    std::memcpy(sums + q * kWidth, &rounded, sizeof rounded);
    least = rounded < least ? rounded : least;
  }
  return std::min(std::min(least[0], least[1]), std::min(least[2], least[3]));
}

// The four rows from `first` (a multiple of 4) of leaf `node` in quads_.
inline const float* KdTree::Quad(std::uint32_t node, std::uint32_t first) const {
  return quads_.data() + (std::size_t{blockStart_[node]} * kLanes + first) * n_;
}
// LeafSums of the four rows from `first` (a multiple of 4) of leaf `node`
// of a tree of floats, read from quads_: the same steps, from one place in
// memory instead of one per feature.
template <class Measure>
[[gnu::always_inline]] inline void KdTree::QuadSums(std::uint32_t node, std::uint32_t first, const double* p,
                                                    float* sums) const {
  const float* x = Quad(node, first);
  Lanes acc = Lanes{} + Measure::Start();
  for (std::uint32_t f = 0; f < n_; ++f) {
    FloatLanes loaded;
    std::memcpy(&loaded, x + std::size_t{f} * 4, sizeof loaded);
    AccumulateFour<Measure>(acc, Lanes{} + p[f], __builtin_convertvector(loaded, Lanes));
  }
  const FloatLanes rounded = __builtin_convertvector(acc, FloatLanes);
  std::memcpy(sums, &rounded, sizeof rounded);
}

}  // namespace velk
