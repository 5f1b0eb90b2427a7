// An exact spatial index over a set of rows: a k-d tree whose node boxes
// bound a measure's distance from below and above. A bound applies the
// measure's steps to the gaps between a point and a box in single precision,
// eight features to a vector, and is compared with cuts moved away from the
// sums that decide by far more than any rounding of either side can change
// (see Bracket); rounding to single precision and the root are monotonic, so
// no row inside the box can get a smaller (larger) rounded distance than the
// bound allows. The rows of a leaf are screened the same way, eight at a
// time (in the vector unit's code, city-block and box queries screen them by
// byte codes instead, four rows to an instruction), and those that survive
// are measured with the exact steps, feature by feature. Coordinates must be
// finite. The queries are built twice, portable and for the 256-bit vector
// unit, chosen when the tree is made.
#pragma once

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <type_traits>
#include <vector>

#include <immintrin.h>

#include "learn/distance_measures.h"
#include "learn/uninitialized_allocator.h"
#include "store/instance_table.h"
#include "store/training_options.h"

namespace velk {

/// Most features the bounds allow for.
inline constexpr std::uint32_t kKdTreeMaxInputs = 2048;
/// Most rows of a leaf, unless told: the training's.
inline constexpr std::uint32_t kKdTreeLeafRows = TrainingTuning{}.indexLeafRows;

class KdTree {
 public:
  /// Indexes the table rows `rows`; queries report the position k of a row in
  /// `rows`. At most kKdTreeMaxInputs features. Built on up to `workers`
  /// threads; any number of them builds the same tree. Nodes of more than
  /// `leafRows` rows are split (tests make deep trees of small tables).
  KdTree(const InstanceTable& table, const std::vector<std::uint32_t>& rows, unsigned workers = 1,
         std::uint32_t leafRows = kKdTreeLeafRows);

  /// The same nodes, boxes, leaf values and order.
  bool SameLayout(const KdTree& other) const;

  bool empty() const { return ids_.empty(); }
  /// Positions of the rows given, in the tree's order: neighbours in space
  /// are near each other in it, so queries made in this order share what
  /// the cache holds.
  const std::vector<std::uint32_t>& order() const { return ids_; }
  /// From here on queries report to[k] for the row at position k of `rows`
  /// (order() with them). A caller that numbers the rows in the tree's
  /// order gets its numbers without looking them up, from the leaf's own
  /// memory.
  void Renumber(const std::vector<std::uint32_t>& to) {
    for (std::uint32_t& id : ids_) id = to[id];
  }

  /// Lowers `best` to the smallest distance under Measure from `p` to an
  /// indexed row, when that is smaller.
  template <MeasurePolicy Measure>
  void Nearest(const double* p, float& best) const {
    std::uint32_t at = 0;
    if (empty()) return;
    if (narrow()) return wide_ ? NearestWide<Measure, false, float>(p, best, at) : NearestLoop<Measure, false, float>(p, best, at);
    if (wide_) return NearestWide<Measure, false, double>(p, best, at);
    NearestLoop<Measure, false, double>(p, best, at);
  }

  /// The same, also setting `at` to the position of the row that lowered
  /// `best` (left alone when none did).
  template <MeasurePolicy Measure>
  void Nearest(const double* p, float& best, std::uint32_t& at) const {
    if (empty()) return;
    if (narrow()) return wide_ ? NearestWide<Measure, true, float>(p, best, at) : NearestLoop<Measure, true, float>(p, best, at);
    if (wide_) return NearestWide<Measure, true, double>(p, best, at);
    NearestLoop<Measure, true, double>(p, best, at);
  }

  /// visit(k) for every indexed row whose distance from `p`, widened to
  /// double, is at most `radius`; in no particular order.
  template <MeasurePolicy Measure, class Visit>
  void Within(const double* p, double radius, const Visit& visit) const {
    if (empty()) return;
    if (narrow()) return wide_ ? WithinWide<Measure, float>(p, radius, visit) : WithinLoop<Measure, float>(p, radius, visit);
    if (wide_) return WithinWide<Measure, double>(p, radius, visit);
    WithinLoop<Measure, double>(p, radius, visit);
  }

  /// visit(k) for every indexed row x with |p[f] - x[f]| <= r[f] on every
  /// feature; in no particular order.
  template <class Visit>
  void InBox(const double* p, const double* r, const Visit& visit) const {
    if (empty()) return;
    // A point that is not finite makes the boxes' tests NaN: every row is
    // tested then.
    for (std::uint32_t f = 0; f < n_; ++f) {
      if (!std::isfinite(p[f])) return narrow() ? InBoxEvery<float>(p, r, visit) : InBoxEvery<double>(p, r, visit);
    }
    if (narrow()) return wide_ ? InBoxWide<float>(p, r, visit) : InBoxLoop<float>(p, r, visit);
    if (wide_) return InBoxWide<double>(p, r, visit);
    InBoxLoop<double>(p, r, visit);
  }

  /// No position: what the lowest-position queries give when no row passes.
  static constexpr std::uint32_t kNone = UINT32_MAX;
  /// Gives the row at position k the radius radius[k] under Measure, for
  /// LowestContaining: each node then keeps its lowest position and the
  /// largest radius its rows have.
  template <MeasurePolicy Measure>
  void AttachRadii(const std::vector<double>& radius) {
    rowRadius_.resize(ids_.size());
    for (std::size_t q = 0; q < ids_.size(); ++q) rowRadius_[q] = radius[ids_[q]];
    lowest_.resize(nodes_.size());
    nodeCut_.resize(nodes_.size());
    nodeReach_.resize(nodes_.size());
    // Children follow their parent in the nodes' order: from the last node
    // back, a node's children are done before it.
    std::vector<double> largest(nodes_.size());
    for (std::size_t node = nodes_.size(); node-- > 0;) {
      const Node& nd = nodes_[node];
      std::uint32_t low = kNone;
      // A radius no distance passes (negative, NaN) reaches nothing.
      double wide = -HUGE_VAL;
      if (nd.left != 0) {
        low = std::min(lowest_[nd.left], lowest_[nd.right]);
        wide = std::max(largest[nd.left], largest[nd.right]);
      } else {
        for (std::uint32_t q = nd.begin; q < nd.end; ++q) {
          low = std::min(low, ids_[q]);
          if (rowRadius_[q] > wide) wide = rowRadius_[q];
        }
      }
      lowest_[node] = low;
      largest[node] = wide;
      nodeReach_[node] = wide;
      nodeCut_[node] = Cut(Hopeless(LargestPassing<Measure>([&](float d) { return static_cast<double>(d) <= wide; })));
    }
  }
  /// The lowest position k whose row's distance from `p` under Measure,
  /// widened to double, is at most radius[k] (AttachRadii's); kNone when
  /// there is none.
  template <MeasurePolicy Measure>
  std::uint32_t LowestContaining(const double* p) const {
    auto passes = [&](std::uint32_t q, float d) { return static_cast<double>(d) <= rowRadius_[q]; };
    auto cut = [&](std::uint32_t node) { return nodeCut_[node]; };
    auto reach = [&](std::uint32_t node) { return nodeReach_[node]; };
    return Lowest<Measure>(p, cut, reach, passes);
  }
  /// The lowest position whose row's distance from `p` under Measure,
  /// widened to double, is at most `radius`; kNone when there is none. Needs
  /// AttachRadii (of any radii) for the nodes' lowest positions.
  template <MeasurePolicy Measure>
  std::uint32_t LowestWithin(const double* p, double radius) const {
    const float limit = LargestPassing<Measure>([&](float d) { return static_cast<double>(d) <= radius; });
    if (limit < 0) return kNone;
    const float uniform = Cut(Hopeless(limit));
    auto passes = [&](std::uint32_t, float d) { return static_cast<double>(d) <= radius; };
    auto cut = [&](std::uint32_t) { return uniform; };
    auto reach = [&](std::uint32_t) { return radius; };
    return Lowest<Measure>(p, cut, reach, passes);
  }

