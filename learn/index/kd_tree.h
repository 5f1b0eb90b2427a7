// An exact spatial index over a set of rows: a k-d tree whose node boxes
// bound a measure's distance from below and above. A bound applies the
// measure's steps to the gaps between a point and a box in single precision,
// eight features to a vector, and is compared with cuts moved away from the
// sums that decide by far more than any rounding of either side can change
// (bounds.h); rounding to single precision and the root are monotonic, so
// no row inside the box can get a smaller (larger) rounded distance than the
// bound allows. The rows of a leaf are screened the same way, eight at a
// time (in the vector unit's code, city-block and box queries screen them by
// byte codes instead, four rows to an instruction: byte_screen.h), and those
// that survive are measured with the exact steps, feature by feature
// (leaf_sums.h). Coordinates must be finite. The queries are built twice,
// portable and for the 256-bit vector unit, chosen when the tree is made.
//
// This header declares the tree. Its parts are defined beside it, one
// concern a file: building (build.cpp), the leaves' layout (leaf_storage.*),
// the bounds and their error analysis (bounds.h), the exact leaf sums
// (leaf_sums.h), the byte screen (byte_codes.cpp, byte_screen.h), the query
// walks (queries.h, box_queries.cpp). The queries are compiled for every
// measure a setting can choose in the <measure>_queries.cpp files; code that
// asks them of a measure of its own includes queries.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "learn/distance_measures.h"
#include "learn/index/index_limits.h"
#include "learn/index/visited_rows.h"
#include "learn/uninitialized_allocator.h"

namespace velk {

struct InstanceTable;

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
  void Nearest(const double* p, float& best) const;
  /// The same, also setting `at` to the position of the row that lowered
  /// `best` (left alone when none did).
  template <MeasurePolicy Measure>
  void Nearest(const double* p, float& best, std::uint32_t& at) const;

  /// visit(k) for every indexed row whose distance from `p`, widened to
  /// double, is at most `radius`; in no particular order, each k before
  /// the call returns.
  template <MeasurePolicy Measure, class Visit>
  void Within(const double* p, double radius, const Visit& visit) const {
    const VisitedRows rows(visit);
    WithinRows<Measure>(p, radius, rows);
    rows.Flush();
  }

  /// visit(k) for every indexed row x with |p[f] - x[f]| <= r[f] on every
  /// feature; in no particular order, each k before the call returns.
  template <class Visit>
  void InBox(const double* p, const double* r, const Visit& visit) const {
    const VisitedRows rows(visit);
    InBoxRows(p, r, rows);
    rows.Flush();
  }

  /// No position: what the lowest-position queries give when no row passes.
  static constexpr std::uint32_t kNone = UINT32_MAX;
  /// Gives the row at position k the radius radius[k] under Measure, for
  /// LowestContaining: each node then keeps its lowest position and the
  /// largest radius its rows have.
  template <MeasurePolicy Measure>
  void AttachRadii(const std::vector<double>& radius);
  /// The lowest position k whose row's distance from `p` under Measure,
  /// widened to double, is at most radius[k] (AttachRadii's); kNone when
  /// there is none.
  template <MeasurePolicy Measure>
  std::uint32_t LowestContaining(const double* p) const;
  /// The lowest position whose row's distance from `p` under Measure,
  /// widened to double, is at most `radius`; kNone when there is none. Needs
  /// AttachRadii (of any radii) for the nodes' lowest positions.
  template <MeasurePolicy Measure>
  std::uint32_t LowestWithin(const double* p, double radius) const;

  /// Gives the row at position k the half-widths radii[k * inputs .. + inputs)
  /// for LowestInBox: each node then keeps its lowest position and a box
  /// holding every row's [x - r, x + r] (AttachRadii is not needed).
  void AttachBoxes(const std::vector<double>& radii);
  /// The lowest position k with |x[f] - p[f]| <= radii[k][f] for every
  /// feature f (AttachBoxes'), compared in double as written; kNone when
  /// there is none.
  std::uint32_t LowestInBox(const double* p) const;

  /// From here on each node keeps how many of its rows are still in, all of
  /// them at first, for CountWithin; TakeOut takes rows out.
  void KeepCounts();
  /// Takes the row at tree position q (the row order()[q] names) out of
  /// the counts; it must be in.
  void TakeOut(std::uint32_t q);
  /// Whether the row at tree position q is still in (KeepCounts first).
  bool In(std::uint32_t q) const { return rowIn_[q] != 0; }

