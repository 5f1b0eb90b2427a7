// The second phase of training: pruning passes. Each pass makes the candidate
// (active, not yet processed) that covers the most other candidates with
// agreeing outputs a keeper and removes what it covers.
#pragma once

#include <cstdint>
#include <string>

#include "store/workbench.h"

namespace velk {

/// 1 when row i covers row j: j != i, j active and unprocessed, outputs
/// agreeing, and j inside i's neighbourhood (border included).
int Covers(const Workbench& wb, std::uint32_t i, std::uint32_t j);

/// Number of rows that row i covers, by a scan of the table.
std::uint32_t CountCovered(const Workbench& wb, std::uint32_t i);

/// Deactivates every row that row i covers, in ascending order, adding each to
/// results.NumRemoved and appending " %u " with its index to `log`.
void RemoveCovered(Workbench& wb, std::uint32_t i, std::string& log);

/// Runs the pruning passes k = 0, 1, ... until one finds no keeper, appending
/// the removed indices to `log`. Each candidate's coverage is counted once;
/// after a pass only the counts that the removed rows and the keeper change
/// are lowered, so the keepers, removals and log equal a full rescan per pass.
void PruneInstances(Workbench& wb, std::string& log);

}  // namespace velk