  /// Gives the row at position k the half-widths radii[k * inputs .. + inputs)
  /// for LowestInBox: each node then keeps its lowest position and a box
  /// holding every row's [x - r, x + r] (AttachRadii is not needed).
  void AttachBoxes(const std::vector<double>& radii);
  /// The lowest position k with |x[f] - p[f]| <= radii[k][f] for every
  /// feature f (AttachBoxes'), compared in double as written; kNone when
  /// there is none.
  std::uint32_t LowestInBox(const double* p) const;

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
  // many rows at once. When every coordinate is a single-precision value (as
  // every value read from a file is), they are held as floats instead
  // (narrow_, the same places) and widened on loading: the same doubles in
  // half the memory.
  static constexpr std::uint32_t kLanes = 32;

  // Nodes and boxes of a subtree built on its own, numbered from its root.
  struct Subtree {
    std::vector<Node> nodes;
    std::vector<float> boxes;
  };
  // The rows' values while the tree is built: rows (n_ values each, those
  // of rows[order[q]] at q, moved with `order`) and scratch space of the
  // same size; rows is nullptr when they are read from the table.
  struct Values {
    double* rows;
    double* scratch;
  };
  // The box of order[begin, end) into `box` (2 n_ values); whether the node
  // is split, at `mid`, order[begin, end) then cut there. Its scans on up to
  // `workers` threads.
  bool Split(std::uint32_t begin, std::uint32_t end, std::vector<std::uint32_t>& order, const InstanceTable& table,
             const std::vector<std::uint32_t>& rows, const Values& values, float* box, std::uint32_t& mid,
             unsigned workers) const;
  bool narrow() const { return !narrow_.empty(); }
  // Node `node`'s reach_ and, for an inner node, its children's boxes; for a
  // leaf, its rows' values (coords_ or narrow_, the one sized).
  void PrepareNode(std::uint32_t node, const InstanceTable& table, const std::vector<std::uint32_t>& rows,
                   const std::vector<std::uint32_t>& order, const double* copied);
  template <class T>
  const T* Coords() const {
    if constexpr (std::is_same_v<T, float>) {
      return narrow_.data();
    } else {
      return coords_.data();
    }
  }

  // A subtree built whole; `copied` as Values::rows.
  std::uint32_t Build(std::uint32_t begin, std::uint32_t end, std::vector<std::uint32_t>& order,
                      const InstanceTable& table, const std::vector<std::uint32_t>& rows, double* copied,
                      Subtree& into) const;

  // A node's box: n_ lower corners, then n_ upper ones, in single precision
  // rounded outwards (a box that holds the rows' box bounds them as well,
  // and takes half the memory).
  const float* Lo(std::uint32_t node) const { return boxes_.data() + std::size_t{node} * 2 * n_; }
  const float* Hi(std::uint32_t node) const { return Lo(node) + n_; }
  // An inner node's children's boxes side by side (left, then right), so a
  // visit reads one place, known as soon as the node is pushed: it is
  // fetched then, while other nodes are visited.
  const float* Children(std::uint32_t node) const {
    return childStore_.data() + childStart_ + std::size_t{node} * 4 * n_;
  }
  void Fetch(std::uint32_t node) const {
    __builtin_prefetch(&nodes_[node]);
    const char* at = reinterpret_cast<const char*>(Children(node));
    __builtin_prefetch(at);
    if (n_ > 8) __builtin_prefetch(at + 64);
    if (n_ > 16) __builtin_prefetch(at + 128);
  }

  using Lanes = double __attribute__((vector_size(32)));
  using FloatLanes = float __attribute__((vector_size(16)));
  using Octet = float __attribute__((vector_size(32)));
  // (Vectors go by reference: no 256-bit value crosses a call in the
  // portable code.)

  // The bounds and the screening of a leaf's rows work in single precision,
  // eight features or rows to a vector, on sums of the measure's terms
  // (before Finish). Error analysis, u = 2^-24 and n features: the query
  // point lies between the floats below[f] <= p[f] <= above[f] (equal when
  // p[f] is a float, adjacent otherwise, and no float lies strictly between
  // them), so max(x - above, below - x) is a lower bound of |p - x| for a
  // float x, max(l - above, below - h, 0) one of the gap to a box [l, h] and
  // max(above - l, h - below) an upper bound of the farthest gap. Every
  // rounded step (a difference, the at most two operations of a measure's
  // Term, one addition of non-negative terms, in any order) is within a
  // factor 1 + u of its exact value, so a screened sum S is within
  // (1 + u)^(n + 3) of the exact sum over those gaps, give or take
  // n * 2^-149 where terms underflow; the exact steps
  // in double are within (1 + 2^-53)^(n + 3) of theirs. ScreenScale() and
  // ScreenSlack() take far more than both factors (and the rounding of the
  // cuts' own arithmetic) together: when S > Cut(s), every row under the
  // box (every screened row) has an exact sum of at least s; when S <=
  // WholeCut(s) for a box's far bound, every row in it has an exact sum of
  // at most s. A difference that overflows only gets larger (infinite), and
  // cuts from sums of 2^126 and more prune nothing.
  struct Bracket {
    float below[kKdTreeMaxInputs];
    float above[kKdTreeMaxInputs];
    bool inRange = true;  // every p[f] within the floats' range
    bool exact = true;    // every p[f] a float
  };
  void BracketPoint(const double* p, Bracket& br) const {
    for (std::uint32_t f = 0; f < n_; ++f) {
      const float near = static_cast<float>(p[f]);
      const double back = near;
      br.below[f] = back > p[f] ? std::nextafter(near, -HUGE_VALF) : near;
      br.above[f] = back < p[f] ? std::nextafter(near, HUGE_VALF) : near;
      br.inRange = br.inRange && std::isfinite(br.below[f]) && std::isfinite(br.above[f]);
      br.exact = br.exact && back == p[f];
    }
  }
  double ScreenScale() const { return 1.0 - (n_ + 8.0) * 0x1p-22; }
  double ScreenSlack() const { return (n_ + 8.0) * 0x1p-148; }
  // Nodes and rows whose screened sum is above Cut(s) have exact sums of s
  // or more; s = infinity prunes nothing.
  float Cut(double s) const {
    const double v = s / ScreenScale() + ScreenSlack();
    if (!(v < 0x1p126)) return HUGE_VALF;
    const float f = static_cast<float>(v);
    return static_cast<double>(f) < v ? std::nextafter(f, HUGE_VALF) : f;
  }
  // Boxes whose far screened sum is at most WholeCut(s) hold only rows of
  // exact sums s or less.
  float WholeCut(double s) const {
    if (s == HUGE_VAL) return HUGE_VALF;
    const double v = s * ScreenScale() - ScreenSlack();
    const float f = static_cast<float>(v);
    return static_cast<double>(f) > v ? std::nextafter(f, -HUGE_VALF) : f;
  }

