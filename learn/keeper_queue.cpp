// Block bests and the tree over them, refreshed lazily at each choice.
#include "learn/keeper_queue.h"

#include <algorithm>

namespace velk {

KeeperQueue::KeeperQueue(std::vector<std::uint32_t> counts) : counts_(std::move(counts)) {
  const std::size_t blocks = (counts_.size() + kBlock - 1) / kBlock;
  while (leaves_ < blocks) leaves_ *= 2;
  dirty_.assign(blocks, 0);
  tree_.assign(2 * leaves_, counts_.size());
  for (std::size_t b = 0; b < blocks; ++b) tree_[leaves_ + b] = BestOfBlock(b);
  for (std::size_t v = leaves_ - 1; v >= 1; --v) tree_[v] = Better(tree_[2 * v], tree_[2 * v + 1]);
}

std::size_t KeeperQueue::Better(std::size_t a, std::size_t b) const {
  const std::size_t none = counts_.size();
  if (a == none) return b;
  if (b == none) return a;
  if (counts_[a] != counts_[b]) return counts_[a] > counts_[b] ? a : b;
  return std::min(a, b);
}

std::size_t KeeperQueue::BestOfBlock(std::size_t b) const {
  std::size_t best = counts_.size();
  std::uint32_t most = 0;
  const std::size_t end = std::min(counts_.size(), (b + 1) * kBlock);
  // Only a count above 0 makes a keeper; strictly larger keeps the lowest.
  for (std::size_t k = b * kBlock; k < end; ++k) {
    if (counts_[k] > most) {
      most = counts_[k];
      best = k;
    }
  }
  return best;
}

std::size_t KeeperQueue::Top() {
  for (const std::size_t b : dirtyBlocks_) {
    dirty_[b] = 0;
    std::size_t v = leaves_ + b;
    tree_[v] = BestOfBlock(b);
    for (v /= 2; v >= 1; v /= 2) tree_[v] = Better(tree_[2 * v], tree_[2 * v + 1]);
  }
  dirtyBlocks_.clear();
  return leaves_ >= 1 && !tree_.empty() ? tree_[1] : counts_.size();
}

}  // namespace velk
