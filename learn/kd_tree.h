// An exact spatial index over a set of rows: a k-d tree whose node boxes
// bound a measure's distance from below and above. A bound applies the
// measure's steps to the gaps between a point and a box, summed in four
// running parts instead of feature by feature and then moved away from the
// true sum by far more than any order of summing can change it; rounding to
// single precision and the root are monotonic, so no row inside the box can
// get a smaller (larger) rounded distance than the bound. Rows that survive
// the bounds are measured with the exact steps, feature by feature.
// Coordinates must be finite. The queries are built twice, portable and for
// the 256-bit vector unit, chosen when the tree is made.
#pragma once

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <vector>

#include "learn/distance_measures.h"
#include "store/instance_table.h"

namespace velk {

/// Most features the bounds allow for.
inline constexpr std::uint32_t kKdTreeMaxInputs = 2048;

class KdTree {
 public:
  /// Indexes the table rows `rows`; queries report the position k of a row in
  /// `rows`. At most kKdTreeMaxInputs features. Built on up to `workers`
  /// threads; any number of them builds the same tree.
  KdTree(const InstanceTable& table, const std::vector<std::uint32_t>& rows, unsigned workers = 1);

  /// The same nodes, boxes, leaf values and order.
  bool SameLayout(const KdTree& other) const;

  bool empty() const { return ids_.empty(); }
  /// Positions of the rows given, in the tree's order: neighbours in space
  /// are near each other in it, so queries made in this order share what
  /// the cache holds.
  const std::vector<std::uint32_t>& order() const { return ids_; }

  /// Lowers `best` to the smallest distance under Measure from `p` to an
  /// indexed row, when that is smaller.
  template <class Measure>
  void Nearest(const double* p, float& best) const {
    std::uint32_t at = 0;
    if (empty()) return;
    if (wide_) return NearestWide<Measure, false>(p, best, at);
    NearestLoop<Measure, false>(p, best, at);
  }

  /// The same, also setting `at` to the position of the row that lowered
  /// `best` (left alone when none did).
  template <class Measure>
  void Nearest(const double* p, float& best, std::uint32_t& at) const {
    if (empty()) return;
    if (wide_) return NearestWide<Measure, true>(p, best, at);
    NearestLoop<Measure, true>(p, best, at);
  }

  /// visit(k) for every indexed row whose distance from `p`, widened to
  /// double, is at most `radius`; in no particular order.
  template <class Measure, class Visit>
  void Within(const double* p, double radius, const Visit& visit) const {
    if (empty()) return;
    if (wide_) return WithinWide<Measure>(p, radius, visit);
    WithinLoop<Measure>(p, radius, visit);
  }

  /// visit(k) for every indexed row x with |p[f] - x[f]| <= r[f] on every
  /// feature; in no particular order.
  template <class Visit>
  void InBox(const double* p, const double* r, const Visit& visit) const {
    if (empty()) return;
    if (wide_) return InBoxWide(p, r, visit);
    InBoxLoop(p, r, visit);
  }

  /// Whether the queries run as code for the processor's 256-bit vector unit
  /// (the same operations in the same order, so the same results).
  bool wide() const { return wide_; }
  /// Queries use the wide code only when `allowed` and the processor has it.
  void AllowWide(bool allowed);

 private:
  struct Node {
    std::uint32_t begin;
    std::uint32_t end;
    std::uint32_t left;  // 0 for a leaf
    std::uint32_t right;
    bool operator==(const Node&) const = default;
  };
  // A leaf's rows are held column by column: feature f of its q-th row at
  // coords_[begin * n_ + f * size + q], so its distances are computed for
  // many rows at once.
  static constexpr std::uint32_t kLanes = 32;

  // Nodes and boxes of a subtree built on its own, numbered from its root.
  struct Subtree {
    std::vector<Node> nodes;
    std::vector<float> boxes;
  };
  // The box of order[begin, end) into `box` (2 n_ values); whether the node
  // is split, at `mid`, order[begin, end) then cut there. Its scans on up to
  // `workers` threads.
  bool Split(std::uint32_t begin, std::uint32_t end, std::vector<std::uint32_t>& order, const InstanceTable& table,
             const std::vector<std::uint32_t>& rows, float* box, std::uint32_t& mid, unsigned workers) const;
  std::uint32_t Build(std::uint32_t begin, std::uint32_t end, std::vector<std::uint32_t>& order,
                      const InstanceTable& table, const std::vector<std::uint32_t>& rows, Subtree& into) const;

