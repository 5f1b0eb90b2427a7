// Classification over the kept rows only, on several threads: the active rows
// are copied, in their order, into a table of their own, so removed rows cost
// nothing; examples are independent and are classified a batch at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "store/workbench.h"

namespace velk {

class KeptRows {
 public:
  /// Copies the active rows of wb's table with the settings that choose, on
  /// up to `workers` threads; classifies against wb's table itself when
  /// every row is active or the copy does not fit in memory.
  KeptRows(const Workbench& wb, unsigned workers);

  /// chosen = ClassifyExample(wb, x) for the example x and, unless
  /// `confidence` is null, *confidence = ConfidenceFactor(wb, *chosen, x)
  /// where one is chosen; on the calling thread, from any number at once.
  void ClassifyOne(const double* x, std::optional<std::uint32_t>& chosen, double* confidence = nullptr) const;
  /// The threads the runs classify on.
  unsigned workers() const { return workers_; }

 private:
  const Workbench& full_;
  unsigned workers_;
  bool copied_ = false;
  Workbench kept_;
  std::vector<std::uint32_t> rows_;  // table row of each kept row
};

/// Examples read ahead and classified together by the runs.
inline constexpr std::size_t kExampleBatch = 2048;
/// Examples a thread classifies and formats at a time in the runs: few, as
/// an example's cost varies with how soon an instance contains it.
inline constexpr std::size_t kExamplesPerBlock = 4;

}  // namespace velk
