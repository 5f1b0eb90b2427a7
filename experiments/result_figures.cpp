// The result values and the figures drawn from them once.
#include "experiments/result_figures.h"

#include <utility>

#include "experiments/cross_validation.h"

namespace velk {

TestResult TestResultOf(ResultHeading heading, double accuracy, std::uint32_t tested, std::uint32_t errors,
                        std::uint32_t kept, ConfusionMatrix matrix) {
  TestResult result{std::move(heading), accuracy, tested, errors, kept, std::move(matrix), {}};
  // A matrix without counts leaves perClass empty. The test reads result.matrix because the
  // parameter was moved from on the line above.
  if (!result.matrix.counts.empty()) result.perClass = ComputeClassFigures(result.matrix);
  return result;
}

CrossValidationResult CrossValidationResultOf(ResultHeading heading, CrossValidationFigures figures) {
  CrossValidationResult result;
  result.heading = std::move(heading);
  const CrossValidationTotals totals = TotalsOf(figures.folds);
  result.tested = totals.tested;
  result.errors = totals.errors;
  result.pooledAccuracy = totals.pooledAccuracy;
  result.foldSpread = totals.foldSpread;
  result.matrix = PooledMatrix(figures);
  result.perClass = ComputeClassFigures(result.matrix);
  // Moved only now: TotalsOf and PooledMatrix above still read the folds and the tally from the
  // parameter.
  result.figures = std::move(figures);
  return result;
}

// A size without runs gives an empty list.
std::vector<double> RunAccuracies(const PartitionSizeFigures& size) {
  std::vector<double> accuracies;
  accuracies.reserve(size.runs.size());
  for (const RunFigures& run : size.runs) accuracies.push_back(run.accuracy);
  return accuracies;
}

RandomTestResult RandomTestResultOf(ResultHeading heading, RandomTestFigures figures) {
  RandomTestResult result{std::move(heading), std::move(figures), {}};
  // Reads result.figures, since the parameter has been moved from. Every size adds one spread,
  // even a size without runs, so spreads[i] belongs to figures.sizes[i].
  for (const PartitionSizeFigures& size : result.figures.sizes) result.spreads.push_back(SpreadOf(RunAccuracies(size)));
  return result;
}

}  // namespace velk
