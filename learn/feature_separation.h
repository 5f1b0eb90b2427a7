// VELK-2 boxes by sorted columns: each output class keeps every feature's
// values in ascending order, so the first round of a row's separation (the
// count of conflicting rows each feature shuts out and the nearest gap) is a
// few binary searches, and the rows the first chosen feature leaves are one
// run of each sorted column. Later rounds work on those rows copied column by
// column.
#pragma once

#include <cstddef>
#include <functional>

#include "store/workbench.h"

namespace velk {

/// The radii the VELK-2 separation gives every row, as the sweep does, on up
/// to `workers` threads; progress(rows) on the calling thread. Returns false,
/// changing nothing, where it does not apply: a non-finite input or more
/// than `maxClasses` distinct output vectors.
bool ComputeFeatureRadiiBySortedColumns(Workbench& wb, unsigned workers, std::size_t maxClasses,
                                        const std::function<void(std::size_t rows)>& progress);

}  // namespace velk
