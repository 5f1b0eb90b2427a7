// VELK-1 radii by the spatial index: each row's nearest conflicting row is
// looked up in the k-d trees of the output classes that disagree with its own,
// instead of sweeping every row.
#pragma once

#include <cstddef>
#include <functional>

#include "learn/index/index_limits.h"
#include "learn/learning_parameters.h"
#include "store/instance_table.h"
#include "store/training_options.h"

namespace velk {

/// Whether VELK-1's index beats the sweeps for `rows` rows of `inputs`
/// inputs under `tuning` and the distance `measure`: few inputs, and enough
/// rows for them.
bool ScalarIndexWins(const TrainingTuning& tuning, std::size_t rows, std::uint32_t inputs, const MeasureKernels& measure);

/// Most rows of a leaf of the index's trees for a training with `lp`.
std::uint32_t IndexLeafRows(const TrainingTuning& tuning, const LearningParameters& lp);

/// Sets radii(i)[0] = (nearest conflicting distance - EPSILON) * ALPHA of every
/// row, as the sweep does, on up to `workers` threads (with the vector unit's
/// code when `wide` and the processor has it); progress(rows) is
/// called on the calling thread as rows are done. Returns false, changing
/// nothing, where the index does not apply: no inputs, a non-finite input, or
/// more than `maxClasses` distinct output vectors. The trees' leaves hold up
/// to `leafRows` rows. Once `stopped()` is true the rows still to do are
/// left as they are.
bool ComputeScalarRadiiByIndex(InstanceTable& t, const LearningParameters& lp, unsigned workers, std::size_t maxClasses,
                               bool wide, const std::function<void(std::size_t rows)>& progress,
                               std::uint32_t leafRows = kKdTreeLeafRows,
                               const std::function<bool()>& stopped = [] { return false; });

}  // namespace velk
