// An exact spatial index over a set of rows: a k-d tree whose node boxes
// bound a measure's distance from below and above. The bounds are the
// measure's own steps applied to the box's nearest and farthest point; every
// step (difference, absolute value, square, sum, maximum, rounding to single
// precision, root) is monotonic, so no row inside the box can get a smaller
// (larger) rounded distance than the bound. Rows that survive the bounds are
// measured with the exact routine. Coordinates must be finite.
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

#include "learn/distance_measures.h"
#include "store/instance_table.h"

namespace velk {

class KdTree {
 public:
  /// Indexes the table rows `rows`; queries report the position k of a row in
  /// `rows`.
  KdTree(const InstanceTable& table, const std::vector<std::uint32_t>& rows);

  bool empty() const { return ids_.empty(); }

  /// Lowers `best` to the smallest distance under Measure from `p` to an
  /// indexed row, when that is smaller.
  template <class Measure>
  void Nearest(const double* p, float& best) const {
    if (!empty()) NearestIn<Measure>(0, p, best);
  }

  /// visit(k) for every indexed row whose distance from `p`, widened to
  /// double, is at most `radius`; in no particular order.
  template <class Measure, class Visit>
  void Within(const double* p, double radius, const Visit& visit) const {
    if (!empty()) WithinIn<Measure>(0, p, radius, visit);
  }

  /// visit(k) for every indexed row x with |p[f] - x[f]| <= r[f] on every
  /// feature; in no particular order.
  template <class Visit>
  void InBox(const double* p, const double* r, const Visit& visit) const {
    if (!empty()) InBoxIn(0, p, r, visit);
  }

 private:
  struct Node {
    std::uint32_t begin;
    std::uint32_t end;
    std::uint32_t left;   // 0 for a leaf; the right child follows its subtree
    std::uint32_t right;
  };

  std::uint32_t Build(std::uint32_t begin, std::uint32_t end, std::vector<std::uint32_t>& order,
                      const InstanceTable& table, const std::vector<std::uint32_t>& rows);

  const double* Lo(std::uint32_t node) const { return lo_.data() + std::size_t{node} * n_; }
  const double* Hi(std::uint32_t node) const { return hi_.data() + std::size_t{node} * n_; }
  const double* Point(std::uint32_t pos) const { return coords_.data() + std::size_t{pos} * n_; }

  // The measure's distance from p to the box's nearest (farthest) point.
  template <class Measure>
  float LowerBound(std::uint32_t node, const double* p) const {
    const double* lo = Lo(node);
    const double* hi = Hi(node);
    double sum = Measure::Start();
    for (std::uint32_t f = 0; f < n_; ++f) {
      const double c = p[f] < lo[f] ? lo[f] : (p[f] > hi[f] ? hi[f] : p[f]);
      sum = Measure::Add(sum, p[f], c);
    }
    return Measure::Finish(sum);
  }
  template <class Measure>
  float UpperBound(std::uint32_t node, const double* p) const {
    const double* lo = Lo(node);
    const double* hi = Hi(node);
    double sum = Measure::Start();
    for (std::uint32_t f = 0; f < n_; ++f) {
      const double c = p[f] - lo[f] > hi[f] - p[f] ? lo[f] : hi[f];
      sum = Measure::Add(sum, p[f], c);
    }
    return Measure::Finish(sum);
  }

  template <class Measure>
  void NearestIn(std::uint32_t node, const double* p, float& best) const {
    const Node& nd = nodes_[node];
    if (nd.left == 0) {
      for (std::uint32_t q = nd.begin; q < nd.end; ++q) {
        const float d = MeasureDistance<Measure>(p, Point(q), n_);
        if (d < best) best = d;
      }
      return;
    }
    const float dl = LowerBound<Measure>(nd.left, p);
    const float dr = LowerBound<Measure>(nd.right, p);
    // Only a strictly smaller distance can lower `best`.
    if (dl <= dr) {
      if (dl < best) NearestIn<Measure>(nd.left, p, best);
      if (dr < best) NearestIn<Measure>(nd.right, p, best);
    } else {
      if (dr < best) NearestIn<Measure>(nd.right, p, best);
      if (dl < best) NearestIn<Measure>(nd.left, p, best);
    }
  }

  template <class Measure, class Visit>
  void WithinIn(std::uint32_t node, const double* p, double radius, const Visit& visit) const {
    if (!(static_cast<double>(LowerBound<Measure>(node, p)) <= radius)) return;
    const Node& nd = nodes_[node];
    if (static_cast<double>(UpperBound<Measure>(node, p)) <= radius) {
      for (std::uint32_t q = nd.begin; q < nd.end; ++q) visit(ids_[q]);
      return;
    }
    if (nd.left == 0) {
      for (std::uint32_t q = nd.begin; q < nd.end; ++q) {
        if (static_cast<double>(MeasureDistance<Measure>(p, Point(q), n_)) <= radius) visit(ids_[q]);
      }
      return;
    }
    WithinIn<Measure>(nd.left, p, radius, visit);
    WithinIn<Measure>(nd.right, p, radius, visit);
  }

  template <class Visit>
  void InBoxIn(std::uint32_t node, const double* p, const double* r, const Visit& visit) const {
    const double* lo = Lo(node);
    const double* hi = Hi(node);
    bool whole = true;
    for (std::uint32_t f = 0; f < n_; ++f) {
      const double c = p[f] < lo[f] ? lo[f] : (p[f] > hi[f] ? hi[f] : p[f]);
      if (!(std::fabs(p[f] - c) <= r[f])) return;
      const double far = p[f] - lo[f] > hi[f] - p[f] ? lo[f] : hi[f];
      whole = whole && std::fabs(p[f] - far) <= r[f];
    }
    const Node& nd = nodes_[node];
    if (whole) {
      for (std::uint32_t q = nd.begin; q < nd.end; ++q) visit(ids_[q]);
      return;
    }
    if (nd.left == 0) {
      for (std::uint32_t q = nd.begin; q < nd.end; ++q) {
        const double* x = Point(q);
        bool inside = true;
        for (std::uint32_t f = 0; f < n_ && inside; ++f) inside = std::fabs(p[f] - x[f]) <= r[f];
        if (inside) visit(ids_[q]);
      }
      return;
    }
    InBoxIn(nd.left, p, r, visit);
    InBoxIn(nd.right, p, r, visit);
  }

  std::uint32_t n_ = 0;
  std::vector<Node> nodes_;
  std::vector<double> lo_;
  std::vector<double> hi_;
  std::vector<double> coords_;      // row-major, in tree order
  std::vector<std::uint32_t> ids_;  // position in the rows given, in tree order
};

/// Whether every input of every one of `rows` is finite: the index's bounds
/// hold only then.
bool AllInputsFinite(const InstanceTable& table, const std::vector<std::uint32_t>& rows);

}  // namespace velk
