// An exact spatial index over a set of rows: a k-d tree whose node boxes
// bound a measure's distance from below and above. A bound is the measure's
// own steps applied to the gaps between boxes (or a point and a box); every
// step (difference, absolute value, square, sum in feature order, maximum,
// rounding to single precision, root) is monotonic, so no pair of rows in the
// boxes can get a smaller (larger) rounded distance than the bound. Rows that
// survive the bounds are measured with the exact steps. Queries come in
// groups of nearby points (a leaf of another tree) that share one descent.
// Coordinates must be finite.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "learn/distance_measures.h"
#include "store/instance_table.h"

namespace velk {

/// Query points and the box that holds them.
struct QueryGroup {
  const double* lo;
  const double* hi;
  std::vector<const double*> points;
};

class KdTree {
 public:
  /// Indexes the table rows `rows`; queries report the position k of a row in
  /// `rows`.
  KdTree(const InstanceTable& table, const std::vector<std::uint32_t>& rows);

  /// The leaves, in the tree's order (neighbours in space are near each
  /// other in it): each with its box and the positions of its rows.
  const std::vector<std::uint32_t>& leaves() const { return leaves_; }
  const double* Lo(std::uint32_t node) const { return lo_.data() + std::size_t{node} * n_; }
  const double* Hi(std::uint32_t node) const { return hi_.data() + std::size_t{node} * n_; }
  const std::uint32_t* Ids(std::uint32_t node) const { return ids_.data() + nodes_[node].begin; }
  std::uint32_t Size(std::uint32_t node) const { return nodes_[node].end - nodes_[node].begin; }

  /// Lowers best[q] to the smallest distance under Measure from the group's
  /// q-th point to an indexed row, when that is smaller.
  template <class Measure>
  void Nearest(const QueryGroup& g, float* best) const {
    if (ids_.empty()) return;
    float most = Most(best, g.points.size());
    NearestIn<Measure>(0, GroupBound<Measure>(0, g), g, best, most);
  }

  /// visit(q, k) for every indexed row k whose distance from the group's q-th
  /// point, widened to double, is at most radius[q]; in no particular order.
  template <class Measure, class Visit>
  void Within(const QueryGroup& g, const double* radius, const Visit& visit) const {
    if (ids_.empty()) return;
    double most = -HUGE_VAL;
    for (std::size_t q = 0; q < g.points.size(); ++q) most = radius[q] > most ? radius[q] : most;
    WithinIn<Measure>(0, g, radius, most, visit);
  }

  /// visit(q, k) for every indexed row x with |p[f] - x[f]| <= radii[q][f] on
  /// every feature, p the group's q-th point; in no particular order.
  template <class Visit>
  void InBox(const QueryGroup& g, const double* const* radii, const Visit& visit) const {
    if (ids_.empty()) return;
    std::vector<double> most(n_, -HUGE_VAL);
    for (std::size_t q = 0; q < g.points.size(); ++q) {
      for (std::uint32_t f = 0; f < n_; ++f) most[f] = radii[q][f] > most[f] ? radii[q][f] : most[f];
    }
    InBoxIn(0, g, radii, most.data(), visit);
  }

 private:
  struct Node {
    std::uint32_t begin;
    std::uint32_t end;
    std::uint32_t left;  // 0 for a leaf
    std::uint32_t right;
  };
  // A leaf's rows are held column by column: feature f of its q-th row at
  // coords_[begin * n_ + f * size + q], so its distances are computed for
  // many rows at once.
  static constexpr std::uint32_t kLanes = 32;

  std::uint32_t Build(std::uint32_t begin, std::uint32_t end, std::vector<std::uint32_t>& order,
                      const InstanceTable& table, const std::vector<std::uint32_t>& rows);

  static float Most(const float* best, std::size_t m) {
    float most = -HUGE_VALF;
    for (std::size_t q = 0; q < m; ++q) most = best[q] > most ? best[q] : most;
    return most;
  }

