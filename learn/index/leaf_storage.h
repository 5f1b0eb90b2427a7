// How the k-d tree holds its nodes and rows. A leaf's rows are held column
// by column: feature f of its q-th row at [begin * n + f * size + q], so its
// distances are computed for many rows at once. When every coordinate is a
// single-precision value (as every value read from a file is), they are held
// as floats instead (the same places) and widened on loading: the same
// doubles in half the memory. A node's box is n lower corners, then n upper
// ones, in single precision rounded outwards (a box that holds the rows' box
// bounds them as well, and takes half the memory); an inner node also keeps
// its children's boxes side by side, so a visit reads one place.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "learn/index/kd_tree.h"

namespace velk {

namespace kd_tree {
// v in single precision, rounded towards `towards` when not exact: the
// boxes' corners.
inline float Outward(double v, float towards) {
  float f = static_cast<float>(v);
  if (towards < 0 ? static_cast<double>(f) > v : static_cast<double>(f) < v) f = std::nextafter(f, towards);
  return f;
}
}  // namespace kd_tree

template <class T>
inline const T* KdTree::Coords() const {
  if constexpr (std::is_same_v<T, float>) {
    return floatCoords_.data();
  } else {
    return doubleCoords_.data();
  }
}

inline const float* KdTree::Lo(std::uint32_t node) const { return boxes_.data() + std::size_t{node} * 2 * n_; }
inline const float* KdTree::Hi(std::uint32_t node) const { return Lo(node) + n_; }

// An inner node's children's boxes side by side (left, then right), known as
// soon as the node is pushed: they are fetched then, while other nodes are
// visited.
inline const float* KdTree::Children(std::uint32_t node) const {
  return childStore_.data() + childStart_ + std::size_t{node} * 4 * n_;
}
inline void KdTree::Prefetch(std::uint32_t node) const {
  __builtin_prefetch(&nodes_[node]);
  const char* at = reinterpret_cast<const char*>(Children(node));
  __builtin_prefetch(at);
  if (n_ > 8) __builtin_prefetch(at + 64);
  if (n_ > 16) __builtin_prefetch(at + 128);
}

// Feature f of the row at tree position q, in leaf nd.
inline double KdTree::ValueAt(const Node& nd, std::uint32_t q, std::uint32_t f) const {
  const std::size_t at = std::size_t{nd.begin} * n_ + std::size_t{f} * (nd.end - nd.begin) + (q - nd.begin);
  return holdsFloats() ? static_cast<double>(floatCoords_[at]) : doubleCoords_[at];
}
// Feature f of row q of leaf nd (q counted from the leaf's first).
template <class T>
[[gnu::always_inline]] inline double KdTree::LeafValue(const Node& nd, std::uint32_t q, std::uint32_t f) const {
  return Coords<T>()[std::size_t{nd.begin} * n_ + std::size_t{f} * (nd.end - nd.begin) + q];
}

// Whether row k of leaf nd has |p[f] - x[f]| <= r[f] on every feature,
// compared in double as written.
template <class T>
[[gnu::always_inline]] inline bool KdTree::RowInBox(const Node& nd, std::uint32_t k, const double* p,
                                                    const double* r) const {
  for (std::uint32_t f = 0; f < n_; ++f) {
    if (!(std::fabs(p[f] - LeafValue<T>(nd, k, f)) <= r[f])) return false;
  }
  return true;
}

}  // namespace velk
