// The pruning's choice of the next keeper without rescanning the candidates:
// the largest coverage count, the lowest index on ties. Counts only fall, so
// a block of 64 counts keeps its best until that very count falls, and only
// then is rescanned; a tree over the blocks' best gives the overall best.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace velk {

class KeeperQueue {
 public:
  /// At most 2^32 - 1 counts.
  explicit KeeperQueue(std::vector<std::uint32_t> counts);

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
  /// Sets the count of k to 0.
  void Clear(std::size_t k) {
    counts_[k] = 0;
    Touch(k);
  }
  /// The index with the largest count, the lowest among equal ones; size()
  /// when every count is 0.
  std::size_t Top();

 private:
  static constexpr std::size_t kBlock = 64;
  // A best as one number: its count above, the complement of its index
  // below, so that the larger of two is the better; 0 for none (no count
  // above 0).
  using Key = std::uint64_t;
  static Key KeyOf(std::uint32_t count, std::size_t k) {
    return count == 0 ? 0 : (Key{count} << 32) | (0xffffffffu - static_cast<std::uint32_t>(k));
  }
  static std::size_t IndexOf(Key key) { return 0xffffffffu - static_cast<std::uint32_t>(key); }
  // Other counts of a block falling leave its best as it is: only a fall of
  // the best itself makes the block look again.
  void Touch(std::size_t k) {
    const std::size_t b = k / kBlock;
    if (!dirty_[b] && tree_[leaves_ + b] != 0 && IndexOf(tree_[leaves_ + b]) == k) {
      dirty_[b] = 1;
      dirtyBlocks_.push_back(b);
    }
  }
  Key BestOfBlock(std::size_t b) const;

  std::vector<std::uint32_t> counts_;
  std::vector<unsigned char> dirty_;
  std::vector<std::size_t> dirtyBlocks_;
  std::size_t leaves_ = 1;  // blocks, rounded up to a power of two
  std::vector<Key> tree_;   // tree_[leaves_ + b]: best of block b
};

}  // namespace velk
