// A cross-validation whose every fold is trained with the settings a tuning
// inside that fold's training part chose: the accuracy it reports was never
// tuned on the examples it is measured on.
#pragma once

#include <string>
#include <vector>

#include "experiments/cross_validation.h"
#include "experiments/tuning.h"
#include "store/workbench.h"

namespace velk {

/// What the tuning inside one fold's training part chose.
struct FoldChoiceOfSettings {
  std::uint32_t fold = 0;
  TunedSetting chosen;  ///< its figures are those of the inner cross-validation
};

/// The outer folds as `choice` makes them; inside each fold's training part
/// the grid is cross-validated on stratified folds drawn from the same
/// number (at most the part's examples) and seed, the best setting by
/// `objective` trains the fold, and the fold is tested as Cross-Validate
/// tests it. Writes the four files of a cross-validation and resultBase +
/// ".cv.tune.csv" (per fold the setting chosen and its inner figures).
Status CrossValidateTuned(Workbench& wb, const std::string& dataBase, const std::string& resultBase,
                          const FoldChoice& choice, const std::vector<TuningSetting>& grid, TuningObjective objective,
                          CrossValidationFigures& figures, std::vector<FoldChoiceOfSettings>& chosen);

/// Every file CrossValidateTuned may write: those of CrossValidate and the
/// settings chosen per fold.
std::vector<std::string> CrossValidateTunedWrites(const std::string& resultBase, const FoldChoice& choice);

/// "fold,mode,measure,alpha,delta,epsilon,fallback,inner_accuracy,inner_sd,inner_mean_kept" and a row per fold.
void WriteFoldChoices(std::ostream& out, const std::vector<FoldChoiceOfSettings>& chosen);

}  // namespace velk
