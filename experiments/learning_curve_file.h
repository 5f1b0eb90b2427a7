// The learning curve RESULT.curve.csv of a random test: per training-set
// size the accuracy of every run, their mean, standard deviation, minimum
// and maximum, and the mean number of instances kept by training.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "experiments/experiment_figures.h"
#include "store/status.h"

namespace velk {

/// The runs of one training-set size.
struct CurveSize {
  std::uint32_t partitionSize = 0;       ///< percent
  std::vector<double> accuracies;        ///< percent, one per run
  std::vector<std::uint32_t> kept;       ///< instances active after each run's training
};

/// "size,run1,...,runR,mean,sd,min,max,mean_kept" (R the most runs of any
/// size), then one line per size that ran; reals with six decimals, the
/// standard deviation the sample one (n − 1).
void WriteLearningCurve(std::ostream& out, const std::vector<CurveSize>& sizes);

/// Writes resultBase + ".curve.csv"; fails with a message naming the file.
Status SaveLearningCurve(const std::vector<CurveSize>& sizes, const std::string& resultBase);

/// The curve of a random test's figures: per size its runs' accuracies and kept instances.
std::vector<CurveSize> CurveOf(const RandomTestFigures& figures);

/// SaveLearningCurve of CurveOf(figures).
Status SaveLearningCurve(const RandomTestFigures& figures, const std::string& resultBase);

}  // namespace velk