  /// Counts the rows still in (KeepCounts) whose distance from `p` under
  /// Measure, widened to double, is at most `radius`, but the row at tree
  /// position `skip` (any number beyond the rows: none). A node whose rows
  /// all lie within adds its count without a visit; the rows of the nodes
  /// across the border that are within go to visit(k), still in or not,
  /// and are not in the count returned: the caller counts those it takes.
  template <MeasurePolicy Measure, class Visit>
  std::uint32_t CountWithin(const double* p, double radius, std::uint32_t skip, const Visit& visit) const {
    const VisitedRows rows(visit);
    const std::uint32_t whole = CountWithinRows<Measure>(p, radius, skip, rows);
    rows.Flush();
    return whole;
  }

  /// Whether the queries run as code for the processor's 256-bit vector unit
  /// (the same operations in the same order, so the same results).
  bool usesVectorUnit() const { return vectorUnit_; }
  /// Queries use the vector unit's code only when `allowed` and the
  /// processor has it.
  void AllowVectorUnit(bool allowed);

 private:
  struct Node {
    std::uint32_t begin;
    std::uint32_t end;
    std::uint32_t left;  // 0 for a leaf
    std::uint32_t right;
    bool operator==(const Node&) const = default;
  };
  // Rows a leaf's distances are computed for at once (leaf_storage.h).
  static constexpr std::uint32_t kLanes = 32;

  // Building (build.cpp): a subtree built on its own, and the rows' values
  // while the tree is built.
  struct Subtree;
  struct Values;
  bool Split(std::uint32_t begin, std::uint32_t end, std::vector<std::uint32_t>& order, const InstanceTable& table,
             const std::vector<std::uint32_t>& rows, const Values& values, float* box, std::uint32_t& mid,
             unsigned workers) const;
  std::uint32_t Build(std::uint32_t begin, std::uint32_t end, std::vector<std::uint32_t>& order,
                      const InstanceTable& table, const std::vector<std::uint32_t>& rows, double* copied,
                      Subtree& into) const;

  // The leaves and boxes (leaf_storage.*).
  bool holdsFloats() const { return !floatCoords_.empty(); }
  void PrepareNode(std::uint32_t node, const InstanceTable& table, const std::vector<std::uint32_t>& rows,
                   const std::vector<std::uint32_t>& order, const double* copied);
  template <class T>
  const T* Coords() const;
  const float* Lo(std::uint32_t node) const;
  const float* Hi(std::uint32_t node) const;
  const float* Children(std::uint32_t node) const;
  void Prefetch(std::uint32_t node) const;
  double ValueAt(const Node& nd, std::uint32_t q, std::uint32_t f) const;
  template <class T>
  [[gnu::always_inline]] double LeafValue(const Node& nd, std::uint32_t q, std::uint32_t f) const;
  template <class T>
  [[gnu::always_inline]] bool RowInBox(const Node& nd, std::uint32_t k, const double* p, const double* r) const;

  using Lanes = double __attribute__((vector_size(32)));
  using FloatLanes = float __attribute__((vector_size(16)));
  using Octet = float __attribute__((vector_size(32)));
  // (Vectors go by reference: no 256-bit value crosses a call in the
  // portable code.)

  // The single-precision bounds and screens (bounds.h).
  struct Bracket;
  void BracketPoint(const double* p, Bracket& br) const;
  double ScreenScale() const;
  double ScreenSlack() const;
  float PruneAbove(double s) const;
  float WholeUpTo(double s) const;
  template <class Measure>
  [[gnu::always_inline]] bool FarBoundMayBeWithin(std::uint32_t node, float whole) const;
  template <class Measure, class V>
  [[gnu::always_inline]] static void AddGap(V& part, const V& gap);
  template <bool kFar, class V>
  [[gnu::always_inline]] static void Gap(const V& below, const V& above, const V& l, const V& h, V& gap);
  template <class Measure, bool kFar>
  [[gnu::always_inline]] float Bound(std::uint32_t node, const Bracket& br) const;
  template <class Measure, bool kFar>
  [[gnu::always_inline]] float BoxBound(const float* lo, const Bracket& br) const;
  template <class Measure>
  [[gnu::always_inline]] bool Screen(const Node& nd, std::uint32_t first, std::uint32_t count, const Bracket& br,
                                     float cut) const;
  template <class Measure, bool kExact, std::uint32_t kGroups>
  [[gnu::always_inline]] bool ScreenGroups(const Node& nd, std::uint32_t first, const Bracket& br, float cut) const;
  template <class Measure, class Pass>
  static float LargestPassing(const Pass& pass);
  static double SmallestFailingSum(float largestPassing);
  template <class Measure>
  static double SmallestSumNotBelow(float best);