  // A node's box: n_ lower corners, then n_ upper ones, in single precision
  // rounded outwards (a box that holds the rows' box bounds them as well,
  // and takes half the memory).
  const float* Lo(std::uint32_t node) const { return boxes_.data() + std::size_t{node} * 2 * n_; }
  const float* Hi(std::uint32_t node) const { return Lo(node) + n_; }

  // The measure's steps over the gaps from p to the box's nearest point
  // (kFar: farthest), summed in four parts. A gap max(l - p, p - h, 0)
  // (kFar: max(p - l, h - p)) has the bits of |p - c| for that point c, as
  // rounding a difference is symmetric. Summing n non-negative terms in any
  // order is off the exact sum by less than n units in the last place, so a
  // change of 2^-40 of the sum (n is at most kKdTreeMaxInputs) puts the bound
  // on the safe side of the sum taken feature by feature; a maximum is exact
  // in any order. Part l takes the features f = l (mod 4), so the four parts
  // are the lanes of one vector.
  using Lanes = double __attribute__((vector_size(32)));
  using FloatLanes = float __attribute__((vector_size(16)));
  // (Vectors go by reference: no 256-bit value crosses a call in the
  // portable code.)
  template <class Measure, class V>
  [[gnu::always_inline]] static void AddGap(V& part, const V& gap) {
    if constexpr (std::is_same_v<Measure, measure::Hamming>) {
      part = part + gap;
    } else if constexpr (std::is_same_v<Measure, measure::Euclidian>) {
      part = part + gap * gap;
    } else if constexpr (std::is_same_v<Measure, measure::Square>) {
      part = gap > part ? gap : part;
    }
  }
  template <bool kFar, class V>
  [[gnu::always_inline]] static void Gap(const V& p, const V& l, const V& h, V& gap) {
    if constexpr (kFar) {
      const V below = p - l;
      const V above = h - p;
      gap = below > above ? below : above;
    } else {
      const V below = l - p;
      const V above = p - h;
      const V wider = below > above ? below : above;
      const V zero{};
      gap = wider > zero ? wider : zero;
    }
  }
  template <class Measure, bool kFar>
  [[gnu::always_inline]] float Bound(std::uint32_t node, const double* p) const {
    const float* lo = Lo(node);
    const float* hi = Hi(node);
    Lanes part{};
    std::uint32_t f = 0;
    for (; f + 4 <= n_; f += 4) {
      Lanes pf;
      FloatLanes lf;
      FloatLanes hf;
      std::memcpy(&pf, p + f, sizeof pf);
      std::memcpy(&lf, lo + f, sizeof lf);
      std::memcpy(&hf, hi + f, sizeof hf);
      const Lanes l = __builtin_convertvector(lf, Lanes);
      const Lanes h = __builtin_convertvector(hf, Lanes);
      Lanes gap;
      Gap<kFar>(pf, l, h, gap);
      AddGap<Measure>(part, gap);
    }
    double sum0 = part[0];
    for (; f < n_; ++f) {
      double gap;
      Gap<kFar>(p[f], double{lo[f]}, double{hi[f]}, gap);
      AddGap<Measure>(sum0, gap);
    }
    double sum;
    if constexpr (std::is_same_v<Measure, measure::Square>) {
      sum = std::max(std::max(sum0, part[1]), std::max(part[2], part[3]));
    } else {
      sum = (sum0 + part[1]) + (part[2] + part[3]);
      sum *= kFar ? 1.0 + 0x1p-40 : 1.0 - 0x1p-40;
    }
    return Measure::Finish(sum);
  }

