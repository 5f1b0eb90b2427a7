// Coverage of the pruning candidates as sparse lists, found through the
// spatial index: for each candidate the candidates it covers and those that
// cover it, so their total size is the number of cover pairs and no N x N
// structure is needed at any size.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "learn/index/index_limits.h"
#include "learn/keeper_queue.h"
#include "learn/learning_parameters.h"
#include "learn/uninitialized_allocator.h"
#include "store/instance_table.h"

namespace velk {

class SparseCoverage {
 public:
  /// The coverage among `candidates` (ascending table rows), counted on up to
  /// `workers` threads (with the vector unit's code when `wide` and the
  /// processor has it). nullptr where the index does not apply: a non-finite
  /// input, more than `maxClasses` distinct output vectors, or more than
  /// `maxPairs` cover pairs. The trees' leaves hold up to `leafRows` rows.
  static std::unique_ptr<SparseCoverage> Build(const InstanceTable& t, const LearningParameters& lp,
                                               const std::vector<std::uint32_t>& candidates, unsigned workers,
                                               std::size_t maxClasses, std::size_t maxPairs, bool wide,
                                               std::uint32_t leafRows = kKdTreeLeafRows);

  /// The next keeper: the most coverage, the lowest row on ties; the
  /// number of candidates when no candidate covers any. Candidates go by
  /// numbers of the coverage's own (row() gives a number's table row).
  std::size_t Keeper() { return queue_.Top(); }

  /// Takes what the keeper covers and the keeper itself out of the
  /// candidates, lowers the counts of the candidates that covered them, and
  /// returns the removed table rows in ascending order.
  const std::vector<std::uint32_t>& Remove(std::size_t keeper);

  std::uint32_t row(std::size_t k) const { return rows_[k]; }
  /// Number of cover pairs among the candidates.
  std::size_t pairs() const { return pairs_; }

 private:
  // Candidate k (in the order of the range queries) is table row rows[k],
  // covers counts[k] candidates and is ranked ranks[k] on ties.
  SparseCoverage(std::vector<std::uint32_t> rows, std::vector<std::uint32_t> counts, std::vector<std::uint32_t> ranks,
                 unsigned workers)
      : workers_(std::max(1u, workers)),
        rows_(std::move(rows)),
        queue_(std::move(counts), std::move(ranks)),
        alive_((rows_.size() + 63) / 64, ~std::uint64_t{0}) {}

  // Lowers the counts of the live coverers of gone_, on the threads when
  // there are many.
  void LowerCoverers();

  unsigned workers_;
  std::vector<std::uint32_t> rows_;
  KeeperQueue queue_;
  std::vector<std::uint64_t> alive_;  // bit k % 64 of word k / 64: candidate k is live
  // Candidate k covers the coveredLength_[k] candidates from coveredFirst_[k]
  // (in the lists of coveredBlocks_) and is covered by
  // coverers_[coverersBegin_[k] .. coverersBegin_[k+1]).
  std::vector<std::vector<std::uint32_t>> coveredBlocks_;
  std::vector<const std::uint32_t*> coveredFirst_;
  std::vector<std::uint32_t> coveredLength_;
  std::size_t pairs_ = 0;
  std::vector<std::size_t> coverersBegin_;
  std::vector<std::uint32_t, UninitializedAllocator<std::uint32_t>> coverers_;
  std::vector<std::uint32_t> gone_;
  std::vector<std::size_t> shares_;                   // gone_ cut into pieces of about equal work
  std::vector<std::vector<std::uint32_t>> touched_;  // per worker
  std::vector<std::uint32_t> removedRows_;
};

}  // namespace velk
