// The pruning's coverage counted on demand. A candidate's count of the live
// candidates its neighbourhood holds only falls as candidates go, so a count
// once taken bounds it from above: the candidates wait in a queue by their
// bounds, and the top ones are recounted over the live candidates until a
// fresh count beats every bound left. With grouped outputs the counts go
// through the search index of each class (each query costs what the first
// count of that candidate cost, at most); otherwise one tree that also holds
// the outputs keeps per node how many are still live. Memory grows with the
// candidates, never with the pairs a neighbourhood covers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "learn/counting_tree.h"
#include "learn/learning_parameters.h"
#include "store/instance_table.h"
#include "store/training_options.h"

namespace velk {

class KdTree;

class LazyCoverage {
 public:
  /// The coverage among `candidates` (ascending table rows), first counted on
  /// up to `workers` threads, recounted on as many at once. Candidates whose
  /// outputs fall into at most tuning.maxOutputClasses distinct vectors get
  /// a search index per output class; otherwise one counting tree, with
  /// leaves of up to tuning.coverageLeafRows points, also holds the outputs. nullptr where a tree's bounds would not hold (an input, or an
  /// output of ungrouped outputs, not finite), or when `stopped()` turned true
  /// during the first count.
  static std::unique_ptr<LazyCoverage> Build(const InstanceTable& t, const LearningParameters& lp,
                                             std::vector<std::uint32_t> candidates, unsigned workers,
                                             const TrainingTuning& tuning, std::function<bool()> stopped);

  ~LazyCoverage();

  /// The next keeper: the most coverage, the lowest row on ties; the number
  /// of candidates when none covers any, or when `stopped()` turned true.
  std::size_t Keeper();

  /// Takes what the keeper covers and the keeper itself out of the
  /// candidates, and returns the removed table rows in ascending order.
  const std::vector<std::uint32_t>& Remove(std::size_t keeper);

  std::uint32_t row(std::size_t k) const { return candidates_[k]; }

 private:
  LazyCoverage(const InstanceTable& t, const LearningParameters& lp);

  // The search index of each class (its queries report candidates), and
  // the first bound of every candidate into heap_ through it.
  void CountFirstByIndex(const std::vector<std::vector<std::uint32_t>>& members, unsigned workers,
                         const TrainingTuning& tuning);
  // The counting trees of ungrouped outputs, and the first bounds.
  void BuildCountingTrees(const std::vector<std::vector<std::uint32_t>>& members, unsigned workers,
                          std::uint32_t leafRows);
  // By the search index: the number of live candidates (itself excluded)
  // that candidate k's neighbourhood holds, or those candidates after `out`.
  std::uint32_t CountInIndex(std::size_t k) const;
  void CoveredInIndex(std::size_t k, std::vector<std::uint32_t>& out) const;
  // The live candidates (itself excluded) that candidate k's neighbourhood holds.
  std::uint32_t CountOf(std::size_t k) const;
  // The same by the counting trees.
  std::uint32_t CountInTrees(std::size_t k) const;
  // visit(tree, region) for each counting tree that candidate k's
  // neighbourhood looks in, with that neighbourhood.
  template <class Visit>
  void ForEachCovered(std::size_t k, const Visit& visit) const;

  const InstanceTable& t_;
  LearningParameters lp_;
  std::function<bool()> stopped_;
  std::vector<std::uint32_t> candidates_;
  bool withOutputs_ = false;  // one tree that also holds the outputs
  std::vector<std::unique_ptr<KdTree>> index_;         // per class, with grouped outputs
  std::vector<std::unique_ptr<CountingTree>> trees_;  // otherwise: one, outputs included
  std::vector<std::vector<std::uint32_t>> searched_;  // per class: the trees its neighbourhoods look in
  std::vector<std::uint32_t> classOf_;                // per candidate
  std::vector<std::uint32_t> positionOf_;             // per candidate: its position in its class's tree
  std::vector<unsigned char> live_;
  // The max-heap of bounds: the count above, the complement of the candidate
  // below, so that the larger key wins and the lower row on ties.
  std::vector<std::uint64_t> heap_;
  // Whether candidate k's bound is still its count: counted since the last
  // removal, or before it with every keeper since far from its ball.
  bool StillCounted(std::size_t k);

  std::vector<std::uint32_t> countedAt_;  // per candidate: removals_ when its bound was counted
  std::uint32_t removals_ = 0;            // keepers removed so far
  std::vector<std::uint32_t> keepers_;    // the keeper of each removal
  bool apartTest_ = false;                // VELK-1 under a measure that keeps the triangle inequality
  unsigned workers_ = 1;
  std::size_t batchSize_ = 1;             // bounds recounted at once
  std::vector<std::uint32_t> batch_;
  std::vector<std::uint32_t> fresh_;
  std::vector<std::uint32_t> gone_;
  std::vector<std::uint32_t> removedRows_;
};

}  // namespace velk
