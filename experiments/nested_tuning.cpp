// Nested cross-validation: the outer folds one after another, each with a
// tuning of its own training part spread over the threads.
#include "experiments/nested_tuning.h"

#include <algorithm>
#include <new>

#include "experiments/cross_validation_report.h"
#include "experiments/fold_parts.h"
#include "experiments/tuning_report.h"
#include "learn/parallel.h"
#include "store/atomic_file.h"
#include "store/files_in_order.h"
#include "store/file_names.h"
#include "store/text_format.h"

namespace velk {
namespace {

// The fold's training part as a plan of its own, its folds drawn afresh.
Status InnerPlan(const CrossValidationPlan& outer, std::uint32_t fold, const FoldChoice& choice,
                 CrossValidationPlan& inner) {
  // Only the outer fold's training part is copied, so the examples the fold is tested on have no
  // say in the choice of its settings.
  FillTrainingPart(outer.examples, outer.assignment, fold, inner.examples);
  const std::uint32_t rows = inner.examples.NumInstances;
  // A fold needs at least one example, so a small part lowers the count: 10 outer folds over a
  // part of 8 rows give 8 inner folds. Fewer than kMinFolds is refused.
  const std::uint32_t folds = std::min(outer.assignment.folds, rows);
  if (folds < kMinFolds) {
    return Status::Fail(Format("Can not tune inside fold %u: its training part holds only %u examples.", fold, rows));
  }
  inner.assignment = AssignStratifiedFolds(inner.examples, folds, choice.seed);
  inner.settings = outer.settings;
  return Status::Ok();
}

}  // namespace

// Rows follow the order of chosen, which RunNested fills fold by fold; an empty list gives the
// heading alone.
void WriteFoldChoices(std::ostream& out, const std::vector<FoldChoiceOfSettings>& chosen) {
  out << "fold,mode,measure,alpha,delta,epsilon,fallback,inner_accuracy,inner_sd,inner_mean_kept\n";
  for (const FoldChoiceOfSettings& c : chosen) {
    const TuningSetting& s = c.chosen.setting;
    out << Format("%u,%s,%.6f,%.6f,%.6f,%s,%.6f,%.6f,%.1f\n", c.fold, SettingWords(s).c_str(), s.alpha, s.delta,
                  s.epsilon, FallbackWord(s.votes).c_str(), c.chosen.accuracy, c.chosen.sd, c.chosen.meanKept);
  }
}

namespace {

// Each fold is tuned, then trained and tested with its winner, before the next begins. The figures
// and files are made only after the last fold, so an error or a stop on the way writes neither
// report nor table, though chosen already holds the folds tuned so far.
Status RunNested(Workbench& wb, const std::string& dataBase, const std::string& resultBase, const FoldChoice& choice,
                 const std::vector<TuningSetting>& grid, TuningObjective objective, CrossValidationFigures& figures,
                 std::vector<FoldChoiceOfSettings>& chosen) {
  CrossValidationPlan plan;
  if (Status s = PlanCrossValidation(wb, dataBase, resultBase, choice, plan); !s) return s;
  const std::uint32_t folds = plan.assignment.folds;
  const unsigned threads = TrainingThreads(wb.training);
  // Kept apart because plan.settings is overwritten for each fold; every choice is applied to the
  // planned settings, not to those the fold before ended with.
  const Settings asPlanned = plan.settings;
  std::vector<FoldFigures> results(folds);
  std::vector<ConfusionTally> tallies(folds);
  for (std::uint32_t fold = 1; fold <= folds; ++fold) {
    TuningFigures tuned;
    {
      // The inner plan holds a copy of the training part; this block releases it before RunFold
      // needs memory for the same fold.
      CrossValidationPlan inner;
      if (Status s = InnerPlan(plan, fold, choice, inner); !s) return s;
      if (Status s = TuneOnPlan(inner, grid, threads, &wb.stopRequested, objective, tuned); !s) return s;
    }
    // This refers into tuned, which lasts for one pass of the loop, so chosen takes a copy.
    const TunedSetting& best = tuned.settings[tuned.best];
    chosen.push_back(FoldChoiceOfSettings{fold, best});
    plan.settings = WithSetting(asPlanned, best.setting);
    if (Status s = RunFold(plan, fold, threads, results[fold - 1], tallies[fold - 1]); !s) return s;
    // Checked after the fold as well, so a stop requested while it trained is returned as stopped
    // instead of going on to the next fold or to the files.
    if (wb.StopRequested()) return Status::Stopped();
  }
  figures.folds = std::move(results);
  for (const ConfusionTally& tally : tallies) figures.pooled.Merge(tally);
  // The plan gives up its assignment and schema here, which is possible because no fold runs after
  // this point; folds was copied earlier for the text below.
  figures.assignment = std::move(plan.assignment);
  figures.schema = std::move(plan.schema);
  figures.folding = FoldingText(choice, folds) + ", the settings tuned inside each fold's training part";
  if (Status s = SaveCrossValidation(figures, BareName(dataBase), figures.folding, resultBase); !s) return s;
  const std::vector<FileToWrite> table = {{WithExtension(resultBase, ".cv.tune.csv"), "table of tuned settings",
                                           [&](std::ostream& out) {
                                             WriteFoldChoices(out, chosen);
                                             return Status::Ok();
                                           }}};
  return WriteFilesInOrder(table, {});
}

}  // namespace

// The outputs are cleared first, so a repeated call does not append to old choices. Running out of
// memory anywhere in the run comes back as a Status rather than an exception.
Status CrossValidateTuned(Workbench& wb, const std::string& dataBase, const std::string& resultBase,
                          const FoldChoice& choice, const std::vector<TuningSetting>& grid, TuningObjective objective,
                          CrossValidationFigures& figures, std::vector<FoldChoiceOfSettings>& chosen) {
  figures = CrossValidationFigures{};
  chosen.clear();
  try {
    return RunNested(wb, dataBase, resultBase, choice, grid, objective, figures, chosen);
  } catch (const std::bad_alloc&) {
    return Status::OutOfMemory("Not enough memory to cross-validate the data set with tuned settings.");
  }
}

// The insertion relies on CrossValidationWrites returning at least four names, with the files of
// the whole in front; a change to that order must be matched here.
std::vector<std::string> CrossValidateTunedWrites(const std::string& resultBase, const FoldChoice& choice) {
  std::vector<std::string> writes = CrossValidationWrites(resultBase, choice);
  // After the four files of the whole, before the folds'.
  writes.insert(writes.begin() + 4, WithExtension(resultBase, ".cv.tune.csv"));
  return writes;
}

}  // namespace velk
