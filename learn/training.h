// Training: neighbourhood radii for every instance, then pruning passes that
// keep the instances covering the most agreeing ones; writes NAME.log.
#pragma once

#include <string>

#include "store/status.h"
#include "store/workbench.h"

namespace velk {

/// Computes the radii of the current LEARN_MODE, runs the pruning passes,
/// sets results.NumRemoved and writes base + ".log".
Status TrainInstances(Workbench& wb, const std::string& base);

/// TrainInstances when the table holds at least one instance; otherwise the
/// failure "At least one instance needs to be loaded!" (caption "Error").
Status TrainIfLoaded(Workbench& wb, const std::string& base);

}  // namespace velk
