// The files of a cross-validation: the readable report RESULT.cv.out, the
// per-fold table RESULT.cv.csv, the pooled RESULT.matrix.csv and every
// example's prediction in RESULT.cv.predictions.csv.
#pragma once

#include <ostream>
#include <string>

#include "experiments/cross_validation.h"
#include "store/files_in_order.h"
#include "store/status.h"

namespace velk {

/// Per fold its figures, then the pooled accuracy, the mean and standard
/// deviation over the folds, the pooled confusion matrix and the per-class
/// figures. `heading` says how the folds were made.
void WriteCrossValidationReport(std::ostream& out, const CrossValidationFigures& figures,
                                const std::string& dataSetName, const std::string& heading,
                                const ConfusionMatrix& matrix);

/// The pooled accuracy, the mean and standard deviation over the folds, the
/// confusion matrix and the per-class figures: what the report ends with.
std::string CrossValidationSummary(const CrossValidationFigures& figures, const ConfusionMatrix& matrix);

/// "fold,tested,errors,accuracy,kept", then one line per fold, the accuracy
/// in percent with six decimals.
void WriteCrossValidationTable(std::ostream& out, const CrossValidationFigures& figures);

/// Writes the four files beside resultBase; fails naming the file.
Status SaveCrossValidation(const CrossValidationFigures& figures, const std::string& dataSetName,
                           const std::string& heading, const std::string& resultBase);

/// The same with the matrix given, the four written side by side through
/// `each` when given (WriteFilesInOrder), their folder syncs put off to
/// `folderSyncs` when given.
Status SaveCrossValidation(const CrossValidationFigures& figures, const std::string& dataSetName,
                           const std::string& heading, const ConfusionMatrix& matrix, const std::string& resultBase,
                           const ForEachIndex& each = {}, PutOffFolderSyncs* folderSyncs = nullptr);

}  // namespace velk
