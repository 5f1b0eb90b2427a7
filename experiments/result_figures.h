// The figures of one result as both front ends show it: the fields of the
// result box's JSON line, the window's tables and charts, and the files
// drawn from them all take this value instead of reading reports back or
// matching the texts of boxes. Each kind carries the data set it is about,
// the learning mode and the elapsed time; the spreads (mean, deviation,
// extremes) are computed here once.
#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "experiments/accuracy_spread.h"
#include "experiments/cross_validation_figures.h"
#include "experiments/experiment_figures.h"
#include "learn/confusion_matrix.h"
#include "store/learning_settings.h"

namespace velk {

/// What every result names: the data set (its bare name), the learning
/// mode it ran in and its elapsed calendar seconds.
struct ResultHeading {
  std::string dataName;
  LearnMode mode = LearnMode::Velk1;
  std::int64_t elapsedSeconds = 0;
};

/// A training of the session's table.
struct TrainingResult {
  ResultHeading heading;
  std::uint32_t instances = 0;
  std::uint32_t inputs = 0;
  std::uint32_t outputs = 0;
  std::uint32_t removed = 0;    ///< rows deactivated by the training
  std::uint32_t features = 0;   ///< features the kept rows still use
  std::uint32_t kept() const { return instances - removed; }
};

/// An accuracy test of the trained table.
struct TestResult {
  ResultHeading heading;
  double accuracy = 0.0;        ///< percent
  std::uint32_t tested = 0;
  std::uint32_t errors = 0;
  std::uint32_t kept = 0;       ///< active rows of the table tested
  /// Rows actual, columns predicted, the last column unclassified; its
  /// classes labelled by the data set's names. Empty when the test's
  /// predictions are not known (a result recalled from the history).
  ConfusionMatrix matrix;
  PerClassFigures perClass;     ///< drawn from `matrix`
};

/// A cross-validation: every fold, the pooled predictions and their figures.
struct CrossValidationResult {
  ResultHeading heading;
  CrossValidationFigures figures;  ///< the folds as they ran, the pooled tally
  // Over all folds, as the report gives them (TotalsOf).
  std::uint32_t tested = 0;
  std::uint32_t errors = 0;
  double pooledAccuracy = 0.0;     ///< percent, from tested and errors
  AccuracySpread foldSpread;       ///< of the folds' accuracies
  ConfusionMatrix matrix;          ///< of the pooled predictions, labelled
  PerClassFigures perClass;
};

/// A random test: every training-set size with its runs.
struct RandomTestResult {
  ResultHeading heading;
  RandomTestFigures figures;
  /// Per size (in the order of figures.sizes), the spread of its runs'
  /// accuracies: the learning curve's points.
  std::vector<AccuracySpread> spreads;
};

/// A batch training of the data sets of a list.
struct BatchResult {
  ResultHeading heading;
  BatchFigures figures;
};

/// The figures of the last result, or none.
using ResultFigures =
    std::variant<std::monostate, TrainingResult, TestResult, CrossValidationResult, RandomTestResult, BatchResult>;

/// A test's result from its counts and the matrix of its predictions
/// (already labelled; empty when they are not known).
TestResult TestResultOf(ResultHeading heading, double accuracy, std::uint32_t tested, std::uint32_t errors,
                        std::uint32_t kept, ConfusionMatrix matrix);

/// The result of a cross-validation: its totals, the spread of its folds and
/// the pooled matrix labelled as PooledMatrix labels it.
CrossValidationResult CrossValidationResultOf(ResultHeading heading, CrossValidationFigures figures);

/// The result of a random test, its spreads per size.
RandomTestResult RandomTestResultOf(ResultHeading heading, RandomTestFigures figures);

/// The accuracies of the runs of one size, in run order.
std::vector<double> RunAccuracies(const PartitionSizeFigures& size);

}  // namespace velk
