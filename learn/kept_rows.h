// Classification over the kept rows only, on several threads: the active rows
// are copied, in their order, into a table of their own, so removed rows cost
// nothing; examples are independent and are classified a batch at a time.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "learn/measure_kernels.h"
#include "store/workbench.h"

namespace velk {

class KdTree;

class KeptRows {
 public:
  /// Copies the active rows of wb's table with the settings that choose, on
  /// up to `workers` threads; classifies against wb's table itself when
  /// every row is active or the copy does not fit in memory.
  KeptRows(const Workbench& wb, unsigned workers);
  ~KeptRows();
  /// The same under the measure `measure` instead of the setting's.
  KeptRows(const Workbench& wb, unsigned workers, const MeasureKernels& measure);

  /// chosen = ClassifyExample(wb, x) for the example x and, unless
  /// `confidence` is null, *confidence = ConfidenceFactor(wb, *chosen, x)
  /// where one is chosen; on the calling thread, from any number at once.
  ///
  /// The kept rows are scanned, stopping at the first that contains the
  /// example. When the scans of the first examples read more than half the
  /// rows on average (few examples are contained, or only by late rows), the
  /// thread that scanned the last of them builds a k-d tree of the kept rows
  /// while the others go on scanning, and later examples go through it: the
  /// lowest containing row (VELK-1 ball, VELK-2 box), else the nearest,
  /// lowest on ties. When the tree's first examples take longer than the
  /// scans of the first ones did, the rest are scanned again. Either way the
  /// same row is chosen.
  void ClassifyOne(const double* x, std::optional<std::uint32_t>& chosen, double* confidence = nullptr) const;
  /// The threads the runs classify on.
  unsigned workers() const { return workers_; }
  /// Whether examples now go through the index.
  bool indexed() const { return index_.load(std::memory_order_acquire) != nullptr; }

 private:
  const Workbench& scanned() const { return copied_ ? kept_ : full_; }
  // The example's row by the index, as a position among the scanned rows.
  std::optional<std::uint32_t> ClassifyByIndex(const KdTree& index, const double* x) const;
  // Counts how far the scan that chose `at` read, in `nanos`; after the
  // first examples, builds the index when the scans read more than half the
  // rows on average.
  void CountScan(const double* x, const std::optional<std::uint32_t>& at, std::uint64_t nanos) const;
  // Counts an example the index took `nanos` for; after as many as were
  // scanned first, goes back to scanning when they took longer.
  void CountTrial(std::uint64_t nanos) const;
  // The index of the scanned rows, published to the other threads.
  void BuildIndex() const;

  const Workbench& full_;
  unsigned workers_;
  const MeasureKernels& measure_;
  bool copied_ = false;
  Workbench kept_;
  std::vector<std::uint32_t> rows_;  // table row of each kept row
  std::uint32_t count_ = 0;          // rows scanned: the kept ones
  // The index: whether it may serve, the first examples' scans, the tree.
  bool indexable_ = false;
  mutable std::atomic<bool> decided_{false};
  mutable std::mutex probing_;
  mutable std::atomic<bool> tried_{false};
  // Under probing_: the first examples' scans, rows read and time, and the
  // index's first examples and time.
  mutable std::uint64_t scans_ = 0;
  mutable std::uint64_t rowsRead_ = 0;
  mutable std::uint64_t scanNanos_ = 0;
  mutable std::uint64_t trials_ = 0;
  mutable std::uint64_t trialNanos_ = 0;
  mutable std::unique_ptr<KdTree> owned_;
  mutable std::atomic<const KdTree*> index_{nullptr};
};

/// Examples read ahead and classified together by the runs.
inline constexpr std::size_t kExampleBatch = 2048;
/// Examples a thread classifies and formats at a time in the runs: few, as
/// an example's cost varies with how soon an instance contains it.
inline constexpr std::size_t kExamplesPerBlock = 4;

}  // namespace velk
