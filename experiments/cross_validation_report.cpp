// Report and table texts of a cross-validation, and the one place that
// opens their files.
#include "experiments/cross_validation_report.h"

#include <functional>

#include "learn/confusion_matrix_file.h"
#include "learn/predictions_file.h"
#include "store/files_in_order.h"
#include "store/file_names.h"
#include "store/text_format.h"

namespace velk {

// Turns the figures of a finished cross-validation into its report, table, matrix and predictions
// texts and hands them to WriteFilesInOrder as one list. The summary built here closes the report;
// it and the matrix file use the same pooled matrix, passed in by the caller. The table holds the
// fold rows only, without totals.
std::string CrossValidationSummary(const CrossValidationFigures& figures, const ConfusionMatrix& matrix) {
  const CrossValidationTotals t = TotalsOf(figures.folds);
  std::string text =
      Format("Pooled accuracy: %f %% (%u errors in %u examples)\n", t.pooledAccuracy, t.errors, t.tested);
  // Differs from the pooled line when folds differ in size: 1 error in 10 and 0 in 30 pool to 97.5
  // but average 95.
  text += Format("Mean accuracy over %zu folds: %f %%, standard deviation %f\n\n", figures.folds.size(),
                 t.foldSpread.mean, t.foldSpread.sd);
  return text + ClassFiguresText(matrix);
}

void WriteCrossValidationReport(std::ostream& out, const CrossValidationFigures& figures,
                                const std::string& dataSetName, const std::string& heading,
                                const ConfusionMatrix& matrix) {
  out << Format("Cross-Validation of data set %s: %s\n\n", dataSetName.c_str(), heading.c_str());
  for (const FoldFigures& f : figures.folds) {
    out << Format("Fold %u: tested %u, errors %u, accuracy %f %%, kept %u\n", f.fold, f.tested, f.errors,
                  f.accuracy, f.kept);
  }
  out << '\n' << CrossValidationSummary(figures, matrix);
}

void WriteCrossValidationTable(std::ostream& out, const CrossValidationFigures& figures) {
  out << "fold,tested,errors,accuracy,kept\n";
  for (const FoldFigures& f : figures.folds) {
    // Six decimals, as the report's plain %f gives, so both files show an accuracy with the same
    // digits.
    out << Format("%u,%u,%u,%.6f,%u\n", f.fold, f.tested, f.errors, f.accuracy, f.kept);
  }
}

Status SaveCrossValidation(const CrossValidationFigures& figures, const std::string& dataSetName,
                           const std::string& heading, const std::string& resultBase) {
  // Builds the matrix for callers that have none; `each` and `folderSyncs` keep their declared
  // defaults.
  return SaveCrossValidation(figures, dataSetName, heading, PooledMatrix(figures), resultBase);
}

Status SaveCrossValidation(const CrossValidationFigures& figures, const std::string& dataSetName,
                           const std::string& heading, const ConfusionMatrix& matrix, const std::string& resultBase,
                           const ForEachIndex& each, PutOffFolderSyncs* folderSyncs) {
  // Gives a writer that returns nothing the Status result the file list expects. The inner lambda
  // owns `write` by move, so it stays valid after this call returns.
  const auto text = [](std::function<void(std::ostream&)> write) {
    return [write = std::move(write)](std::ostream& out) {
      write(out);
      return Status::Ok();
    };
  };
  // The writers hold `figures`, `matrix` and the names by reference, so the list must be used up
  // before this function returns. They only read them, so no writer depends on another having run
  // first.
  const std::vector<FileToWrite> files = {
      {WithExtension(resultBase, ".cv.out"), "cross-validation report",
       text([&](std::ostream& out) { WriteCrossValidationReport(out, figures, dataSetName, heading, matrix); })},
      {WithExtension(resultBase, ".cv.csv"), "cross-validation table",
       text([&](std::ostream& out) { WriteCrossValidationTable(out, figures); })},
      {WithExtension(resultBase, ".matrix.csv"), "confusion matrix",
       text([&](std::ostream& out) { WriteConfusionMatrix(out, matrix); })},
      {PredictionsFileName(WithExtension(resultBase, ".cv")), "predictions file",
       text([&](std::ostream& out) { out << CrossValidationPredictions(figures); })},
  };
  return WriteFilesInOrder(files, each, folderSyncs);
}

}  // namespace velk