  // The measure's steps over the gaps between the group's box and the node's.
  template <class Measure>
  float GroupBound(std::uint32_t node, const QueryGroup& g) const {
    const double* lo = Lo(node);
    const double* hi = Hi(node);
    double sum = Measure::Start();
    for (std::uint32_t f = 0; f < n_; ++f) {
      const double gap = std::max(0.0, std::max(lo[f] - g.hi[f], g.lo[f] - hi[f]));
      sum = Measure::Add(sum, gap, 0.0);
    }
    return Measure::Finish(sum);
  }
  // The measure's distance from p to the node box's nearest (farthest) point.
  template <class Measure>
  float LowerBound(std::uint32_t node, const double* p) const {
    const double* lo = Lo(node);
    const double* hi = Hi(node);
    double sum = Measure::Start();
    for (std::uint32_t f = 0; f < n_; ++f) sum = Measure::Add(sum, p[f], std::max(lo[f], std::min(p[f], hi[f])));
    return Measure::Finish(sum);
  }
  template <class Measure>
  float UpperBound(std::uint32_t node, const double* p) const {
    const double* lo = Lo(node);
    const double* hi = Hi(node);
    double sum = Measure::Start();
    for (std::uint32_t f = 0; f < n_; ++f) sum = Measure::Add(sum, p[f], p[f] - lo[f] > hi[f] - p[f] ? lo[f] : hi[f]);
    return Measure::Finish(sum);
  }

  // Distances under Measure from p to the rows [first, first + count) of
  // leaf nd (count <= kLanes), each with the measure's own steps.
  template <class Measure>
  void LeafDistances(const Node& nd, std::uint32_t first, std::uint32_t count, const double* p, float* d) const {
    const std::uint32_t size = nd.end - nd.begin;
    const double* x = coords_.data() + std::size_t{nd.begin} * n_ + first;
    // Whole groups of 8 lanes: the lanes past `count` read the values that
    // follow (coords_ is padded at its end) and their results are not used.
    const std::uint32_t lanes = (count + 7) / 8 * 8;
    double acc[kLanes];
    for (std::uint32_t q = 0; q < lanes; q += 8) {
      for (std::uint32_t l = 0; l < 8; ++l) acc[q + l] = Measure::Start();
    }
    for (std::uint32_t f = 0; f < n_; ++f) {
      const double* column = x + std::size_t{f} * size;
      const double pf = p[f];
      for (std::uint32_t q = 0; q < lanes; q += 8) {
        for (std::uint32_t l = 0; l < 8; ++l) acc[q + l] = Measure::Add(acc[q + l], pf, column[q + l]);
      }
    }
    for (std::uint32_t q = 0; q < lanes; q += 8) {
      for (std::uint32_t l = 0; l < 8; ++l) d[q + l] = Measure::Finish(acc[q + l]);
    }
  }
  double LeafValue(const Node& nd, std::uint32_t q, std::uint32_t f) const {
    return coords_[std::size_t{nd.begin} * n_ + std::size_t{f} * (nd.end - nd.begin) + q];
  }

  // `bound` is GroupBound of the node; `most` the largest best of the group.
  template <class Measure>
  void NearestIn(std::uint32_t node, float bound, const QueryGroup& g, float* best, float& most) const {
    // Only a strictly smaller distance can lower a best.
    if (!(bound < most)) return;
    const Node& nd = nodes_[node];
    if (nd.left == 0) {
      float d[kLanes];
      for (std::size_t q = 0; q < g.points.size(); ++q) {
        const double* p = g.points[q];
        float b = best[q];
        if (!(LowerBound<Measure>(node, p) < b)) continue;
        for (std::uint32_t first = 0; first < nd.end - nd.begin; first += kLanes) {
          const std::uint32_t count = std::min(kLanes, nd.end - nd.begin - first);
          LeafDistances<Measure>(nd, first, count, p, d);
          for (std::uint32_t k = 0; k < count; ++k) b = d[k] < b ? d[k] : b;
        }
        best[q] = b;
      }
      most = Most(best, g.points.size());
      return;
    }
    const float bl = GroupBound<Measure>(nd.left, g);
    const float br = GroupBound<Measure>(nd.right, g);
    if (bl <= br) {
      NearestIn<Measure>(nd.left, bl, g, best, most);
      NearestIn<Measure>(nd.right, br, g, best, most);
    } else {
      NearestIn<Measure>(nd.right, br, g, best, most);
      NearestIn<Measure>(nd.left, bl, g, best, most);
    }
  }

