// The pruning's choice of the next keeper without rescanning the candidates:
// the largest coverage count, the lowest rank on ties. Counts only fall, so
// a block of 64 counts keeps its best until that very count falls, and only
// then is rescanned; a tree over the blocks' best gives the overall best.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace velk {

class KeeperQueue {
 public:
  /// Counts of indices 0..n-1 (n below 2^32), ranked by index on ties.
  explicit KeeperQueue(std::vector<std::uint32_t> counts);
  /// The same, index k ranked ranks[k] on ties (distinct ranks below 2^32).
  KeeperQueue(std::vector<std::uint32_t> counts, std::vector<std::uint32_t> ranks);

  std::size_t size() const { return counts_.size(); }
  std::uint32_t count(std::size_t k) const { return counts_[k]; }
  /// Lowers the count of k by one (it must be above 0).
  void Lower(std::size_t k) {
    --counts_[k];
    Touch(k);
  }
  /// Lowers by one the count of every k of [first, last) that is live: bit
  /// k % 64 of live[k / 64] set (its count then must be above 0).
  void LowerLive(const std::uint32_t* first, const std::uint32_t* last, const std::uint64_t* live);
  /// The same from several threads at once, each on lists of its own: the
  /// counts fall by atomic steps, and the indices whose fall may change a
  /// block's best are added to `touched`, for Touched() once they are done.
  void LowerLiveShared(const std::uint32_t* first, const std::uint32_t* last, const std::uint64_t* live,
                       std::vector<std::uint32_t>& touched);
  /// What the falls of LowerLiveShared collected in `touched` change.
  void Touched(const std::vector<std::uint32_t>& touched) {
    for (const std::uint32_t k : touched) Touch(k);
  }
  /// Sets the count of k to 0.
  void Clear(std::size_t k) {
    counts_[k] = 0;
    Touch(k);
  }
  /// The index with the largest count, the lowest ranked among equal ones;
  /// size() when every count is 0.
  std::size_t Top();

 private:
  static constexpr std::size_t kBlock = 64;
  static constexpr std::uint32_t kNone = 0xffffffffu;
  // A best: its count above, the complement of its rank below, so that the
  // larger key is the better; key 0 (and index kNone) for none (no count
  // above 0).
  using Key = std::uint64_t;
  struct Best {
    Key key;
    std::uint32_t index;
  };
  Key KeyOf(std::size_t k) const {
    return counts_[k] == 0 ? 0 : (Key{counts_[k]} << 32) | (0xffffffffu - ranks_[k]);
  }
  static const Best& Better(const Best& a, const Best& b) { return a.key >= b.key ? a : b; }
  // Other counts of a block falling leave its best as it is: only a fall of
  // the best itself makes the block look again.
  void Touch(std::size_t k) {
    const std::size_t b = k / kBlock;
    if (!dirty_[b] && tree_[leaves_ + b].index == k) {
      dirty_[b] = 1;
      dirtyBlocks_.push_back(b);
    }
  }
  Best BestOfBlock(std::size_t b) const;

  std::vector<std::uint32_t> counts_;
  std::vector<std::uint32_t> ranks_;
  std::vector<unsigned char> dirty_;
  std::vector<std::size_t> dirtyBlocks_;
  std::size_t leaves_ = 1;  // blocks, rounded up to a power of two
  std::vector<Best> tree_;  // tree_[leaves_ + b]: best of block b
};

}  // namespace velk
