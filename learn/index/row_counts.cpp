// Rows taken out of the tree one by one, each node counting those still in,
// so that a count of the rows within a radius adds whole nodes at once.
#include "learn/index/kd_tree.h"

namespace velk {

void KdTree::KeepCounts() {
  nodeIn_.resize(nodes_.size());
  for (std::size_t node = 0; node < nodes_.size(); ++node) nodeIn_[node] = nodes_[node].end - nodes_[node].begin;
  rowIn_.assign(ids_.size(), 1);
}

void KdTree::TakeOut(std::uint32_t q) {
  rowIn_[q] = 0;
  std::uint32_t node = 0;
  for (;;) {
    --nodeIn_[node];
    const Node& nd = nodes_[node];
    if (nd.left == 0) return;
    node = q < nodes_[nd.left].end ? nd.left : nd.right;
  }
}

}  // namespace velk