  template <class Measure, class Visit>
  void WithinIn(std::uint32_t node, const QueryGroup& g, const double* radius, double most, const Visit& visit) const {
    if (!(static_cast<double>(GroupBound<Measure>(node, g)) <= most)) return;
    const Node& nd = nodes_[node];
    if (nd.left != 0) {
      WithinIn<Measure>(nd.left, g, radius, most, visit);
      WithinIn<Measure>(nd.right, g, radius, most, visit);
      return;
    }
    float d[kLanes];
    for (std::size_t q = 0; q < g.points.size(); ++q) {
      const double* p = g.points[q];
      const double r = radius[q];
      if (!(static_cast<double>(LowerBound<Measure>(node, p)) <= r)) continue;
      if (static_cast<double>(UpperBound<Measure>(node, p)) <= r) {
        for (std::uint32_t k = nd.begin; k < nd.end; ++k) visit(q, ids_[k]);
        continue;
      }
      for (std::uint32_t first = 0; first < nd.end - nd.begin; first += kLanes) {
        const std::uint32_t count = std::min(kLanes, nd.end - nd.begin - first);
        LeafDistances<Measure>(nd, first, count, p, d);
        for (std::uint32_t k = 0; k < count; ++k) {
          if (static_cast<double>(d[k]) <= r) visit(q, ids_[nd.begin + first + k]);
        }
      }
    }
  }

  template <class Visit>
  void InBoxIn(std::uint32_t node, const QueryGroup& g, const double* const* radii, const double* most,
               const Visit& visit) const {
    const double* lo = Lo(node);
    const double* hi = Hi(node);
    for (std::uint32_t f = 0; f < n_; ++f) {
      const double gap = std::max(0.0, std::max(lo[f] - g.hi[f], g.lo[f] - hi[f]));
      if (!(gap <= most[f])) return;
    }
    const Node& nd = nodes_[node];
    if (nd.left != 0) {
      InBoxIn(nd.left, g, radii, most, visit);
      InBoxIn(nd.right, g, radii, most, visit);
      return;
    }
    for (std::size_t q = 0; q < g.points.size(); ++q) {
      const double* p = g.points[q];
      const double* r = radii[q];
      bool whole = true;
      bool none = false;
      for (std::uint32_t f = 0; f < n_ && !none; ++f) {
        none = !(std::fabs(p[f] - std::max(lo[f], std::min(p[f], hi[f]))) <= r[f]);
        whole = whole && std::fabs(p[f] - (p[f] - lo[f] > hi[f] - p[f] ? lo[f] : hi[f])) <= r[f];
      }
      if (none) continue;
      for (std::uint32_t k = 0; k < nd.end - nd.begin; ++k) {
        bool inside = whole;
        if (!whole) {
          inside = true;
          for (std::uint32_t f = 0; f < n_ && inside; ++f) inside = std::fabs(p[f] - LeafValue(nd, k, f)) <= r[f];
        }
        if (inside) visit(q, ids_[nd.begin + k]);
      }
    }
  }

  std::uint32_t n_ = 0;
  std::vector<Node> nodes_;
  std::vector<std::uint32_t> leaves_;
  std::vector<double> lo_;
  std::vector<double> hi_;
  std::vector<double> coords_;      // leaf by leaf, column by column
  std::vector<std::uint32_t> ids_;  // position in the rows given, in tree order
};

/// Whether every input of every one of `rows` is finite: the index's bounds
/// hold only then.
bool AllInputsFinite(const InstanceTable& table, const std::vector<std::uint32_t>& rows);

}  // namespace velk
