// Cross-validation: every fold of a data set is tested on a table trained on
// the other folds' examples, each fold as "Train" and "Check Accuracy" would
// do it by hand; the folds run at once on the training threads.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "experiments/cross_validation_figures.h"
#include "experiments/fold_assignment.h"
#include "learn/confusion_matrix.h"
#include "store/data_schema.h"
#include "store/instance_table.h"
#include "store/settings.h"
#include "store/status.h"
#include "store/workbench.h"

namespace velk {

class PutOffFolderSyncs;

/// Where the folds come from: K folds drawn stratified from `seed`, or the
/// fold file `foldFile` when it is not empty.
struct FoldChoice {
  std::uint32_t folds = 10;
  std::uint64_t seed = 1;
  std::string foldFile;
};

/// The confusion matrix of every fold's predictions, its classes labelled
/// when the data set's names are known.
ConfusionMatrix PooledMatrix(const CrossValidationFigures& figures);

/// A data set and its folds, ready for the independent fold runs.
struct CrossValidationPlan {
  InstanceTable examples;
  std::optional<DataSchema> schema;  ///< none for an instance file
  FoldAssignment assignment;
  Settings settings;           ///< as the command found them, DisplayInfo off
  std::string dataBase;
  std::string resultBase;
};

/// Loads the data set dataBase stands for (a CSV or ARFF file read with
/// wb.named.options, its scaling learnt on the whole file, or dataBase +
/// ".net") and assigns its folds. Refused (nothing written)
/// when the data set or the fold file can not be read, K lies outside 2 to
/// 100, or K exceeds the number of examples.
Status PlanCrossValidation(const Workbench& wb, const std::string& dataBase, const std::string& resultBase,
                           const FoldChoice& choice, CrossValidationPlan& plan);

/// Trains on every example outside fold `fold` (1..K) in file order, writing
/// resultBase + ".foldF.log", and tests on the fold's examples, writing
/// resultBase + ".foldF.out"; `trainingThreads` for the training sweeps.
/// `figures` also gets the fold's predictions rows. The files' folder syncs
/// go to `folderSyncs` when given.
Status RunFold(const CrossValidationPlan& plan, std::uint32_t fold, unsigned trainingThreads, FoldFigures& figures,
               ConfusionTally& tally, PutOffFolderSyncs* folderSyncs = nullptr);

/// How the folds were made, as the reports say it: "10 folds, stratified,
/// seed 1" or "5 folds from the fold file \"f.folds\"".
std::string FoldingText(const FoldChoice& choice, std::uint32_t folds);

/// The base name of fold `fold`'s log and report.
std::string FoldBase(const std::string& resultBase, std::uint32_t fold);

/// The predictions file of a cross-validation: "example,fold,predicted,CF,
/// expected,correct", then every example of the data set in file order with
/// the row its fold's test gave it.
std::string CrossValidationPredictions(const CrossValidationFigures& figures);

/// Plans, runs every fold on the training threads (the first failing fold in
/// order decides the outcome) and writes resultBase + ".cv.out", ".cv.csv"
/// ".matrix.csv" and ".cv.predictions.csv". The session's table is left as it was. A stop request
/// ends it with Status::Stopped() before the three files are written.
/// Every file CrossValidate may write under `resultBase` with `choice`: the
/// four files of the whole and each possible fold's log and report.
std::vector<std::string> CrossValidationWrites(const std::string& resultBase, const FoldChoice& choice);

Status CrossValidate(Workbench& wb, const std::string& dataBase, const std::string& resultBase,
                     const FoldChoice& choice, CrossValidationFigures& figures);

}  // namespace velk