  // Measure::Accumulate on four rows at once: the same operation lane by
  // lane (fabs clears the sign bit), so the same bits.
  template <class Measure>
  [[gnu::always_inline]] static void Step(Lanes& acc, const Lanes& p, const Lanes& x) {
    using Bits = std::uint64_t __attribute__((vector_size(32)));
    const Lanes d = p - x;
    if constexpr (std::is_same_v<Measure, measure::Hamming>) {
      acc = acc + __builtin_bit_cast(Lanes, __builtin_bit_cast(Bits, d) & (~Bits{} >> 1));
    } else if constexpr (std::is_same_v<Measure, measure::Euclidian>) {
      acc = acc + d * d;
    } else if constexpr (std::is_same_v<Measure, measure::Square>) {
      const Lanes a = __builtin_bit_cast(Lanes, __builtin_bit_cast(Bits, d) & (~Bits{} >> 1));
      acc = a > acc ? a : acc;
    }
  }
  // The sums under Measure from p to the rows [first, first + count) of leaf
  // nd (count <= kLanes), each with the measure's own steps, rounded to
  // single precision: a distance is Measure::Finish of its rounded sum, as
  // every Finish rounds the sum first. Returns the least sum of the lanes
  // computed, those past `count` included.
  template <class Measure>
  [[gnu::always_inline]] float LeafSums(const Node& nd, std::uint32_t first, std::uint32_t count, const double* p, float* sums) const {
    const std::uint32_t size = nd.end - nd.begin;
    const double* x = coords_.data() + std::size_t{nd.begin} * n_ + first;
    // Whole groups of 4 lanes: the lanes past `count` read the values that
    // follow (coords_ is padded at its end) and their results are not used.
    constexpr std::uint32_t kWidth = 4;
    const std::uint32_t groups = (count + kWidth - 1) / kWidth;
    Lanes acc[kLanes / kWidth];
    for (std::uint32_t q = 0; q < groups; ++q) acc[q] = Lanes{} + Measure::Start();
    for (std::uint32_t f = 0; f < n_; ++f) {
      const double* column = x + std::size_t{f} * size;
      const Lanes pf = Lanes{} + p[f];
      for (std::uint32_t q = 0; q < groups; ++q) {
        Lanes xf;
        std::memcpy(&xf, column + q * kWidth, sizeof xf);
        Step<Measure>(acc[q], pf, xf);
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

  // The largest single-precision sum whose distance passes `pass` (true up
  // to some sum, false above it: every Finish is monotonic), -1 when none
  // does; found among the bit patterns of the non-negative floats, which
  // are ordered as they are.
  template <class Measure, class Pass>
  static float LargestPassing(const Pass& pass) {
    auto passes = [&](std::uint32_t bits) {
      return pass(Measure::Finish(static_cast<double>(std::bit_cast<float>(bits))));
    };
    constexpr std::uint32_t kInfinity = 0x7f800000u;
    if (!passes(0)) return -1.0f;
    if (passes(kInfinity)) return std::bit_cast<float>(kInfinity);
    std::uint32_t yes = 0;
    std::uint32_t no = kInfinity;
    while (no - yes > 1) {
      const std::uint32_t mid = yes + (no - yes) / 2;
      (passes(mid) ? yes : no) = mid;
    }
    return std::bit_cast<float>(yes);
  }

  [[gnu::always_inline]] double LeafValue(const Node& nd, std::uint32_t q, std::uint32_t f) const {
    return coords_[std::size_t{nd.begin} * n_ + std::size_t{f} * (nd.end - nd.begin) + q];
  }

  // Nodes still to visit: a descent holds at most one sibling per level and
  // a tree of 2^32 rows has fewer than 64 levels.
  struct Pending {
    std::uint32_t node;
    float bound;
  };

  template <class Measure, bool kWhere>
  [[gnu::always_inline]] inline void NearestLoop(const double* p, float& best, std::uint32_t& where) const {
    Pending stack[64];
    int top = 0;
    stack[top++] = Pending{0, Bound<Measure, false>(0, p)};
    while (top != 0) {
      const Pending at = stack[--top];
      // Only a strictly smaller distance can lower `best`.
      if (!(at.bound < best)) continue;
      const Node& nd = nodes_[at.node];
      if (nd.left == 0) {
        float d[kLanes];
        for (std::uint32_t first = 0; first < nd.end - nd.begin; first += kLanes) {
          const std::uint32_t count = std::min(kLanes, nd.end - nd.begin - first);
          // Finish is monotonic: no row beats `best` when the least sum does not.
          if (!(Measure::Finish(LeafSums<Measure>(nd, first, count, p, d)) < best)) continue;
          for (std::uint32_t k = 0; k < count; ++k) d[k] = Measure::Finish(d[k]);
          for (std::uint32_t k = 0; k < count; ++k) {
            if constexpr (kWhere) {
              if (d[k] < best) {
                best = d[k];
                where = ids_[nd.begin + first + k];
              }
            } else {
              best = d[k] < best ? d[k] : best;
            }
          }
        }
        continue;
      }
      const float bl = Bound<Measure, false>(nd.left, p);
      const float br = Bound<Measure, false>(nd.right, p);
      // The nearer child is visited first: pushed last.
      if (bl <= br) {
        stack[top++] = Pending{nd.right, br};
        stack[top++] = Pending{nd.left, bl};
      } else {
        stack[top++] = Pending{nd.left, bl};
        stack[top++] = Pending{nd.right, br};
      }
    }
  }

  template <class Measure, class Visit>
  [[gnu::always_inline]] inline void WithinLoop(const double* p, double radius, const Visit& visit) const {
    // A row is within when its rounded sum is at most `limit`.
    const float limit = LargestPassing<Measure>([&](float d) { return static_cast<double>(d) <= radius; });
    if (!(static_cast<double>(Bound<Measure, false>(0, p)) <= radius)) return;
    // Nodes whose bound passed.
    std::uint32_t stack[64];
    int top = 0;
    stack[top++] = 0;
    while (top != 0) {
      const std::uint32_t node = stack[--top];
      const Node& nd = nodes_[node];
      if (nd.left != 0) {
        const bool right = static_cast<double>(Bound<Measure, false>(nd.right, p)) <= radius;
        const bool left = static_cast<double>(Bound<Measure, false>(nd.left, p)) <= radius;
        if (right) stack[top++] = nd.right;
        if (left) stack[top++] = nd.left;
        continue;
      }
      if (static_cast<double>(Bound<Measure, true>(node, p)) <= radius) {
        for (std::uint32_t k = nd.begin; k < nd.end; ++k) visit(ids_[k]);
        continue;
      }
      float sums[kLanes];
      for (std::uint32_t first = 0; first < nd.end - nd.begin; first += kLanes) {
        const std::uint32_t count = std::min(kLanes, nd.end - nd.begin - first);
        if (!(LeafSums<Measure>(nd, first, count, p, sums) <= limit)) continue;
        for (std::uint32_t k = 0; k < count; ++k) {
          if (sums[k] <= limit) visit(ids_[nd.begin + first + k]);
        }
      }
    }
  }

  // Differences are compared feature by feature, exactly: a difference to the
  // box's nearest (farthest) point is no larger (smaller) than to any point
  // inside, rounding being monotonic.
  template <class Visit>
  [[gnu::always_inline]] inline void InBoxLoop(const double* p, const double* r, const Visit& visit) const {
    std::uint32_t stack[64];
    int top = 0;
    stack[top++] = 0;
    while (top != 0) {
      const std::uint32_t node = stack[--top];
      const float* lo = Lo(node);
      const float* hi = Hi(node);
      bool whole = true;
      bool none = false;
      for (std::uint32_t f = 0; f < n_ && !none; ++f) {
        const double l = lo[f];
        const double h = hi[f];
        none = !(std::fabs(p[f] - std::max(l, std::min(p[f], h))) <= r[f]);
        whole = whole && std::fabs(p[f] - (p[f] - l > h - p[f] ? l : h)) <= r[f];
      }
      if (none) continue;
      const Node& nd = nodes_[node];
      if (whole) {
        for (std::uint32_t k = nd.begin; k < nd.end; ++k) visit(ids_[k]);
        continue;
      }
      if (nd.left != 0) {
        stack[top++] = nd.right;
        stack[top++] = nd.left;
        continue;
      }
      for (std::uint32_t k = 0; k < nd.end - nd.begin; ++k) {
        bool inside = true;
        for (std::uint32_t f = 0; f < n_ && inside; ++f) inside = std::fabs(p[f] - LeafValue(nd, k, f)) <= r[f];
        if (inside) visit(ids_[nd.begin + k]);
      }
    }
  }

  // The loops compiled for the 256-bit vector unit. No fused multiply-add
  // is enabled, so every operation rounds as in the portable code.
  template <class Measure, bool kWhere>
  [[gnu::target("avx2")]] void NearestWide(const double* p, float& best, std::uint32_t& where) const {
    NearestLoop<Measure, kWhere>(p, best, where);
  }
  template <class Measure, class Visit>
  [[gnu::target("avx2")]] void WithinWide(const double* p, double radius, const Visit& visit) const {
    WithinLoop<Measure>(p, radius, visit);
  }
  template <class Visit>
  [[gnu::target("avx2")]] void InBoxWide(const double* p, const double* r, const Visit& visit) const {
    InBoxLoop(p, r, visit);
  }

  std::uint32_t n_ = 0;
  bool wide_ = false;
  std::vector<Node> nodes_;
  std::vector<float> boxes_;
  std::vector<double> coords_;      // leaf by leaf, column by column
  std::vector<std::uint32_t> ids_;  // position in the rows given, in tree order
};

/// Whether every input of every one of `rows` is finite: the index's bounds
/// hold only then.
bool AllInputsFinite(const InstanceTable& table, const std::vector<std::uint32_t>& rows);

}  // namespace velk
