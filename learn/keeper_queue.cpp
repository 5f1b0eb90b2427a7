// Block bests and the tree over them, refreshed lazily at each choice.
#include "learn/keeper_queue.h"

#include <algorithm>

namespace velk {

KeeperQueue::KeeperQueue(std::vector<std::uint32_t> counts) : counts_(std::move(counts)) {
  const std::size_t blocks = (counts_.size() + kBlock - 1) / kBlock;
  while (leaves_ < blocks) leaves_ *= 2;
  dirty_.assign(blocks, 0);
  tree_.assign(2 * leaves_, 0);
  for (std::size_t b = 0; b < blocks; ++b) tree_[leaves_ + b] = BestOfBlock(b);
  for (std::size_t v = leaves_ - 1; v >= 1; --v) tree_[v] = std::max(tree_[2 * v], tree_[2 * v + 1]);
}

KeeperQueue::Key KeeperQueue::BestOfBlock(std::size_t b) const {
  const std::size_t begin = b * kBlock;
  const std::size_t end = std::min(counts_.size(), begin + kBlock);
  // The largest count first (a loop the compiler turns into vector steps),
  // then the first index holding it.
  std::uint32_t most = 0;
  for (std::size_t k = begin; k < end; ++k) most = std::max(most, counts_[k]);
  if (most == 0) return 0;  // only a count above 0 makes a keeper
  std::size_t k = begin;
  while (counts_[k] != most) ++k;
  return KeyOf(most, k);
}

void KeeperQueue::LowerLive(const std::uint32_t* first, const std::uint32_t* last, const std::uint64_t* live) {
  // The lists are long and their rows follow no pattern: no branch but on
  // a block's best falling, which is rare.
  std::uint32_t* counts = counts_.data();
  const Key* bests = tree_.data() + leaves_;
  for (; first != last; ++first) {
    const std::uint32_t k = *first;
    const std::uint32_t lower = static_cast<std::uint32_t>(live[k / 64] >> (k % 64)) & 1u;
    counts[k] -= lower;
    if ((lower & static_cast<std::uint32_t>(IndexOf(bests[k / kBlock]) == k)) != 0) Touch(k);
  }
}

std::size_t KeeperQueue::Top() {
  for (const std::size_t b : dirtyBlocks_) {
    dirty_[b] = 0;
    std::size_t v = leaves_ + b;
    tree_[v] = BestOfBlock(b);
    // Once a node keeps its best, so do the nodes above it.
    for (v /= 2; v >= 1; v /= 2) {
      const Key best = std::max(tree_[2 * v], tree_[2 * v + 1]);
      if (best == tree_[v]) break;
      tree_[v] = best;
    }
  }
  dirtyBlocks_.clear();
  return tree_[1] == 0 ? counts_.size() : IndexOf(tree_[1]);
}

}  // namespace velk
