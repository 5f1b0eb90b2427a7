// VELK-2 boxes by sorted columns: each output class keeps every feature's
// values in ascending order, and so does a column of every row, so the first
// round of a row's separation (the count of conflicting rows each feature
// shuts out and the nearest gap) is a few binary searches, and the rows the
// first chosen feature leaves are one run of each class's sorted column.
// Rows are then taken in blocks of the same own class and first chosen
// feature, in the order of their value in it: their runs overlap, so a block
// copies the union of its runs once, as every row's rank in each feature's
// column of every row, and the later rounds compare those ranks with the
// bounds of what the row in hand keeps instead of gathering the rows it
// leaves one by one.
#pragma once

#include <cstddef>
#include <functional>

#include "learn/learning_parameters.h"
#include "store/instance_table.h"

namespace velk {

/// The radii the VELK-2 separation gives every row, as the sweep does, on up
/// to `workers` threads; rows from `firstImported` on came from rules and keep
/// the radii the separation does not fix. progress(rows) is called on the
/// calling thread. Returns false,
/// changing nothing, where it does not apply: a non-finite input or more
/// than `maxClasses` distinct output vectors. Once `stopped()` is true the
/// rows still to do are left as they are. `vectorUnit`: the later rounds
/// run on the processor's 256-bit vector unit when it has one (same results).
bool ComputeFeatureRadiiBySortedColumns(InstanceTable& t, const LearningParameters& lp, std::uint32_t firstImported,
                                        unsigned workers, std::size_t maxClasses,
                                        const std::function<void(std::size_t rows)>& progress,
                                        const std::function<bool()>& stopped = [] { return false; },
                                        bool vectorUnit = true);

}  // namespace velk
