// The evaluation commands beside the fixed ones: Test > Cross-Validate...,
// Parameters > Fold Seed, and the class figures Check Accuracy adds to its
// result.
#pragma once

#include <cstdint>
#include <string>

#include "learn/confusion_matrix.h"
#include "shell/dialog_description.h"
#include "shell/parameter_ranges.h"
#include "store/status.h"

namespace velk {

struct Session;

/// What `seed` accepts: the folds' generator takes any 32-bit seed.
inline constexpr ValueRange kFoldSeedRange{true, 0, 4294967295.0, "a whole number from 0 to 4294967295"};

extern const EditDialog kCrossValidationDialog;

/// The answer of kCrossValidationDialog: digits, perhaps between blanks, are
/// a number of folds (none: 10; more digits than a count holds: 0, which
/// is refused); anything else names a fold file.
bool IsFoldCount(const std::string& text, std::uint32_t& folds);
extern const EditDialog kFoldSeedDialog;

/// Chooses the data set and the result file, asks for K (or a fold file) and
/// cross-validates; shows the summary and then the report.
void CrossValidateInstances(Session& s);

/// Asks for the seed of the cross-validation folds.
void FoldSeed(Session& s);

/// Writes resultBase + ".matrix.csv" from a test's tally, the classes named
/// by the session's schema when it has one, and shows the matrix and the
/// per-class figures ("Class Figures").
Status ShowClassFigures(Session& s, const ConfusionTally& tally, const std::string& resultBase);

/// The matrix of a test's tally, its classes named by the session's schema when it has one.
ConfusionMatrix LabelledMatrix(const Session& s, const ConfusionTally& tally);

}  // namespace velk
