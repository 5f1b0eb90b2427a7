// The one place where row storage grows, so that a test can make it fail and
// see the "Out of Memory" path without exhausting the machine. Each Workbench
// holds its own seam, so every fresh one starts with it switched off.
#pragma once

#include <cstddef>
#include <vector>

namespace velk {

class RowAllocation {
 public:
  /// Test seam: the call after `calls` further successful calls throws
  /// std::bad_alloc (0 = the very next); a negative value switches this off.
  void FailAfter(long calls) { callsBeforeFailure_ = calls; }

 private:
  friend void AppendRowValues(RowAllocation& seam, std::vector<double>& block, std::size_t count);
  long callsBeforeFailure_ = -1;
};

/// Appends `count` zero reals to `block`. Throws std::bad_alloc, really or
/// when `seam` says so.
void AppendRowValues(RowAllocation& seam, std::vector<double>& block, std::size_t count);

}  // namespace velk
