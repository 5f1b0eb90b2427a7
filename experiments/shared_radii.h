// VELK-1 radii shared by settings: a row's radius is (d - EPSILON) * ALPHA,
// where d, the distance to its nearest conflicting row, depends only on the
// table, the measure and DELTA. A tuning computes d once per fold and
// measure and trains every ALPHA and EPSILON from it.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "learn/run_figures.h"
#include "store/status.h"
#include "store/workbench.h"

namespace velk {

/// Whether the settings' training can start from shared distances: VELK-1
/// on a table with inputs.
bool SharesRadii(const LearningSettings& settings, const InstanceTable& table);

/// Every row's distance to its nearest conflicting row (1e8 when none
/// conflicts) under the measure and DELTA of `wb.settings`: the VELK-1 radii
/// with ALPHA 1 and EPSILON 0. The table's radii are overwritten; nothing
/// else of it changes.
std::vector<double> NearestConflictDistances(Workbench& wb);

/// The training RunTraining gives with the settings in `wb` (VELK-1, whose
/// measure and DELTA gave `distances`), the radii taken from the distances
/// instead of computed: the same radii, keepers, figures and log.
Status TrainFromDistances(Workbench& wb, const std::vector<double>& distances, std::ostream& out,
                          const std::string& logFile, TrainingFigures* figures = nullptr);

}  // namespace velk
