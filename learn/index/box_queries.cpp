// The k-d tree's box queries, which no measure enters: the rows within a
// box of half-widths around a point (compared feature by feature, exactly),
// and the lowest position whose own box holds a point.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "learn/index/byte_screen.h"
#include "learn/index/kd_tree.h"
#include "learn/index/leaf_storage.h"

namespace velk {

template <class T, class Visit>
void KdTree::InBoxEvery(const double* p, const double* r, const Visit& visit) const {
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
template <class T, class Visit, bool kCoded>
[[gnu::always_inline]] inline void KdTree::InBoxLoop(const double* p, const double* r, const Visit& visit) const {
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
template <class T, class Visit>
[[gnu::target("avx2")]] void KdTree::InBoxAvx2(const double* p, const double* r, const Visit& visit) const {
  // Box queries screen by bytes wherever city-block distances do.
  InBoxLoop<T, Visit, kCodedScreen<measure::CityBlock>>(p, r, visit);
}

void KdTree::InBoxRows(const double* p, const double* r, const VisitedRows& visit) const {
  if (empty()) return;
  // A point that is not finite makes the boxes' tests NaN: every row is
  // tested then.
  for (std::uint32_t f = 0; f < n_; ++f) {
    if (!std::isfinite(p[f])) return holdsFloats() ? InBoxEvery<float>(p, r, visit) : InBoxEvery<double>(p, r, visit);
  }
  if (holdsFloats()) return vectorUnit_ ? InBoxAvx2<float>(p, r, visit) : InBoxLoop<float>(p, r, visit);
  if (vectorUnit_) return InBoxAvx2<double>(p, r, visit);
  InBoxLoop<double>(p, r, visit);
}

void KdTree::AttachBoxes(const std::vector<double>& radii) {
  using kd_tree::Outward;
  rowRadii_.resize(ids_.size() * n_);
  for (std::size_t q = 0; q < ids_.size(); ++q) {
    std::copy_n(radii.data() + std::size_t{ids_[q]} * n_, n_, rowRadii_.data() + q * n_);
  }
  lowest_.resize(nodes_.size());
  reachBoxes_.assign(nodes_.size() * 2 * n_, 0.0f);
  // Children follow their parent in the nodes' order: from the last node
  // back, a node's children are done before it.
  for (std::size_t node = nodes_.size(); node-- > 0;) {
    const Node& nd = nodes_[node];
    float* lo = reachBoxes_.data() + node * 2 * n_;
    float* hi = lo + n_;
    if (nd.left != 0) {
      lowest_[node] = std::min(lowest_[nd.left], lowest_[nd.right]);
      const float* a = reachBoxes_.data() + std::size_t{nd.left} * 2 * n_;
      const float* b = reachBoxes_.data() + std::size_t{nd.right} * 2 * n_;
      for (std::uint32_t f = 0; f < n_; ++f) {
        lo[f] = std::min(a[f], b[f]);
        hi[f] = std::max(a[n_ + f], b[n_ + f]);
      }
      continue;
    }
    std::uint32_t low = kNone;
    std::fill_n(lo, n_, HUGE_VALF);
    std::fill_n(hi, n_, -HUGE_VALF);
    for (std::uint32_t q = nd.begin; q < nd.end; ++q) {
      low = std::min(low, ids_[q]);
      const double* r = rowRadii_.data() + std::size_t{q} * n_;
      bool never = false;
      for (std::uint32_t f = 0; f < n_; ++f) never = never || std::isnan(r[f]) || r[f] < 0.0;
      // A row no example can lie in widens nothing.
      if (never) continue;
      for (std::uint32_t f = 0; f < n_; ++f) {
        const double x = ValueAt(nd, q, f);
        // One float step further out than the rounding of x -/+ r: an
        // example outside is farther than r from x however the test rounds.
        lo[f] = std::min(lo[f], std::nextafter(Outward(x - r[f], -HUGE_VALF), -HUGE_VALF));
        hi[f] = std::max(hi[f], std::nextafter(Outward(x + r[f], HUGE_VALF), HUGE_VALF));
      }
    }
    lowest_[node] = low;
  }
}

std::uint32_t KdTree::LowestInBox(const double* p) const {
  if (empty()) return kNone;
  std::uint32_t best = kNone;
  std::uint32_t stack[64];
  int top = 0;
  stack[top++] = 0;
  while (top != 0) {
    const std::uint32_t node = stack[--top];
    if (lowest_[node] >= best) continue;
    const float* lo = reachBoxes_.data() + std::size_t{node} * 2 * n_;
    bool outside = false;
    for (std::uint32_t f = 0; f < n_ && !outside; ++f) {
      outside = p[f] < static_cast<double>(lo[f]) || p[f] > static_cast<double>(lo[n_ + f]);
    }
    if (outside) continue;
    const Node& nd = nodes_[node];
    if (nd.left != 0) {
      const bool leftFirst = lowest_[nd.left] <= lowest_[nd.right];
      stack[top++] = leftFirst ? nd.right : nd.left;
      stack[top++] = leftFirst ? nd.left : nd.right;
      continue;
    }
    for (std::uint32_t q = nd.begin; q < nd.end; ++q) {
      if (ids_[q] >= best) continue;
      const double* r = rowRadii_.data() + std::size_t{q} * n_;
      bool inside = true;
      for (std::uint32_t f = 0; f < n_ && inside; ++f) inside = std::fabs(ValueAt(nd, q, f) - p[f]) <= r[f];
      if (inside) best = ids_[q];
    }
  }
  return best;
}

}  // namespace velk
