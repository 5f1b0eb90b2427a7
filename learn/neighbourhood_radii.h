// The first phase of training: every instance's neighbourhood, kept clear of
// the instances whose outputs do not agree with it. VELK-1 gives one radius
// (element 0 of `radii`), VELK-2 one radius per feature (a box).
#pragma once

#include "learn/measure_kernels.h"
#include "store/workbench.h"

namespace velk {

/// VELK-1: radii(i)[0] = (nearest conflicting distance - EPSILON) * ALPHA, the
/// nearest distance starting at 1e8. Every row takes part, whatever its flags.
void ComputeScalarRadii(Workbench& wb);
/// The same under the measure `measure` instead of the setting's.
void ComputeScalarRadii(Workbench& wb, const MeasureKernels& measure);

/// VELK-2: each row's box by greedy separation, the feature that shuts out the
/// most remaining conflicting rows first (then the wider nearest gap, then the
/// lower feature); radius = ALPHA * gap - EPSILON. Rows imported from rules
/// (RulesImported, from InstancesBeforeImport on) keep their unfixed radii.
void ComputeFeatureRadii(Workbench& wb);

}  // namespace velk
