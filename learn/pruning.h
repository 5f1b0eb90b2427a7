// The second phase of training: pruning passes. Each pass makes the candidate
// (active, not yet processed) that covers the most other candidates with
// agreeing outputs a keeper and removes what it covers.
#pragma once

#include <cstdint>
#include <string>

#include "learn/measure_kernels.h"
#include "store/workbench.h"

namespace velk {

/// Runs the pruning passes k = 0, 1, ... until one finds no keeper, appending
/// the removed indices to `log`. Each candidate's coverage is counted once;
/// after a pass only the counts that the removed rows and the keeper change
/// are lowered (or, with many cover pairs, recounted when they come to the
/// top), so the keepers, removals and log equal a full rescan per pass.
/// Returns the number of rows removed (those removed before a stop).
std::uint32_t PruneInstances(Workbench& wb, std::string& log);
/// The same under the measure `measure` instead of the setting's.
std::uint32_t PruneInstances(Workbench& wb, std::string& log, const MeasureKernels& measure);

}  // namespace velk