  // Whether node's far bound may be at most `whole`; only saves computing
  // bounds that can not pass.
  template <class Measure>
  [[gnu::always_inline]] bool Reachable(std::uint32_t node, float whole) const {
    float term = 0.0f;
    AddGap<Measure>(term, reach_[node]);
    return !(term > whole);
  }

  template <class Measure, class V>
  [[gnu::always_inline]] static void AddGap(V& part, const V& gap) {
    V term = gap;
    Measure::Term(term);
    Measure::Combine(part, term);
  }
  // The screened gap from the bracket [below, above] to the box [l, h].
  template <bool kFar, class V>
  [[gnu::always_inline]] static void Gap(const V& below, const V& above, const V& l, const V& h, V& gap) {
    if constexpr (kFar) {
      const V up = above - l;
      const V down = h - below;
      gap = up > down ? up : down;
    } else {
      const V up = l - above;
      const V down = below - h;
      const V wider = up > down ? up : down;
      const V zero{};
      gap = wider > zero ? wider : zero;
    }
  }
  // The screened sum of the gaps from p to node's box (kFar: to its farthest
  // point).
  template <class Measure, bool kFar>
  [[gnu::always_inline]] float Bound(std::uint32_t node, const Bracket& br) const {
    return BoxBound<Measure, kFar>(Lo(node), br);
  }
  // The same for the box at `lo` (n_ lower corners, then n_ upper ones).
  template <class Measure, bool kFar>
  [[gnu::always_inline]] float BoxBound(const float* lo, const Bracket& br) const {
    const float* hi = lo + n_;
    Octet part{};
    std::uint32_t f = 0;
    for (; f + 8 <= n_; f += 8) {
      Octet below;
      Octet above;
      Octet l;
      Octet h;
      std::memcpy(&below, br.below + f, sizeof below);
      std::memcpy(&above, br.above + f, sizeof above);
      std::memcpy(&l, lo + f, sizeof l);
      std::memcpy(&h, hi + f, sizeof h);
      Octet gap;
      Gap<kFar>(below, above, l, h, gap);
      AddGap<Measure>(part, gap);
    }
    float rest = 0.0f;
    for (; f < n_; ++f) {
      float gap;
      Gap<kFar>(br.below[f], br.above[f], lo[f], hi[f], gap);
      AddGap<Measure>(rest, gap);
    }
    if constexpr (Measure::kMaximum) {
      const float m0 = std::max(std::max(part[0], part[1]), std::max(part[2], part[3]));
      const float m1 = std::max(std::max(part[4], part[5]), std::max(part[6], part[7]));
      return std::max(std::max(m0, m1), rest);
    } else {
      return (((part[0] + part[4]) + (part[1] + part[5])) + ((part[2] + part[6]) + (part[3] + part[7]))) + rest;
    }
  }
  // Whether any of the rows [first, first + count) of leaf nd (held as
  // floats) may have a screened sum of at most `cut`; lanes past `count`
  // take part (they read the values that follow), which only lets more
  // through.
  template <class Measure>
  [[gnu::always_inline]] bool Screen(const Node& nd, std::uint32_t first, std::uint32_t count, const Bracket& br,
                                     float cut) const {
    const bool exact = br.exact;
    switch ((count + 7) / 8) {
      case 1: return exact ? ScreenGroups<Measure, true, 1>(nd, first, br, cut) : ScreenGroups<Measure, false, 1>(nd, first, br, cut);
      case 2: return exact ? ScreenGroups<Measure, true, 2>(nd, first, br, cut) : ScreenGroups<Measure, false, 2>(nd, first, br, cut);
      case 3: return exact ? ScreenGroups<Measure, true, 3>(nd, first, br, cut) : ScreenGroups<Measure, false, 3>(nd, first, br, cut);
      default: return exact ? ScreenGroups<Measure, true, 4>(nd, first, br, cut) : ScreenGroups<Measure, false, 4>(nd, first, br, cut);
    }
  }
  // Screen over kGroups groups of eight rows; kExact when p is a float
  // (below == above), where the gap is |x - p| itself.
  template <class Measure, bool kExact, std::uint32_t kGroups>
  [[gnu::always_inline]] bool ScreenGroups(const Node& nd, std::uint32_t first, const Bracket& br, float cut) const {
    using Bits = std::uint32_t __attribute__((vector_size(32)));
    const std::uint32_t size = nd.end - nd.begin;
    const float* x = narrow_.data() + std::size_t{nd.begin} * n_ + first;
    Octet acc[kGroups] = {};
    for (std::uint32_t f = 0; f < n_; ++f) {
      const float* column = x + std::size_t{f} * size;
      const Octet below = Octet{} + br.below[f];
      const Octet above = Octet{} + br.above[f];
      for (std::uint32_t q = 0; q < kGroups; ++q) {
        Octet xf;
        std::memcpy(&xf, column + q * 8, sizeof xf);
        Octet gap;
        if constexpr (kExact) {
          gap = __builtin_bit_cast(Octet, __builtin_bit_cast(Bits, xf - below) & (~Bits{} >> 1));
        } else {
          const Octet up = xf - above;
          const Octet down = below - xf;
          gap = up > down ? up : down;
        }
        AddGap<Measure>(acc[q], gap);
      }
    }
    Octet least = acc[0];
    for (std::uint32_t q = 1; q < kGroups; ++q) least = acc[q] < least ? acc[q] : least;
    const float m0 = std::min(std::min(least[0], least[1]), std::min(least[2], least[3]));
    const float m1 = std::min(std::min(least[4], least[5]), std::min(least[6], least[7]));
    return !(std::min(m0, m1) > cut);
  }

