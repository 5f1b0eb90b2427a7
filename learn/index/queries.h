// The k-d tree's query walks under a measure: the nearest row, the rows
// within a radius and the lowest position passing a radius, portable and in
// the vector unit's code. They are compiled for every measure a setting can
// choose in the <measure>_queries.cpp files; code that asks them of a measure of its own
// (a test's) includes this file and instantiates them itself. (Their byte
// screen, which only city-block sums take, is in byte_screen.h.)
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <type_traits>
#include <vector>

#include "learn/distance_measures.h"
#include "learn/index/bounds.h"
#include "learn/index/kd_tree.h"
#include "learn/index/leaf_storage.h"
#include "learn/index/leaf_sums.h"

namespace velk {

// Nodes still to visit: a descent holds at most one sibling per level and
// a tree of 2^32 rows has fewer than 64 levels.
struct KdTree::Pending {
  std::uint32_t node;
  float bound;
};

// Groups the byte screen let through, measured together: their rows were
// fetched from memory meanwhile.
struct KdTree::WaitingGroups {
  static constexpr std::uint32_t kMost = 32;
  std::uint32_t node[kMost];
  std::uint32_t first[kMost];
  std::uint32_t count = 0;
};

template <MeasurePolicy Measure>
void KdTree::Nearest(const double* p, float& best) const {
  std::uint32_t at = 0;
  if (empty()) return;
  if (holdsFloats()) return vectorUnit_ ? NearestAvx2<Measure, false, float>(p, best, at) : NearestLoop<Measure, false, float>(p, best, at);
  if (vectorUnit_) return NearestAvx2<Measure, false, double>(p, best, at);
  NearestLoop<Measure, false, double>(p, best, at);
}

template <MeasurePolicy Measure>
void KdTree::Nearest(const double* p, float& best, std::uint32_t& at) const {
  if (empty()) return;
  if (holdsFloats()) return vectorUnit_ ? NearestAvx2<Measure, true, float>(p, best, at) : NearestLoop<Measure, true, float>(p, best, at);
  if (vectorUnit_) return NearestAvx2<Measure, true, double>(p, best, at);
  NearestLoop<Measure, true, double>(p, best, at);
}

template <MeasurePolicy Measure>
void KdTree::WithinRows(const double* p, double radius, const VisitedRows& visit) const {
  if (empty()) return;
  if (holdsFloats()) return vectorUnit_ ? WithinAvx2<Measure, float>(p, radius, visit) : WithinLoop<Measure, float>(p, radius, visit);
  if (vectorUnit_) return WithinAvx2<Measure, double>(p, radius, visit);
  WithinLoop<Measure, double>(p, radius, visit);
}

template <MeasurePolicy Measure>
void KdTree::AttachRadii(const std::vector<double>& radius) {
  rowRadius_.resize(ids_.size());
  for (std::size_t q = 0; q < ids_.size(); ++q) rowRadius_[q] = radius[ids_[q]];
  lowest_.resize(nodes_.size());
  nodePruneAbove_.resize(nodes_.size());
  nodeLargestRadius_.resize(nodes_.size());
  // Children follow their parent in the nodes' order: from the last node
  // back, a node's children are done before it.
  std::vector<double> largest(nodes_.size());
  for (std::size_t node = nodes_.size(); node-- > 0;) {
    const Node& nd = nodes_[node];
    std::uint32_t low = kNone;
    // A radius no distance passes (negative, NaN) reaches nothing.
    double widest = -HUGE_VAL;
    if (nd.left != 0) {
      low = std::min(lowest_[nd.left], lowest_[nd.right]);
      widest = std::max(largest[nd.left], largest[nd.right]);
    } else {
      for (std::uint32_t q = nd.begin; q < nd.end; ++q) {
        low = std::min(low, ids_[q]);
        if (rowRadius_[q] > widest) widest = rowRadius_[q];
      }
    }
    lowest_[node] = low;
    largest[node] = widest;
    nodeLargestRadius_[node] = widest;
    nodePruneAbove_[node] =
        PruneAbove(SmallestFailingSum(LargestPassing<Measure>([&](float d) { return static_cast<double>(d) <= widest; })));
  }
}

template <MeasurePolicy Measure>
std::uint32_t KdTree::LowestContaining(const double* p) const {
  auto passes = [&](std::uint32_t q, float d) { return static_cast<double>(d) <= rowRadius_[q]; };
  auto cut = [&](std::uint32_t node) { return nodePruneAbove_[node]; };
  auto reach = [&](std::uint32_t node) { return nodeLargestRadius_[node]; };
  return Lowest<Measure>(p, cut, reach, passes);
}

template <MeasurePolicy Measure>
std::uint32_t KdTree::LowestWithin(const double* p, double radius) const {
  const float limit = LargestPassing<Measure>([&](float d) { return static_cast<double>(d) <= radius; });
  if (limit < 0) return kNone;
  const float uniform = PruneAbove(SmallestFailingSum(limit));
  auto passes = [&](std::uint32_t, float d) { return static_cast<double>(d) <= radius; };
  auto cut = [&](std::uint32_t) { return uniform; };
  auto reach = [&](std::uint32_t) { return radius; };
  return Lowest<Measure>(p, cut, reach, passes);
}

template <class Measure, class Cuts, class Reach, class Passes>
std::uint32_t KdTree::Lowest(const double* p, const Cuts& cut, const Reach& reach, const Passes& passes) const {
  if (empty()) return kNone;
  if (holdsFloats()) {
    return vectorUnit_ ? LowestAvx2<Measure, float>(p, cut, reach, passes) : LowestLoop<Measure, float>(p, cut, reach, passes);
  }
  if (vectorUnit_) return LowestAvx2<Measure, double>(p, cut, reach, passes);
  return LowestLoop<Measure, double>(p, cut, reach, passes);
}
// The lowest position of a row for which passes(tree position, distance)
// holds, where a node whose bound is above cut(node) holds none and no
// row of a node passes at a distance beyond reach(node); nodes
// are visited lowest position first and skipped once they hold none lower
// than the best found. (LowestInBox walks the same way, written out: the
// walk taken into a helper with lambdas ran this loop at half the speed,
// as code called from the vector unit's functions loses their target.)
template <class Measure, class T, class Cuts, class Reach, class Passes, bool kCoded>
[[gnu::always_inline]] inline std::uint32_t KdTree::LowestLoop(const double* p, const Cuts& cut, const Reach& reach,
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
[[gnu::target("avx2")]] std::uint32_t KdTree::LowestAvx2(const double* p, const Cuts& cut, const Reach& reach,
                                                         const Passes& passes) const {
  return LowestLoop<Measure, T, Cuts, Reach, Passes, kCodedScreen<Measure>>(p, cut, reach, passes);
}

template <class Measure, bool kWhere, class T, bool kCoded>
[[gnu::always_inline]] inline void KdTree::NearestLoop(const double* p, float& best, std::uint32_t& where) const {
  Bracket br;
  BracketPoint(p, br);
  // Outside the floats' range the screened sums may be NaN: nothing is
  // pruned then.
  float cut = br.inRange ? PruneAbove(SmallestSumNotBelow<Measure>(best)) : HUGE_VALF;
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
        if (br.inRange) cut = PruneAbove(SmallestSumNotBelow<Measure>(best));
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
    if (top > 1) Prefetch(stack[top - 2].node);
  }
}
template <class Measure, bool kWhere, class T>
[[gnu::target("avx2")]] void KdTree::NearestAvx2(const double* p, float& best, std::uint32_t& where) const {
  NearestLoop<Measure, kWhere, T, kCodedScreen<Measure>>(p, best, where);
}

template <class Measure, class T, class Visit, bool kCoded>
[[gnu::always_inline]] inline void KdTree::WithinLoop(const double* p, double radius, const Visit& visit) const {
  // A row is within when its rounded sum is at most `limit`.
  const float limit = LargestPassing<Measure>([&](float d) { return static_cast<double>(d) <= radius; });
  if (limit < 0) return;
  Bracket br;
  BracketPoint(p, br);
  const float cut = br.inRange ? PruneAbove(SmallestFailingSum(limit)) : HUGE_VALF;
  const float whole = br.inRange ? WholeUpTo(limit) : -HUGE_VALF;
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
        Prefetch(nd.right);
        stack[top++] = nd.right;
      }
      if (left) {
        Prefetch(nd.left);
        stack[top++] = nd.left;
      }
      continue;
    }
    if (FarBoundMayBeWithin<Measure>(node, whole) && Bound<Measure, true>(node, br) <= whole) {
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
template <class Measure, class T, class Visit>
[[gnu::target("avx2")]] void KdTree::WithinAvx2(const double* p, double radius, const Visit& visit) const {
  WithinLoop<Measure, T, Visit, kCodedScreen<Measure>>(p, radius, visit);
}

template <MeasurePolicy Measure>
std::uint32_t KdTree::CountWithinRows(const double* p, double radius, std::uint32_t skip,
                                      const VisitedRows& visit) const {
  if (empty()) return 0;
  if (holdsFloats()) {
    return vectorUnit_ ? CountWithinAvx2<Measure, float>(p, radius, skip, visit)
                       : CountWithinLoop<Measure, float>(p, radius, skip, visit);
  }
  if (vectorUnit_) return CountWithinAvx2<Measure, double>(p, radius, skip, visit);
  return CountWithinLoop<Measure, double>(p, radius, skip, visit);
}

// WithinLoop's walk, but a node of any depth whose far bound passes adds the
// number of its rows still in without a visit, and emptied nodes are passed
// by.
template <class Measure, class T, bool kCoded>
[[gnu::always_inline]] inline std::uint32_t KdTree::CountWithinLoop(const double* p, double radius, std::uint32_t skip,
                                                                    const VisitedRows& visit) const {
  const float limit = LargestPassing<Measure>([&](float d) { return static_cast<double>(d) <= radius; });
  if (limit < 0) return 0;
  Bracket br;
  BracketPoint(p, br);
  const float cut = br.inRange ? PruneAbove(SmallestFailingSum(limit)) : HUGE_VALF;
  const float whole = br.inRange ? WholeUpTo(limit) : -HUGE_VALF;
  if (Bound<Measure, false>(0, br) > cut) return 0;
  std::uint32_t total = 0;
  WaitingGroups waiting;
  std::uint32_t stack[64];
  int top = 0;
  stack[top++] = 0;
  while (top != 0) {
    const std::uint32_t node = stack[--top];
    if (nodeIn_[node] == 0) continue;
    const Node& nd = nodes_[node];
    if (FarBoundMayBeWithin<Measure>(node, whole) && Bound<Measure, true>(node, br) <= whole) {
      total += nodeIn_[node];
      if (skip >= nd.begin && skip < nd.end && rowIn_[skip]) --total;
      continue;
    }
    if (nd.left != 0) {
      const float* boxes = Children(node);
      const bool left = nodeIn_[nd.left] != 0 && !(BoxBound<Measure, false>(boxes, br) > cut);
      const bool right = nodeIn_[nd.right] != 0 && !(BoxBound<Measure, false>(boxes + 2 * n_, br) > cut);
      if (right) {
        Prefetch(nd.right);
        stack[top++] = nd.right;
      }
      if (left) {
        Prefetch(nd.left);
        stack[top++] = nd.left;
      }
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
  return total;
}
template <class Measure, class T>
[[gnu::target("avx2")]] std::uint32_t KdTree::CountWithinAvx2(const double* p, double radius, std::uint32_t skip,
                                                              const VisitedRows& visit) const {
  return CountWithinLoop<Measure, T, kCodedScreen<Measure>>(p, radius, skip, visit);
}

// The queries of measure M, declared (PREFIX extern) or compiled (PREFIX
// empty) for it.
#define VELK_KD_TREE_MEASURE_QUERIES(PREFIX, M)                                                     \
  PREFIX template void KdTree::Nearest<M>(const double*, float&) const;                           \
  PREFIX template void KdTree::Nearest<M>(const double*, float&, std::uint32_t&) const;           \
  PREFIX template void KdTree::WithinRows<M>(const double*, double, const VisitedRows&) const;    \
  PREFIX template std::uint32_t KdTree::CountWithinRows<M>(const double*, double, std::uint32_t,  \
                                                           const VisitedRows&) const;             \
  PREFIX template void KdTree::AttachRadii<M>(const std::vector<double>&);                        \
  PREFIX template std::uint32_t KdTree::LowestContaining<M>(const double*) const;                 \
  PREFIX template std::uint32_t KdTree::LowestWithin<M>(const double*, double) const;

// Compiled once each, in <measure>_queries.cpp beside this file; a measure
// added to NamedMeasures gets a line here and a file there.
static_assert(std::is_same_v<NamedMeasures, MeasureList<measure::CityBlock, measure::Euclidean, measure::Chebyshev>>,
              "every named measure's queries are compiled beside this file");
VELK_KD_TREE_MEASURE_QUERIES(extern, measure::CityBlock)
VELK_KD_TREE_MEASURE_QUERIES(extern, measure::Euclidean)
VELK_KD_TREE_MEASURE_QUERIES(extern, measure::Chebyshev)
VELK_KD_TREE_MEASURE_QUERIES(extern, measure::Unknown)

}  // namespace velk
