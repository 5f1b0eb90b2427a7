// Block bests and the tree over them, refreshed lazily at each choice.
#include "learn/keeper_queue.h"

#include <algorithm>
#include <atomic>
#include <numeric>

namespace velk {

KeeperQueue::KeeperQueue(std::vector<std::uint32_t> counts)
    : KeeperQueue(counts, [&] {
        std::vector<std::uint32_t> byIndex(counts.size());
        std::iota(byIndex.begin(), byIndex.end(), 0u);
        return byIndex;
      }()) {}

KeeperQueue::KeeperQueue(std::vector<std::uint32_t> counts, std::vector<std::uint32_t> ranks)
    : counts_(std::move(counts)), ranks_(std::move(ranks)) {
  const std::size_t blocks = (counts_.size() + kBlock - 1) / kBlock;
  while (leaves_ < blocks) leaves_ *= 2;
  dirty_.assign(blocks, 0);
  tree_.assign(2 * leaves_, Best{0, kNone});
  for (std::size_t b = 0; b < blocks; ++b) tree_[leaves_ + b] = BestOfBlock(b);
  for (std::size_t v = leaves_ - 1; v >= 1; --v) tree_[v] = Better(tree_[2 * v], tree_[2 * v + 1]);
}

KeeperQueue::Best KeeperQueue::BestOfBlock(std::size_t b) const {
  const std::size_t begin = b * kBlock;
  const std::size_t end = std::min(counts_.size(), begin + kBlock);
  // The largest count first (a loop the compiler makes vector code of),
  // then the lowest rank among the counts that equal it: the largest key.
  // Only a count above 0 makes a keeper (key 0 never wins).
  std::uint32_t most = 0;
  for (std::size_t k = begin; k < end; ++k) most = std::max(most, counts_[k]);
  if (most == 0) return Best{0, kNone};
  std::uint32_t at = kNone;
  std::uint32_t least = 0xffffffffu;
  for (std::size_t k = begin; k < end; ++k) {
    if (counts_[k] == most && ranks_[k] <= least) {
      least = ranks_[k];
      at = static_cast<std::uint32_t>(k);
    }
  }
  return Best{KeyOf(at), at};
}

void KeeperQueue::LowerLive(const std::uint32_t* first, const std::uint32_t* last, const std::uint64_t* live) {
  // The lists are long and their rows follow no pattern: no branch but on
  // a block's best falling, which is rare.
  std::uint32_t* counts = counts_.data();
  const Best* bests = tree_.data() + leaves_;
  for (; first != last; ++first) {
    const std::uint32_t k = *first;
    const std::uint32_t lower = static_cast<std::uint32_t>(live[k / 64] >> (k % 64)) & 1u;
    counts[k] -= lower;
    if ((lower & static_cast<std::uint32_t>(bests[k / kBlock].index == k)) != 0) Touch(k);
  }
}

void KeeperQueue::LowerLiveShared(const std::uint32_t* first, const std::uint32_t* last, const std::uint64_t* live,
                                  std::vector<std::uint32_t>& touched) {
  // Only the counts change while the threads run; the bests are read.
  const Best* bests = tree_.data() + leaves_;
  for (; first != last; ++first) {
    const std::uint32_t k = *first;
    if (((live[k / 64] >> (k % 64)) & 1u) == 0) continue;
    std::atomic_ref<std::uint32_t>(counts_[k]).fetch_sub(1, std::memory_order_relaxed);
    if (bests[k / kBlock].index == k) touched.push_back(k);
  }
}

std::size_t KeeperQueue::Top() {
  for (const std::size_t b : dirtyBlocks_) {
    dirty_[b] = 0;
    std::size_t v = leaves_ + b;
    tree_[v] = BestOfBlock(b);
    // Once a node keeps its best, so do the nodes above it.
    for (v /= 2; v >= 1; v /= 2) {
      const Best best = Better(tree_[2 * v], tree_[2 * v + 1]);
      if (best.key == tree_[v].key) break;
      tree_[v] = best;
    }
  }
  dirtyBlocks_.clear();
  return tree_[1].key == 0 ? counts_.size() : tree_[1].index;
}

}  // namespace velk