  // Measure::Accumulate on four rows at once: the same operations lane by
  // lane (fabs clears the sign bit), so the same bits.
  template <class Measure>
  [[gnu::always_inline]] static void Step(Lanes& acc, const Lanes& p, const Lanes& x) {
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
  [[gnu::always_inline]] float LeafSums(const Node& nd, std::uint32_t first, std::uint32_t count, const double* p, float* sums) const {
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
        Step<Measure>(acc[q], pf, __builtin_convertvector(loaded, Lanes));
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
  const float* Quad(std::uint32_t node, std::uint32_t first) const {
    return quads_.data() + (std::size_t{blockStart_[node]} * kLanes + first) * n_;
  }
  // LeafSums of the four rows from `first` (a multiple of 4) of leaf `node`
  // of a tree of floats, read from quads_: the same steps, from one place in
  // memory instead of one per feature.
  template <class Measure>
  [[gnu::always_inline]] void QuadSums(std::uint32_t node, std::uint32_t first, const double* p, float* sums) const {
    const float* x = Quad(node, first);
    Lanes acc = Lanes{} + Measure::Start();
    for (std::uint32_t f = 0; f < n_; ++f) {
      FloatLanes loaded;
      std::memcpy(&loaded, x + std::size_t{f} * 4, sizeof loaded);
      Step<Measure>(acc, Lanes{} + p[f], __builtin_convertvector(loaded, Lanes));
    }
    const FloatLanes rounded = __builtin_convertvector(acc, FloatLanes);
    std::memcpy(sums, &rounded, sizeof rounded);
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
  // The smallest sum a row must stay below to pass, given the largest
  // passing one.
  static double Hopeless(float largestPassing) {
    if (largestPassing < 0) return 0.0;
    return std::nextafter(largestPassing, HUGE_VALF);
  }
  // The same for a nearest search: sums whose distance is not below `best`.
  template <class Measure>
  static double HopelessFor(float best) {
    if constexpr (Measure::kFinishKeepsSum) {
      return best;
    } else {
      return Hopeless(LargestPassing<Measure>([&](float d) { return d < best; }));
    }
  }

  // Feature f of the row at tree position q, in leaf nd.
  double ValueAt(const Node& nd, std::uint32_t q, std::uint32_t f) const {
    const std::size_t at = std::size_t{nd.begin} * n_ + std::size_t{f} * (nd.end - nd.begin) + (q - nd.begin);
    return narrow() ? static_cast<double>(narrow_[at]) : coords_[at];
  }
  template <class T>
  [[gnu::always_inline]] double LeafValue(const Node& nd, std::uint32_t q, std::uint32_t f) const {
    return Coords<T>()[std::size_t{nd.begin} * n_ + std::size_t{f} * (nd.end - nd.begin) + q];
  }

  // Nodes still to visit: a descent holds at most one sibling per level and
  // a tree of 2^32 rows has fewer than 64 levels.
  struct Pending {
    std::uint32_t node;
    float bound;
  };

  template <class Measure, bool kWhere, class T, bool kCoded = false>
  [[gnu::always_inline]] inline void NearestLoop(const double* p, float& best, std::uint32_t& where) const {
    Bracket br;
    BracketPoint(p, br);
    // Outside the floats' range the screened sums may be NaN: nothing is
    // pruned then.
    float cut = br.inRange ? Cut(HopelessFor<Measure>(best)) : HUGE_VALF;
    Pending stack[64];
    int top = 0;
    stack[top++] = Pending{0, Bound<Measure, false>(0, br)};
    while (top != 0) {
      const Pending at = stack[--top];
      if (at.bound > cut) continue;
      const Node& nd = nodes_[at.node];
      if (nd.left == 0) {
        float d[kLanes];
        if constexpr (kCoded) {
          if (codeStep_[at.node] > 0) {
            CodedNearestLeaf<Measure, kWhere, T>(at.node, p, br, best, where, cut);
            continue;
          }
        }
        for (std::uint32_t first = 0; first < nd.end - nd.begin; first += kLanes) {
          const std::uint32_t count = std::min(kLanes, nd.end - nd.begin - first);
          if constexpr (std::is_same_v<T, float>) {
            if (!Screen<Measure>(nd, first, count, br, cut)) continue;
          }
          // Finish is monotonic: no row beats `best` when the least sum does not.
          if (!(Measure::Finish(LeafSums<Measure, T>(nd, first, count, p, d)) < best)) continue;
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
          if (br.inRange) cut = Cut(HopelessFor<Measure>(best));
        }
        continue;
      }
      const float* boxes = Children(at.node);
      const float bl = BoxBound<Measure, false>(boxes, br);
      const float bh = BoxBound<Measure, false>(boxes + 2 * n_, br);
      // Only a strictly smaller distance can lower `best`; the nearer child
      // is visited first: pushed last.
      if (bl <= bh) {
        if (!(bh > cut)) stack[top++] = Pending{nd.right, bh};
        if (!(bl > cut)) stack[top++] = Pending{nd.left, bl};
      } else {
        if (!(bl > cut)) stack[top++] = Pending{nd.left, bl};
        if (!(bh > cut)) stack[top++] = Pending{nd.right, bh};
      }
      // The nearer child is next; the other waits longer.
      if (top > 1) Fetch(stack[top - 2].node);
    }
  }

  template <class Measure, class T, class Visit, bool kCoded = false>
  [[gnu::always_inline]] inline void WithinLoop(const double* p, double radius, const Visit& visit) const {
    // A row is within when its rounded sum is at most `limit`.
    const float limit = LargestPassing<Measure>([&](float d) { return static_cast<double>(d) <= radius; });
    if (limit < 0) return;
    Bracket br;
    BracketPoint(p, br);
    const float cut = br.inRange ? Cut(Hopeless(limit)) : HUGE_VALF;
    const float whole = br.inRange ? WholeCut(limit) : -HUGE_VALF;
    if (Bound<Measure, false>(0, br) > cut) return;
    // Nodes whose bound passed.
    WaitingGroups waiting;
    std::uint32_t stack[64];
    int top = 0;
    stack[top++] = 0;
    while (top != 0) {
      const std::uint32_t node = stack[--top];
      const Node& nd = nodes_[node];
      if (nd.left != 0) {
        const float* boxes = Children(node);
        const bool left = !(BoxBound<Measure, false>(boxes, br) > cut);
        const bool right = !(BoxBound<Measure, false>(boxes + 2 * n_, br) > cut);
        if (right) {
          Fetch(nd.right);
          stack[top++] = nd.right;
        }
        if (left) {
          Fetch(nd.left);
          stack[top++] = nd.left;
        }
        continue;
      }
      if (Reachable<Measure>(node, whole) && Bound<Measure, true>(node, br) <= whole) {
        if constexpr (kCoded && std::is_same_v<T, float>) FlushWithin<Measure>(p, limit, waiting, visit);
        for (std::uint32_t k = nd.begin; k < nd.end; ++k) visit(ids_[k]);
        continue;
      }
      float sums[kLanes];
      if constexpr (kCoded) {
        if (codeStep_[node] > 0) {
          if constexpr (std::is_same_v<T, float>) {
            CodedWithinWaiting<Measure>(node, p, limit, waiting, visit);
          } else {
            CodedWithinLeaf<Measure, T>(node, p, limit, visit);
          }
          continue;
        }
        // (Leaves not coded are measured at once: the rows waiting go first.)
        if constexpr (std::is_same_v<T, float>) FlushWithin<Measure>(p, limit, waiting, visit);
      }
      for (std::uint32_t first = 0; first < nd.end - nd.begin; first += kLanes) {
        const std::uint32_t count = std::min(kLanes, nd.end - nd.begin - first);
        if constexpr (std::is_same_v<T, float>) {
          if (!Screen<Measure>(nd, first, count, br, cut)) continue;
        }
        if (!(LeafSums<Measure, T>(nd, first, count, p, sums) <= limit)) continue;
        for (std::uint32_t k = 0; k < count; ++k) {
          if (sums[k] <= limit) visit(ids_[nd.begin + first + k]);
        }
      }
    }
    if constexpr (kCoded && std::is_same_v<T, float>) FlushWithin<Measure>(p, limit, waiting, visit);
  }

  // Whether row k of leaf nd has |p[f] - x[f]| <= r[f] on every feature,
  // compared in double as written.
  template <class T>
  [[gnu::always_inline]] bool RowInBox(const Node& nd, std::uint32_t k, const double* p, const double* r) const {
    for (std::uint32_t f = 0; f < n_; ++f) {
      if (!(std::fabs(p[f] - LeafValue<T>(nd, k, f)) <= r[f])) return false;
    }
    return true;
  }
  template <class T, class Visit>
  void InBoxEvery(const double* p, const double* r, const Visit& visit) const {
    for (const Node& nd : nodes_) {
      if (nd.left != 0) continue;
      for (std::uint32_t k = 0; k < nd.end - nd.begin; ++k) {
        if (RowInBox<T>(nd, k, p, r)) visit(ids_[nd.begin + k]);
      }
    }
  }
  // Differences are compared feature by feature, exactly: a difference to the
  // box's nearest (farthest) point is no larger (smaller) than to any point
  // inside, rounding being monotonic.
  template <class T, class Visit, bool kCoded = false>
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
      if constexpr (kCoded) {
        if (codeStep_[node] > 0) {
          CodedInBoxLeaf<T>(node, p, r, visit);
          continue;
        }
      }
      for (std::uint32_t k = 0; k < nd.end - nd.begin; ++k) {
        if (RowInBox<T>(nd, k, p, r)) visit(ids_[nd.begin + k]);
      }
    }
  }

  // City-block's coded screen, in the vector unit's code. Each leaf also
  // holds its rows as bytes: feature f of a row as the whole number of steps
  // (codeStep_, a 255th of the box's widest side) nearest to its distance
  // from the box's lower corner, eight features to 64 bits, so that one
  // instruction sums the byte differences of four rows. Each code is within
  // half a step of its value (give or take 1e-12 steps of rounding), so with
  // c the point p moved into the box, a row's exact distance is at least
  // |p - c| summed over the features plus step * (the sum of the byte
  // differences to c's codes - one per feature). A row whose byte sum passes
  // CodeSumLimit is measured exactly; the limit keeps margins of a millionth
  // of the bound and of a billionth of the gap, far above the rounding of
  // the exact steps (a few units of 2^-53, then one of 2^-24) and of this
  // arithmetic.
  template <class Measure>
  static constexpr bool kCodedScreen = Measure::kByteScreen;
  static constexpr std::uint32_t kCodeRows = 4;  // rows a screen step sums
  static constexpr std::uint32_t kMaxChunks = (kKdTreeMaxInputs + 7) / 8;
  std::uint32_t Chunks() const { return (n_ + 7) / 8; }
  // The codes of p moved into leaf `node`'s box, eight features to a chunk
  // (the features past n_ code 0, as the rows' do); returns the gap from p
  // to the box, summed in double.
  [[gnu::always_inline, gnu::target("avx2")]] inline double CodeQuery(std::uint32_t node, const double* p,
                                                                      std::uint64_t* codes) const {
    const float* lo = Lo(node);
    const float* hi = Hi(node);
    const __m256d inverse = _mm256_set1_pd(1.0 / codeStep_[node]);
    const __m256d half = _mm256_set1_pd(0.5);
    const __m256d zero = _mm256_setzero_pd();
    __m256d gap = zero;
    const std::uint32_t chunks = Chunks();
    for (std::uint32_t c = 0; c < chunks; ++c) {
      __m128i quads[2];
      for (std::uint32_t h = 0; h < 2; ++h) {
        const std::uint32_t f = c * 8 + h * 4;
        // Lanes past n_ load 0 on every side: code 0, gap 0.
        const __m128i lanes = _mm_cmpgt_epi32(_mm_set1_epi32(static_cast<int>(n_ - std::min(n_, f))),
                                              _mm_setr_epi32(0, 1, 2, 3));
        const __m256d x = _mm256_maskload_pd(p + std::min(n_, f), _mm256_cvtepi32_epi64(lanes));
        const __m256d l = _mm256_cvtps_pd(_mm_maskload_ps(lo + std::min(n_, f), lanes));
        const __m256d u = _mm256_cvtps_pd(_mm_maskload_ps(hi + std::min(n_, f), lanes));
        const __m256d inside = _mm256_min_pd(_mm256_max_pd(x, l), u);
        gap = _mm256_add_pd(gap, _mm256_add_pd(_mm256_max_pd(_mm256_sub_pd(l, x), zero),
                                               _mm256_max_pd(_mm256_sub_pd(x, u), zero)));
        const __m256d code = _mm256_add_pd(_mm256_mul_pd(_mm256_sub_pd(inside, l), inverse), half);
        // At most 255 steps and a rounding over: the packs saturate at 255.
        quads[h] = _mm256_cvttpd_epi32(_mm256_min_pd(code, _mm256_set1_pd(255.0)));
      }
      const __m128i words = _mm_packus_epi32(quads[0], quads[1]);
      codes[c] = static_cast<std::uint64_t>(_mm_cvtsi128_si64(_mm_packus_epi16(words, words)));
    }
    const __m128d pair = _mm_add_pd(_mm256_castpd256_pd128(gap), _mm256_extractf128_pd(gap, 1));
    return _mm_cvtsd_f64(_mm_add_sd(pair, _mm_unpackhi_pd(pair, pair)));
  }
  // The largest byte sum with which a row of leaf `node` may still have a
  // rounded sum of `bound` or less (a nearest search: below it); -1 when no
  // row can, INT64_MAX when the codes can not tell.
  std::int64_t CodeSumLimit(std::uint32_t node, double gap, double bound) const {
    if (!(bound < HUGE_VAL)) return INT64_MAX;
    const double room = (bound * (1.0 + 1e-6) + 1e-40) - gap * (1.0 - 1e-9);
    if (!(room >= 0.0)) return -1;
    const double most = room / codeStep_[node] * (1.0 + 1e-9) + n_ * (1.0 + 1e-9) + 1.0;
    if (!(most < 0x1p62)) return INT64_MAX;
    return static_cast<std::int64_t>(most);
  }
  // Which groups of kCodeRows rows among the rows [first, first + kLanes) of
  // leaf nd may have a byte sum of at most `most`: bit g for the rows from
  // first + g * kCodeRows. The lanes past the leaf's end read the codes that
  // follow, which only lets more through.
  [[gnu::always_inline, gnu::target("avx2")]] inline std::uint32_t CodesMayPass(const Node& nd, std::uint32_t first,
                                                                                const std::uint64_t* codes,
                                                                                std::int64_t most) const {
    constexpr std::uint32_t kGroups = kLanes / kCodeRows;
    const std::uint32_t size = nd.end - nd.begin;
    const std::uint32_t chunks = Chunks();
    const std::uint8_t* at = codes_.data() + (std::size_t{nd.begin} * chunks + first) * 8;
    __m256i sum[kGroups];
    for (std::uint32_t g = 0; g < kGroups; ++g) sum[g] = _mm256_setzero_si256();
    for (std::uint32_t c = 0; c < chunks; ++c) {
      const __m256i code = _mm256_set1_epi64x(static_cast<long long>(codes[c]));
      const std::uint8_t* chunk = at + std::size_t{c} * size * 8;
      for (std::uint32_t g = 0; g < kGroups; ++g) {
        const __m256i rows = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(chunk + g * kCodeRows * 8));
        sum[g] = _mm256_add_epi64(sum[g], _mm256_sad_epu8(rows, code));
      }
    }
    const __m256i limit = _mm256_set1_epi64x(most);
    __m256i over[kGroups];
    __m256i all = _mm256_set1_epi64x(-1);
    for (std::uint32_t g = 0; g < kGroups; ++g) {
      over[g] = _mm256_cmpgt_epi64(sum[g], limit);
      all = _mm256_and_si256(all, over[g]);
    }
    if (_mm256_movemask_pd(_mm256_castsi256_pd(all)) == 0xF) return 0;
    std::uint32_t pass = 0;
    for (std::uint32_t g = 0; g < kGroups; ++g) {
      pass |= std::uint32_t{_mm256_movemask_pd(_mm256_castsi256_pd(over[g])) != 0xF} << g;
    }
    return pass;
  }
  // Measures with the exact steps the groups of kCodeRows rows of leaf
  // `node` that the coded screen lets through for distances of `bound` or
  // less: take(first, count, sums) gets the sums of the rows [first, first +
  // count) and returns the bound for the rows after them (a nearest search
  // lowers it).
  template <class Measure, class T, class Take>
  [[gnu::always_inline, gnu::target("avx2")]] inline void CodedRows(std::uint32_t node, const double* p, double bound,
                                                                     const Take& take) const {
    const Node& nd = nodes_[node];
    const std::uint32_t size = nd.end - nd.begin;
    float sums[kLanes];
    CodedGroups<Measure>(node, p, bound, [&](std::uint32_t first) {
      const std::uint32_t count = std::min(kCodeRows, size - first);
      if constexpr (std::is_same_v<T, float>) {
        QuadSums<Measure>(node, first, p, sums);
      } else {
        LeafSums<Measure, T>(nd, first, count, p, sums);
      }
      return take(first, count, sums);
    });
  }
  // The screen of CodedRows: group(first) gets each group of kCodeRows rows
  // from `first` (a multiple of kCodeRows) that may hold a row at a
  // distance of `bound` or less, and returns the bound for the rows after.
  template <class Measure, class Group>
  [[gnu::always_inline, gnu::target("avx2")]] inline void CodedGroups(std::uint32_t node, const double* p,
                                                                       double bound, const Group& group) const {
    const Node& nd = nodes_[node];
    std::uint64_t codes[kMaxChunks];
    const double gap = CodeQuery(node, p, codes);
    std::int64_t most = CodeSumLimit(node, gap, bound);
    const std::int64_t point = CodeSum(codes);
    // Only the rows whose byte sums lie within `most` of the point's can
    // have a byte-difference sum of `most` or less; they stand together.
    std::uint32_t from = 0;
    std::uint32_t to = 0;
    SumBlocks(node, point, most, from, to);
    for (std::uint32_t block = from; block < to && most >= 0;) {
      std::uint32_t next = block + kLanes;
      for (std::uint32_t pass = CodesMayPass(nd, block, codes, most); pass != 0 && most >= 0; pass &= pass - 1) {
        const std::uint32_t first = block + static_cast<std::uint32_t>(std::countr_zero(pass)) * kCodeRows;
        if (first >= to) break;
        const double lowered = group(first);
        if (lowered != bound) {
          most = CodeSumLimit(node, gap, bound = lowered);
          SumBlocks(node, point, most, from, to);
          next = std::max(next, from);
        }
      }
      block = next;
    }
  }
  // The sum of the bytes of a point's codes.
  std::int64_t CodeSum(const std::uint64_t* codes) const {
    std::int64_t sum = 0;
    for (std::uint32_t c = 0; c < Chunks(); ++c) {
      for (std::uint32_t b = 0; b < 8; ++b) sum += (codes[c] >> (8 * b)) & 0xFF;
    }
    return sum;
  }
  // The rows [from, to) of leaf `node`, in whole blocks of kLanes, that
  // hold every row whose byte sum lies within `most` of `point` (none when
  // most is below 0).
  [[gnu::always_inline]] inline void SumBlocks(std::uint32_t node, std::int64_t point, std::int64_t most,
                                               std::uint32_t& from, std::uint32_t& to) const {
    const Node& nd = nodes_[node];
    const std::uint32_t blocks = (nd.end - nd.begin + kLanes - 1) / kLanes;
    const std::uint32_t* first = blockSums_.data() + std::size_t{blockStart_[node]} * 2;
    std::uint32_t below = 0;
    std::uint32_t within = 0;
    if (most >= 0) {
      // Sums are below 2^31 (at most 255 per feature): the bounds held in 32
      // bits compare as they are, and the loop runs on vectors.
      constexpr std::int64_t kTop = std::numeric_limits<std::int32_t>::max();
      const auto low = static_cast<std::int32_t>(std::clamp<std::int64_t>(point - most, 0, kTop));
      const auto high = static_cast<std::int32_t>(std::min(point + std::min(most, kTop), kTop));
      for (std::uint32_t b = 0; b < blocks; ++b) {
        below += static_cast<std::int32_t>(first[2 * b + 1]) < low;
        within += static_cast<std::int32_t>(first[2 * b]) <= high;
      }
    }
    from = below * kLanes;
    to = std::min(within * kLanes, nd.end - nd.begin);
  }
  // The leaves of NearestLoop, WithinLoop and LowestLoop through CodedRows.
  template <class Measure, bool kWhere, class T>
  [[gnu::target("avx2")]] void CodedNearestLeaf(std::uint32_t node, const double* p, const Bracket& br, float& best,
                                                std::uint32_t& where, float& cut) const {
    const std::uint32_t begin = nodes_[node].begin;
    CodedRows<Measure, T>(node, p, best, [&](std::uint32_t first, std::uint32_t count, const float* sums) {
      for (std::uint32_t k = 0; k < count; ++k) {
        const float d = Measure::Finish(sums[k]);
        if (d < best) {
          best = d;
          if constexpr (kWhere) where = ids_[begin + first + k];
          if (br.inRange) cut = Cut(HopelessFor<Measure>(best));
        }
      }
      return static_cast<double>(best);
    });
  }
  // Groups the screen let through, measured together: their rows were
  // fetched from memory meanwhile.
  struct WaitingGroups {
    static constexpr std::uint32_t kMost = 32;
    std::uint32_t node[kMost];
    std::uint32_t first[kMost];
    std::uint32_t count = 0;
  };
  // Within's leaf for a tree of floats: the groups that pass the screen wait
  // in `waiting`, each fetched at once, and are measured in the order they
  // came (FlushWithin), so that rows are visited as CodedWithinLeaf visits
  // them.
  template <class Measure, class Visit>
  [[gnu::target("avx2")]] void CodedWithinWaiting(std::uint32_t node, const double* p, float limit,
                                                  WaitingGroups& waiting, const Visit& visit) const {
    CodedGroups<Measure>(node, p, limit, [&](std::uint32_t first) {
      const char* rows = reinterpret_cast<const char*>(Quad(node, first));
      for (std::size_t at = 0; at < std::size_t{n_} * 4 * sizeof(float); at += 64) _mm_prefetch(rows + at, _MM_HINT_T0);
      _mm_prefetch(reinterpret_cast<const char*>(ids_.data() + nodes_[node].begin + first), _MM_HINT_T0);
      waiting.node[waiting.count] = node;
      waiting.first[waiting.count] = first;
      if (++waiting.count == WaitingGroups::kMost) FlushWithin<Measure>(p, limit, waiting, visit);
      return static_cast<double>(limit);
    });
  }
  template <class Measure, class Visit>
  [[gnu::always_inline]] void FlushWithin(const double* p, float limit, WaitingGroups& waiting,
                                          const Visit& visit) const {
    float sums[kCodeRows];
    for (std::uint32_t w = 0; w < waiting.count; ++w) {
      const Node& nd = nodes_[waiting.node[w]];
      const std::uint32_t first = waiting.first[w];
      QuadSums<Measure>(waiting.node[w], first, p, sums);
      const std::uint32_t count = std::min(kCodeRows, nd.end - nd.begin - first);
      for (std::uint32_t k = 0; k < count; ++k) {
        if (sums[k] <= limit) visit(ids_[nd.begin + first + k]);
      }
    }
    waiting.count = 0;
  }
  template <class Measure, class T, class Visit>
  [[gnu::target("avx2")]] void CodedWithinLeaf(std::uint32_t node, const double* p, float limit,
                                               const Visit& visit) const {
    const std::uint32_t begin = nodes_[node].begin;
    CodedRows<Measure, T>(node, p, limit, [&](std::uint32_t first, std::uint32_t count, const float* sums) {
      for (std::uint32_t k = 0; k < count; ++k) {
        if (sums[k] <= limit) visit(ids_[begin + first + k]);
      }
      return static_cast<double>(limit);
    });
  }
  // The lowest position below `best` among the rows of leaf `node` that
  // pass, no row reaching beyond `reach`.
  template <class Measure, class T, class Passes>
  [[gnu::target("avx2")]] void CodedLowestLeaf(std::uint32_t node, const double* p, double reach, const Passes& passes,
                                               std::uint32_t& best) const {
    const std::uint32_t begin = nodes_[node].begin;
    CodedRows<Measure, T>(node, p, reach, [&](std::uint32_t first, std::uint32_t count, const float* sums) {
      for (std::uint32_t k = 0; k < count; ++k) {
        const std::uint32_t q = begin + first + k;
        if (ids_[q] < best && passes(q, Measure::Finish(sums[k]))) best = ids_[q];
      }
      return reach;
    });
  }
  // For a box query: a row may have |x[f] - p[f]| <= r[f] only when
  // its code on f is within limits[f] of p's. Returns whether any row may
  // (every r[f] is at least 0, or -0).
  bool BoxCodeLimits(std::uint32_t node, const double* p, const double* r, std::uint64_t* limits) const {
    const float* lo = Lo(node);
    const float* hi = Hi(node);
    const double step = codeStep_[node];
    for (std::uint32_t c = 0; c < Chunks(); ++c) {
      std::uint64_t chunk = 0;
      for (std::uint32_t f = c * 8; f < std::min(n_, c * 8 + 8); ++f) {
        if (!(r[f] >= 0.0)) return false;
        const double l = lo[f];
        const double h = hi[f];
        const double gap = p[f] < l ? l - p[f] : (p[f] > h ? p[f] - h : 0.0);
        const double room = (r[f] * (1.0 + 1e-9) + 1e-300) - gap * (1.0 - 1e-9);
        if (!(room >= 0.0)) return false;
        const double most = room / step * (1.0 + 1e-9) + (1.0 + 1e-9);
        chunk |= static_cast<std::uint64_t>(most < 255.0 ? most : 255.0) << (8 * (f - c * 8));
      }
      limits[c] = chunk;
    }
    return true;
  }
  // Bit k: row first + k of leaf nd (k < 4) may pass the box query whose
  // codes are `codes` and whose limits are `limits`.
  [[gnu::always_inline, gnu::target("avx2")]] inline std::uint32_t BoxCodesMayPass(const Node& nd, std::uint32_t first,
                                                                                   const std::uint64_t* codes,
                                                                                   const std::uint64_t* limits) const {
    const std::uint32_t size = nd.end - nd.begin;
    const std::uint32_t chunks = Chunks();
    const std::uint8_t* at = codes_.data() + (std::size_t{nd.begin} * chunks + first) * 8;
    __m256i over = _mm256_setzero_si256();
    for (std::uint32_t c = 0; c < chunks; ++c) {
      const __m256i rows = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + std::size_t{c} * size * 8));
      const __m256i code = _mm256_set1_epi64x(static_cast<long long>(codes[c]));
      const __m256i apart = _mm256_or_si256(_mm256_subs_epu8(rows, code), _mm256_subs_epu8(code, rows));
      over = _mm256_or_si256(over, _mm256_subs_epu8(apart, _mm256_set1_epi64x(static_cast<long long>(limits[c]))));
    }
    const __m256i none = _mm256_cmpeq_epi64(over, _mm256_setzero_si256());
    return static_cast<std::uint32_t>(_mm256_movemask_pd(_mm256_castsi256_pd(none)));
  }
  template <class T, class Visit>
  [[gnu::target("avx2")]] void CodedInBoxLeaf(std::uint32_t node, const double* p, const double* r,
                                              const Visit& visit) const {
    const Node& nd = nodes_[node];
    std::uint64_t limits[kMaxChunks];
    if (!BoxCodeLimits(node, p, r, limits)) return;
    std::uint64_t codes[kMaxChunks];
    CodeQuery(node, p, codes);
    // A row within every feature's limit has a byte sum within the limits'
    // sum of the point's.
    std::uint32_t from = 0;
    std::uint32_t to = 0;
    SumBlocks(node, CodeSum(codes), CodeSum(limits), from, to);
    for (std::uint32_t first = from; first < to; first += kCodeRows) {
      for (std::uint32_t pass = BoxCodesMayPass(nd, first, codes, limits); pass != 0; pass &= pass - 1) {
        const std::uint32_t k = first + static_cast<std::uint32_t>(std::countr_zero(pass));
        if (k >= to) break;
        if (RowInBox<T>(nd, k, p, r)) visit(ids_[nd.begin + k]);
      }
    }
  }
  // Leaf `node`'s codes and step (0: not coded, the box's widest side being
  // 0 or not finite), from its rows' values; PrepareNode's.
  void CodeLeaf(std::uint32_t node);
  // Puts leaf `node`'s rows in ascending order of their byte sums (ties in
  // the order they stood), their values, codes and ids with them, and keeps
  // each block's lowest and highest sum in blockSums_.
  void SortLeafByCodeSum(std::uint32_t node);
  // Copies coded leaf `node` of a tree of floats into quads_, in its order.
  void QuadLeaf(std::uint32_t node);

  // The loops compiled for the 256-bit vector unit. No fused multiply-add
  // is enabled, so every operation rounds as in the portable code.
  template <class Measure, class Cuts, class Reach, class Passes>
  std::uint32_t Lowest(const double* p, const Cuts& cut, const Reach& reach, const Passes& passes) const {
    if (empty()) return kNone;
    if (narrow()) {
      return wide_ ? LowestWide<Measure, float>(p, cut, reach, passes) : LowestLoop<Measure, float>(p, cut, reach, passes);
    }
    if (wide_) return LowestWide<Measure, double>(p, cut, reach, passes);
    return LowestLoop<Measure, double>(p, cut, reach, passes);
  }
  // The lowest position of a row for which passes(tree position, distance)
  // holds, where a node whose bound is above cut(node) holds none and no
  // row of a node passes at a distance beyond reach(node); nodes
  // are visited lowest position first and skipped once they hold none lower
  // than the best found. (LowestInBox walks the same way, written out: the
  // walk taken into a helper with lambdas ran this loop at half the speed,
  // as code called from the vector unit's functions loses their target.)
  template <class Measure, class T, class Cuts, class Reach, class Passes, bool kCoded = false>
  [[gnu::always_inline]] inline std::uint32_t LowestLoop(const double* p, const Cuts& cut, const Reach& reach,
                                                         const Passes& passes) const {
    Bracket br;
    BracketPoint(p, br);
    std::uint32_t best = kNone;
    std::uint32_t stack[64];
    int top = 0;
    stack[top++] = 0;
    while (top != 0) {
      const std::uint32_t node = stack[--top];
      if (lowest_[node] >= best) continue;
      // Outside the floats' range the screened sums may be NaN: nothing is
      // pruned then.
      const float nodeCut = br.inRange ? cut(node) : HUGE_VALF;
      if (Bound<Measure, false>(node, br) > nodeCut) continue;
      const Node& nd = nodes_[node];
      if (nd.left != 0) {
        const bool leftFirst = lowest_[nd.left] <= lowest_[nd.right];
        stack[top++] = leftFirst ? nd.right : nd.left;
        stack[top++] = leftFirst ? nd.left : nd.right;
        continue;
      }
      if constexpr (kCoded) {
        if (codeStep_[node] > 0) {
          CodedLowestLeaf<Measure, T>(node, p, reach(node), passes, best);
          continue;
        }
      }
      float sums[kLanes];
      for (std::uint32_t first = 0; first < nd.end - nd.begin; first += kLanes) {
        const std::uint32_t count = std::min(kLanes, nd.end - nd.begin - first);
        if constexpr (std::is_same_v<T, float>) {
          if (!Screen<Measure>(nd, first, count, br, nodeCut)) continue;
        }
        LeafSums<Measure, T>(nd, first, count, p, sums);
        for (std::uint32_t k = 0; k < count; ++k) {
          const std::uint32_t q = nd.begin + first + k;
          if (ids_[q] < best && passes(q, Measure::Finish(sums[k]))) best = ids_[q];
        }
      }
    }
    return best;
  }
  template <class Measure, class T, class Cuts, class Reach, class Passes>
  [[gnu::target("avx2")]] std::uint32_t LowestWide(const double* p, const Cuts& cut, const Reach& reach,
                                                   const Passes& passes) const {
    return LowestLoop<Measure, T, Cuts, Reach, Passes, kCodedScreen<Measure>>(p, cut, reach, passes);
  }

  template <class Measure, bool kWhere, class T>
  [[gnu::target("avx2")]] void NearestWide(const double* p, float& best, std::uint32_t& where) const {
    NearestLoop<Measure, kWhere, T, kCodedScreen<Measure>>(p, best, where);
  }
  template <class Measure, class T, class Visit>
  [[gnu::target("avx2")]] void WithinWide(const double* p, double radius, const Visit& visit) const {
    WithinLoop<Measure, T, Visit, kCodedScreen<Measure>>(p, radius, visit);
  }
  template <class T, class Visit>
  [[gnu::target("avx2")]] void InBoxWide(const double* p, const double* r, const Visit& visit) const {
    // Box queries screen by bytes wherever city-block distances do.
    InBoxLoop<T, Visit, kCodedScreen<measure::CityBlock>>(p, r, visit);
  }

  std::uint32_t n_ = 0;
  std::uint32_t leafRows_ = kKdTreeLeafRows;
  bool wide_ = false;
  std::vector<Node> nodes_;
  std::vector<float> boxes_;
  std::vector<double, UninitializedAllocator<double>> coords_;  // leaf by leaf, column by column
  std::vector<float, UninitializedAllocator<float>> narrow_;    // the same, when every value is a float
  // Per node, a little less than half its box's largest width: its far
  // bound from any point is at least the measure's term for that gap.
  std::vector<float> reach_;
  std::vector<float> childStore_;  // Children()'s, from childStart_ on
  std::size_t childStart_ = 0;
  std::vector<std::uint32_t> ids_;  // position in the rows given, in tree order
  // AttachRadii's: per row in tree order its radius; per node its lowest
  // position and the cut of its largest radius.
  std::vector<double> rowRadius_;
  std::vector<std::uint32_t> lowest_;
  std::vector<float> nodeCut_;
  std::vector<double> nodeReach_;  // the largest radius
  // AttachBoxes': per row in tree order its n_ half-widths; per node the
  // box (n_ lower corners, then n_ upper) that holds its rows' boxes.
  std::vector<double> rowRadii_;
  std::vector<float> reachBoxes_;
  // The coded screen's: per leaf, chunk c of its q-th row at
  // codes_[((begin * Chunks() + c * size + q) * 8 ..+8)], padded at the end
  // for whole loads; per node, its leaf's step (0 for inner nodes).
  std::vector<std::uint8_t> codes_;
  std::vector<double> codeStep_;
  // Per leaf, from blockStart_[leaf] on, the lowest and the highest byte sum
  // of each block of kLanes rows (ascending within the leaf).
  std::vector<std::uint32_t> blockStart_;
  std::vector<std::uint32_t> blockSums_;
  // A tree of floats' leaves again, four rows at a time: from row
  // blockStart_[leaf] * kLanes + 4 g on, the rows 4 g .. 4 g + 3 feature by
  // feature (the coded screen's exact steps read them).
  std::vector<float> quads_;
};

/// Whether every input of every one of `rows` is finite: the index's bounds
/// hold only then.
bool AllInputsFinite(const InstanceTable& table, const std::vector<std::uint32_t>& rows);

}  // namespace velk
