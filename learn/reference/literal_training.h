// The training algorithm written out step by step, with nothing cached and
// nothing spread over threads: the yardstick that tests and the benchmark
// hold the fast training against. Not linked into the product.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "learn/distance.h"
#include "learn/run_figures.h"
#include "store/status.h"
#include "store/workbench.h"

namespace velk::reference {

/// The distance of the n features of a and b.
using Distance = std::function<float(const double* a, const double* b, std::uint32_t n)>;

/// InputDistance under the workbench's DistanceMeasure.
inline Distance SettingsDistance(const Workbench& wb) {
  const Metric measure = wb.settings.DistanceMeasure;
  return [measure](const double* a, const double* b, std::uint32_t n) { return InputDistance(a, b, n, measure); };
}

/// VELK-1 radius of every row: nearest conflicting distance, less EPSILON, times ALPHA.
void LiteralComputeScalarRadii(Workbench& wb);

/// VELK-2 radii of every row by the greedy feature-by-feature separation.
void LiteralComputeFeatureRadii(Workbench& wb);

/// 1 when row i covers row j under the current LEARN_MODE and flags.
int LiteralCovers(const Workbench& wb, std::uint32_t i, std::uint32_t j);

/// Number of rows that row i covers.
std::uint32_t LiteralCountCovered(const Workbench& wb, std::uint32_t i);

/// Deactivates every row that row i covers, in ascending order, adding each to
/// `removed` and appending " %u " with its index to `log`.
void LiteralRemoveCovered(Workbench& wb, std::uint32_t i, std::string& log, std::uint32_t& removed);

/// One pruning pass: scans every candidate, removes what the best one covers
/// (appending " %u " per removed row to `log`, counting them in `removed`);
/// 1 when it chose a keeper.
int LiteralPruningPass(Workbench& wb, std::uint32_t k, std::string& log, std::uint32_t& removed);

/// Radii, passes and the log text, exactly as the training writes it; the
/// training's figures in `figures` when given.
std::string LiteralTrainingLog(Workbench& wb, TrainingFigures* figures = nullptr);
/// The same with `distance` as the measure instead of the setting's.
std::string LiteralTrainingLog(Workbench& wb, const Distance& distance, TrainingFigures* figures = nullptr);

/// LiteralTrainingLog written to base + ".log".
Status LiteralTrainInstances(Workbench& wb, const std::string& base, TrainingFigures* figures = nullptr);
Status LiteralTrainInstances(Workbench& wb, const std::string& base, const Distance& distance,
                             TrainingFigures* figures = nullptr);

}  // namespace velk::reference
