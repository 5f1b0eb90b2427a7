// The pruning's choice of the next keeper without rescanning the candidates:
// the largest coverage count, the lowest index on ties. Counts only fall, so
// a block of 64 counts is rescanned only after one of its counts changed, and
// a tree over the blocks' best gives the overall best.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace velk {

class KeeperQueue {
 public:
  explicit KeeperQueue(std::vector<std::uint32_t> counts);

  std::size_t size() const { return counts_.size(); }
  std::uint32_t count(std::size_t k) const { return counts_[k]; }
  /// Lowers the count of k by one (it must be above 0).
  void Lower(std::size_t k) {
    --counts_[k];
    Touch(k);
  }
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
  void Touch(std::size_t k) {
    const std::size_t b = k / kBlock;
    if (!dirty_[b]) {
      dirty_[b] = 1;
      dirtyBlocks_.push_back(b);
    }
  }
  // The better of two indices (size() stands for none).
  std::size_t Better(std::size_t a, std::size_t b) const;
  std::size_t BestOfBlock(std::size_t b) const;

  std::vector<std::uint32_t> counts_;
  std::vector<unsigned char> dirty_;
  std::vector<std::size_t> dirtyBlocks_;
  std::size_t leaves_ = 1;            // blocks, rounded up to a power of two
  std::vector<std::size_t> tree_;     // tree_[leaves_ + b]: best of block b
};

}  // namespace velk
