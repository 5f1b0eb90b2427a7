// Building the counting tree: each node is split at the median of its
// widest coordinate until it holds at most a leaf's points.
#include "learn/counting_tree.h"

#include <algorithm>
#include <numeric>

namespace velk {

// Builds the tree by splitting index ranges of `order`, and copies the coordinates only at the
// end, in the final order, so that each node covers one contiguous run of positions. The ids are
// permuted the same way, and positions_ leads from a point's original index to its new place.
CountingTree::CountingTree(const std::vector<double>& coords, std::vector<std::uint32_t> ids, std::uint32_t dims,
                           std::uint32_t leafRows)
    : dims_(dims), ids_(std::move(ids)) {
  const auto n = static_cast<std::uint32_t>(ids_.size());
  const std::uint32_t leaf = std::max<std::uint32_t>(1, leafRows);
  std::vector<std::uint32_t> order(n);
  std::iota(order.begin(), order.end(), 0u);
  nodes_.push_back(Node{0, n, 0, n});
  bounds_.assign(std::size_t{2} * dims_, 0.0);
  // Nodes still to split; a node's bounds are set when it is taken.
  std::vector<std::uint32_t> pending{0};
  while (!pending.empty()) {
    const std::uint32_t v = pending.back();
    pending.pop_back();
    const std::uint32_t begin = nodes_[v].begin;
    const std::uint32_t end = nodes_[v].end;
    // Taken afresh for each node, since the resize below may move the storage. Lows come first,
    // then highs: with 3 dimensions, node 2 has its lows at 12 and its highs at 15.
    double* lo = bounds_.data() + std::size_t{v} * 2 * dims_;
    double* hi = lo + dims_;
    std::uint32_t widest = 0;
    double spread = 0.0;
    for (std::uint32_t f = 0; f < dims_; ++f) {
      double a = 0.0;
      double b = 0.0;
      for (std::uint32_t k = begin; k < end; ++k) {
        const double x = coords[std::size_t{order[k]} * dims_ + f];
        if (k == begin || x < a) a = x;
        if (k == begin || x > b) b = x;
      }
      lo[f] = a;
      hi[f] = b;
      if (b - a > spread) {
        spread = b - a;
        widest = f;
      }
    }
    // Points that all coincide stay in one leaf, however many.
    if (end - begin <= leaf || !(spread > 0.0)) continue;
    // At least two points remain here, so neither half is empty: 5 points split into 2 and 3.
    const std::uint32_t mid = begin + (end - begin) / 2;
    // Only partitions around mid; points equal to the median may fall on both sides.
    std::nth_element(order.begin() + begin, order.begin() + mid, order.begin() + end,
                     [&](std::uint32_t a, std::uint32_t b) {
                       return coords[std::size_t{a} * dims_ + widest] < coords[std::size_t{b} * dims_ + widest];
                     });
    // The children are adjacent, so the right one is found at left + 1.
    const auto left = static_cast<std::uint32_t>(nodes_.size());
    nodes_[v].left = left;
    nodes_.push_back(Node{begin, mid, 0, mid - begin});
    nodes_.push_back(Node{mid, end, 0, end - mid});
    bounds_.resize(nodes_.size() * 2 * dims_);
    pending.push_back(left + 1);
    pending.push_back(left);
  }
  coords_.resize(std::size_t{n} * dims_);
  std::vector<std::uint32_t> sortedIds(n);
  positions_.resize(n);
  for (std::uint32_t p = 0; p < n; ++p) {
    std::copy_n(coords.begin() + static_cast<std::ptrdiff_t>(std::size_t{order[p]} * dims_), dims_,
                coords_.begin() + static_cast<std::ptrdiff_t>(std::size_t{p} * dims_));
    sortedIds[p] = ids_[order[p]];
    // The inverse of `order`: {2, 0, 1} gives positions {1, 2, 0}.
    positions_[order[p]] = p;
  }
  ids_ = std::move(sortedIds);
  in_.assign(n, 1);
}

}  // namespace velk