  // The exact sums of a leaf's rows (leaf_sums.h).
  template <class Measure>
  [[gnu::always_inline]] static void AccumulateFour(Lanes& acc, const Lanes& p, const Lanes& x);
  template <class Measure, class T>
  [[gnu::always_inline]] float LeafSums(const Node& nd, std::uint32_t first, std::uint32_t count, const double* p,
                                        float* sums) const;
  const float* Quad(std::uint32_t node, std::uint32_t first) const;
  template <class Measure>
  [[gnu::always_inline]] void QuadSums(std::uint32_t node, std::uint32_t first, const double* p, float* sums) const;

  // The query walks (queries.h, box_queries.cpp).
  struct Pending;
  template <MeasurePolicy Measure>
  void WithinRows(const double* p, double radius, const VisitedRows& visit) const;
  void InBoxRows(const double* p, const double* r, const VisitedRows& visit) const;
  template <class Measure, bool kWhere, class T, bool kCoded = false>
  [[gnu::always_inline]] inline void NearestLoop(const double* p, float& best, std::uint32_t& where) const;
  template <class Measure, class T, class Visit, bool kCoded = false>
  [[gnu::always_inline]] inline void WithinLoop(const double* p, double radius, const Visit& visit) const;
  template <MeasurePolicy Measure>
  std::uint32_t CountWithinRows(const double* p, double radius, std::uint32_t skip, const VisitedRows& visit) const;
  template <class Measure, class T, bool kCoded = false>
  [[gnu::always_inline]] inline std::uint32_t CountWithinLoop(const double* p, double radius, std::uint32_t skip,
                                                               const VisitedRows& visit) const;
  template <class Measure, class T>
  [[gnu::target("avx2")]] std::uint32_t CountWithinAvx2(const double* p, double radius, std::uint32_t skip,
                                                        const VisitedRows& visit) const;
  template <class T, class Visit>
  void InBoxEvery(const double* p, const double* r, const Visit& visit) const;
  template <class T, class Visit, bool kCoded = false>
  [[gnu::always_inline]] inline void InBoxLoop(const double* p, const double* r, const Visit& visit) const;
  template <class Measure, class Cuts, class Reach, class Passes>
  std::uint32_t Lowest(const double* p, const Cuts& cut, const Reach& reach, const Passes& passes) const;
  template <class Measure, class T, class Cuts, class Reach, class Passes, bool kCoded = false>
  [[gnu::always_inline]] inline std::uint32_t LowestLoop(const double* p, const Cuts& cut, const Reach& reach,
                                                         const Passes& passes) const;
  // The walks compiled for the 256-bit vector unit. No fused multiply-add
  // is enabled, so every operation rounds as in the portable code.
  template <class Measure, class T, class Cuts, class Reach, class Passes>
  [[gnu::target("avx2")]] std::uint32_t LowestAvx2(const double* p, const Cuts& cut, const Reach& reach,
                                                   const Passes& passes) const;
  template <class Measure, bool kWhere, class T>
  [[gnu::target("avx2")]] void NearestAvx2(const double* p, float& best, std::uint32_t& where) const;
  template <class Measure, class T, class Visit>
  [[gnu::target("avx2")]] void WithinAvx2(const double* p, double radius, const Visit& visit) const;
  template <class T, class Visit>
  [[gnu::target("avx2")]] void InBoxAvx2(const double* p, const double* r, const Visit& visit) const;

