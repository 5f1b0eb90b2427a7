// Cross-validation, its seed and the class figures of a test.
#include "shell/evaluation_commands.h"

#include <algorithm>

#include "experiments/cross_validation.h"
#include "experiments/cross_validation_report.h"
#include "experiments/learning_curve_file.h"
#include "learn/confusion_matrix_file.h"
#include "learn/predictions_file.h"
#include "shell/dialog_text.h"
#include "shell/file_selection.h"
#include "shell/session.h"
#include "store/file_names.h"
#include "store/progress.h"
#include "store/text_format.h"

namespace velk {
namespace {

// Takes cross-validation from the dialog answers to the opened report, keeps the seed of the
// folds, and turns a test's tally into labelled class figures. CrossValidateInstances collects the
// files and the folds before it enters the busy state, then leaves its result in s.figures, from
// which the summary is made. The seed it uses is the workbench's FoldSeed, which the FoldSeed
// command replaces.
constexpr ProgressTexts kCrossValidationTexts{"Cross-Validating Folds", "", "Cross-Validating Instances!"};
constexpr EditBox kFoldsBoxes[] = {{1003, "Folds (2 to 100) or Fold File"}};
constexpr EditBox kSeedBoxes[] = {{1003, "Seed of the Folds"}};
constexpr std::uint32_t kDefaultFolds = 10;

}  // namespace

bool IsFoldCount(const std::string& text, std::uint32_t& folds) {
  const auto first = text.find_first_not_of(" \t");
  const auto last = text.find_last_not_of(" \t");
  if (first == std::string::npos) {
    folds = kDefaultFolds;
    return true;
  }
  const std::string digits = text.substr(first, last - first + 1);
  // A sign or a point is no digit, so "-5" and "2.5" are taken as fold file names.
  if (digits.find_first_not_of("0123456789") != std::string::npos) return false;
  // Nine digits fit in 32 bits; a longer text becomes 0 rather than the parser's saturated value.
  folds = digits.size() > 9 ? 0 : ParseDialogInteger(digits);
  return true;
}

const EditDialog kCrossValidationDialog{"CrossValidationBox", "Cross-Validation", kFoldsBoxes};
const EditDialog kFoldSeedDialog{"FoldSeedBox", "Cross-Validation Seed", kSeedBoxes};

void CrossValidateInstances(Session& s) {
  std::string dataBase;
  if (!s.ChooseDataSet(dataBase) || !s.ChooseSave(s.wb.ResultName, kFilterOutput)) {
    return s.Fail("Can not cross-validate instances.");
  }
  std::vector<std::string> texts = {Format("%u", kDefaultFolds)};
  s.ui.RunEditDialog(kCrossValidationDialog, texts);
  FoldChoice choice;
  choice.seed = s.wb.FoldSeed;
  if (!IsFoldCount(texts[0], choice.folds)) choice.foldFile = texts[0];

  BusyScope busy(s);
  s.PrepareDisplay(kCrossValidationTexts);
  const std::string resultBase = s.wb.ResultName;
  CrossValidationFigures figures;
  s.figures = {};
  const Status status = s.TimedStoppable(CrossValidationWrites(resultBase, choice),
                                         [&] { return CrossValidate(s.wb, dataBase, resultBase, choice, figures); });
  // The local figures are moved from here, so the code below reads them through s.figures.
  s.figures = CrossValidationResultOf(s.Heading(dataBase), std::move(figures));
  ClearDisplay(s.wb);
  // The busy state ends before a failure or the result is shown.
  busy.End();
  if (!s.Succeeded(status)) return;
  const CrossValidationResult& result = std::get<CrossValidationResult>(s.figures);
  s.ShowResult(Message{CrossValidationSummary(result.figures, result.matrix),
                       Format("Cross-Validation Results for %s: %s", result.heading.dataName.c_str(),
                              result.figures.folding.c_str()),
                       MessageIcon::Information},
               s.figures);
  s.ReportOrOpen("Cross-validated Instances.", resultBase, ".cv.out");
}

void FoldSeed(Session& s) {
  // The present seed is filled in, so an unchanged text keeps it. Text without leading digits
  // gives 0, and "-1" gives 4294967295.
  std::vector<std::string> texts = {Format("%u", s.wb.FoldSeed)};
  s.ui.RunEditDialog(kFoldSeedDialog, texts);
  s.wb.FoldSeed = ParseDialogInteger(texts[0]);
}

ConfusionMatrix LabelledMatrix(const Session& s, const ConfusionTally& tally) {
  ConfusionMatrix matrix = BuildConfusionMatrix(tally);
  // The schema's names are used only when it has as many outputs as the loaded table; otherwise
  // the matrix keeps the labels it was built with.
  if (s.wb.named.schema && s.wb.named.schema->OutputCount() == s.wb.table.NumOutputs) {
    LabelClasses(matrix, *s.wb.named.schema);
  }
  return matrix;
}

Status ShowClassFigures(Session& s, const ConfusionTally& tally, const std::string& resultBase) {
  const ConfusionMatrix matrix = LabelledMatrix(s, tally);
  s.ui.ShowMessage(Message{ClassFiguresText(matrix), "Class Figures for " + BareName(s.wb.TestSetName),
                           MessageIcon::Information});
  // The box comes before the save, so the figures are seen even when writing fails; the returned
  // status is that of the save alone.
  return SaveConfusionMatrix(matrix, resultBase);
}

}  // namespace velk
