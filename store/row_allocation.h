// The one place where row storage grows, so that a test can make it fail and
// see the "Out of Memory" path without exhausting the machine.
#pragma once

#include <cstddef>
#include <vector>

namespace velk {

/// Appends `count` zero reals to `block`. Throws std::bad_alloc.
void AppendRowValues(std::vector<double>& block, std::size_t count);

/// Test seam: the call after `calls` further successful calls throws
/// std::bad_alloc (0 = the very next); a negative value switches this off.
void FailRowAllocationAfter(long calls);

}  // namespace velk