  // The byte screen (byte_codes.cpp builds the codes, byte_screen.h reads
  // them): city-block and box queries in the vector unit's code.
  template <class Measure>
  static constexpr bool kCodedScreen = Measure::kByteScreen;
  static constexpr std::uint32_t kCodeRows = 4;  // rows a screen step sums
  static constexpr std::uint32_t kMaxChunks = (kKdTreeMaxInputs + 7) / 8;
  std::uint32_t Chunks() const { return (n_ + 7) / 8; }
  struct WaitingGroups;
  void CodeLeaf(std::uint32_t node);
  void SortLeafByCodeSum(std::uint32_t node);
  void QuadLeaf(std::uint32_t node);
  [[gnu::always_inline, gnu::target("avx2")]] inline double CodeQuery(std::uint32_t node, const double* p,
                                                                      std::uint64_t* codes) const;
  std::int64_t CodeSumLimit(std::uint32_t node, double gap, double bound) const;
  [[gnu::always_inline, gnu::target("avx2")]] inline std::uint32_t CodesMayPass(const Node& nd, std::uint32_t first,
                                                                                const std::uint64_t* codes,
                                                                                std::int64_t most) const;
  template <class Measure, class T, class Take>
  [[gnu::always_inline, gnu::target("avx2")]] inline void CodedRows(std::uint32_t node, const double* p, double bound,
                                                                     const Take& take) const;
  template <class Measure, class Group>
  [[gnu::always_inline, gnu::target("avx2")]] inline void CodedGroups(std::uint32_t node, const double* p,
                                                                       double bound, const Group& group) const;
  std::int64_t CodeSum(const std::uint64_t* codes) const;
  [[gnu::always_inline]] inline void SumBlocks(std::uint32_t node, std::int64_t point, std::int64_t most,
                                               std::uint32_t& from, std::uint32_t& to) const;
  template <class Measure, bool kWhere, class T>
  [[gnu::target("avx2")]] void CodedNearestLeaf(std::uint32_t node, const double* p, const Bracket& br, float& best,
                                                std::uint32_t& where, float& cut) const;
  template <class Measure, class Visit>
  [[gnu::target("avx2")]] void CodedWithinWaiting(std::uint32_t node, const double* p, float limit,
                                                  WaitingGroups& waiting, const Visit& visit) const;
  template <class Measure, class Visit>
  [[gnu::always_inline]] void FlushWithin(const double* p, float limit, WaitingGroups& waiting,
                                          const Visit& visit) const;
  template <class Measure, class T, class Visit>
  [[gnu::target("avx2")]] void CodedWithinLeaf(std::uint32_t node, const double* p, float limit,
                                               const Visit& visit) const;
  template <class Measure, class T, class Passes>
  [[gnu::target("avx2")]] void CodedLowestLeaf(std::uint32_t node, const double* p, double reach, const Passes& passes,
                                               std::uint32_t& best) const;
  bool BoxCodeLimits(std::uint32_t node, const double* p, const double* r, std::uint64_t* limits) const;
  [[gnu::always_inline, gnu::target("avx2")]] inline std::uint32_t BoxCodesMayPass(const Node& nd, std::uint32_t first,
                                                                                   const std::uint64_t* codes,
                                                                                   const std::uint64_t* limits) const;
  template <class T, class Visit>
  [[gnu::target("avx2")]] void CodedInBoxLeaf(std::uint32_t node, const double* p, const double* r,
                                              const Visit& visit) const;

  std::uint32_t n_ = 0;
  std::uint32_t leafRows_ = kKdTreeLeafRows;
  bool vectorUnit_ = false;
  std::vector<Node> nodes_;
  // A node's box: n_ lower corners, then n_ upper ones (leaf_storage.h).
  std::vector<float> boxes_;
  // A leaf's rows column by column (leaf_storage.h), in double or, when every
  // value is a float, in single precision: one of the two is sized.
  std::vector<double, UninitializedAllocator<double>> doubleCoords_;
  std::vector<float, UninitializedAllocator<float>> floatCoords_;
  // Per node, a little less than half its box's largest width: its far
  // bound from any point is at least the measure's term for that gap.
  std::vector<float> halfWidest_;
  std::vector<float> childStore_;  // Children()'s, from childStart_ on
  std::size_t childStart_ = 0;
  std::vector<std::uint32_t> ids_;  // position in the rows given, in tree order
  // AttachRadii's: per row in tree order its radius; per node its lowest
  // position, the PruneAbove of its largest radius and that radius.
  std::vector<double> rowRadius_;
  std::vector<std::uint32_t> lowest_;
  std::vector<float> nodePruneAbove_;
  std::vector<double> nodeLargestRadius_;
  // KeepCounts': per node the number of its rows still in, per row in tree
  // order whether it is.
  std::vector<std::uint32_t> nodeIn_;
  std::vector<unsigned char> rowIn_;
  // AttachBoxes': per row in tree order its n_ half-widths; per node the
  // box (n_ lower corners, then n_ upper) that holds its rows' boxes.
  std::vector<double> rowRadii_;
  std::vector<float> reachBoxes_;
  // The byte screen's: per leaf, chunk c of its q-th row at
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
  // feature (the byte screen's exact steps read them).
  std::vector<float> quads_;
};

}  // namespace velk
