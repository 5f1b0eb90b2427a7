// What a cross-validation measured: every fold's test and the predictions
// of all of them pooled.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "experiments/accuracy_spread.h"
#include "experiments/fold_assignment.h"
#include "learn/confusion_matrix.h"
#include "store/data_schema.h"

namespace velk {

/// One fold's test.
struct FoldFigures {
  std::uint32_t fold = 0;      ///< 1..K
  std::uint32_t tested = 0;
  std::uint32_t errors = 0;
  double accuracy = 0.0;       ///< percent, as the fold's report gives it
  std::uint32_t kept = 0;      ///< instances active after the fold's training
  /// One predictions row per example of the fold, in file order, each
  /// "EXAMPLE,FOLD," and the fields of a predictions file, ended by CR LF.
  std::string predictions;
};

/// Everything a cross-validation measured.
struct CrossValidationFigures {
  std::vector<FoldFigures> folds;
  ConfusionTally pooled;       ///< the predictions of every fold
  std::string folding;         ///< how the folds were made, as the report says it
  std::optional<DataSchema> schema;  ///< the names of CSV or ARFF data: the matrix's labels
  FoldAssignment assignment;   ///< the fold of every example
};

/// The folds taken together: the examples tested and the errors over all
/// of them, the pooled accuracy in percent and the spread of the folds'
/// accuracies.
struct CrossValidationTotals {
  std::uint32_t tested = 0;
  std::uint32_t errors = 0;
  double pooledAccuracy = 0.0;  ///< 0 with no example
  AccuracySpread foldSpread;
};

CrossValidationTotals TotalsOf(const std::vector<FoldFigures>& folds);

}  // namespace velk
