// Filling the k-d tree's leaves and inner nodes once the nodes are laid out
// (the layout is described in leaf_storage.h).
#include "learn/index/leaf_storage.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <vector>

#include "learn/index/kd_tree.h"
#include "store/instance_table.h"

namespace velk {

// Node `node`'s halfWidest_ and, for an inner node, its children's boxes;
// for a leaf, its rows' values (doubleCoords_ or floatCoords_, the one
// sized), then its byte codes.
void KdTree::PrepareNode(std::uint32_t node, const InstanceTable& table, const std::vector<std::uint32_t>& rows,
                         const std::vector<std::uint32_t>& order, const double* copied) {
  float widest = 0.0f;
  for (std::uint32_t f = 0; f < n_; ++f) widest = std::max(widest, Hi(node)[f] - Lo(node)[f]);
  halfWidest_[node] = widest * 0.499f;
  const Node& nd = nodes_[node];
  if (nd.left != 0) {
    float* to = childStore_.data() + childStart_ + std::size_t{node} * 4 * n_;
    std::copy_n(Lo(nd.left), 2 * n_, to);
    std::copy_n(Lo(nd.right), 2 * n_, to + 2 * n_);
    return;
  }
  const std::uint32_t size = nd.end - nd.begin;
  auto fill = [&](auto* leaf) {
    using T = std::remove_pointer_t<decltype(leaf)>;
    for (std::uint32_t q = 0; q < size; ++q) {
      const double* x =
          copied != nullptr ? copied + std::size_t{nd.begin + q} * n_ : table.inputs(rows[order[nd.begin + q]]);
      for (std::uint32_t f = 0; f < n_; ++f) leaf[std::size_t{f} * size + q] = static_cast<T>(x[f]);
    }
  };
  if (holdsFloats()) {
    fill(floatCoords_.data() + std::size_t{nd.begin} * n_);
  } else {
    fill(doubleCoords_.data() + std::size_t{nd.begin} * n_);
  }
  CodeLeaf(node);
  SortLeafByCodeSum(node);
  QuadLeaf(node);
}

}  // namespace velk
