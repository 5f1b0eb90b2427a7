// Cross-validation in two separable steps: the plan (the data set and its
// folds), then one independent run per fold, which a caller may also hand
// out one by one. The folds run on the training threads; each writes only
// its own files, so any thread count leaves the same files.
#include "experiments/cross_validation.h"

#include <algorithm>
#include <fstream>
#include <memory>
#include <new>
#include <sstream>

#include "experiments/cross_validation_report.h"
#include "experiments/fold_file.h"
#include "experiments/fold_parts.h"
#include "learn/accuracy_check.h"
#include "learn/example_file.h"
#include "learn/examples_ahead.h"
#include "learn/parallel.h"
#include "learn/parallel_jobs.h"
#include "learn/predictions_file.h"
#include "learn/training.h"
#include "store/file_names.h"
#include "store/files_in_order.h"
#include "store/folder_syncs.h"
#include "store/instance_file.h"
#include "store/named_instances.h"
#include "store/progress.h"
#include "store/text_format.h"

namespace velk {
namespace {

// The fold's examples classified by its trained table, as the predictions
// file of its test has them, each row led by the example's number in the
// data set and the fold. The test classified them already, in this order
// (`classified`).
std::string FoldPredictions(const Workbench& wb, const CrossValidationPlan& plan, std::uint32_t fold,
                            const std::vector<ExampleClassified>& classified) {
  const InstanceTable& examples = plan.examples;
  const DataSchema* schema = plan.schema ? &*plan.schema : nullptr;
  std::string rows;
  std::size_t next = 0;
  for (std::uint32_t k = 0; k < examples.NumInstances; ++k) {
    if (plan.assignment.foldOf[k] != fold) continue;
    AppendFormat(rows, "%u,%u,", k + 1, fold);
    if (next < classified.size()) {
      const ExampleClassified& c = classified[next++];
      rows += PredictionFieldsOf(wb, schema, c.chosen, c.confidence, examples.outputs(k));
    } else {
      rows += PredictionFields(wb, schema, examples.inputs(k), examples.outputs(k));
    }
    rows += "\r\n";
  }
  return rows;
}

}  // namespace

std::string CrossValidationPredictions(const CrossValidationFigures& figures) {
  std::string text = "example,fold," + PredictionsHeading(true) + "\r\n";
  std::vector<std::size_t> next(figures.folds.size(), 0);
  for (const std::uint32_t fold : figures.assignment.foldOf) {
    if (fold == 0 || fold > figures.folds.size()) continue;
    const std::string& rows = figures.folds[fold - 1].predictions;
    std::size_t& at = next[fold - 1];
    const std::size_t end = rows.find("\r\n", at);
    if (end == std::string::npos) continue;
    text.append(rows, at, end + 2 - at);
    at = end + 2;
  }
  return text;
}

ConfusionMatrix PooledMatrix(const CrossValidationFigures& figures) {
  ConfusionMatrix matrix = BuildConfusionMatrix(figures.pooled);
  if (figures.schema) LabelClasses(matrix, *figures.schema);
  return matrix;
}

std::string FoldingText(const FoldChoice& choice, std::uint32_t folds) {
  return choice.foldFile.empty()
             ? Format("%u folds, stratified, seed %llu", folds, static_cast<unsigned long long>(choice.seed))
             : Format("%u folds from the fold file \"%s\"", folds, BareName(choice.foldFile).c_str());
}

std::string FoldBase(const std::string& resultBase, std::uint32_t fold) {
  return resultBase + Format(".fold%u", fold);
}

Status PlanCrossValidation(const Workbench& wb, const std::string& dataBase, const std::string& resultBase,
                           const FoldChoice& choice, CrossValidationPlan& plan) {
  const std::string dataFile = DataSetFileName(dataBase);
  if (choice.foldFile.empty() && (choice.folds < kMinFolds || choice.folds > kMaxFolds)) {
    return Status::Fail(Format("Can not cross-validate with %u folds: the number of folds lies within %u to %u.",
                               choice.folds, kMinFolds, kMaxFolds));
  }
  Workbench scratch;
  scratch.settings = wb.settings;
  scratch.settings.DisplayInfo = 0;
  scratch.named.options = wb.named.options;
  // The data set's values are parsed on the training threads.
  const PooledPieces pieces(wb.training);
  scratch.pieceRunner = &pieces;
  if (Status s = CreateDataSet(scratch, dataBase); !s) return s;
  const std::uint32_t examples = scratch.table.NumInstances;
  FoldAssignment assignment;
  if (!choice.foldFile.empty()) {
    if (Status s = LoadFoldFile(choice.foldFile, examples, assignment); !s) return s;
  } else {
    if (choice.folds > examples) {
      return Status::Fail(Format("Can not cross-validate \"%s\" with %u folds: it holds only %u examples.",
                                 dataFile.c_str(), choice.folds, examples));
    }
    assignment = AssignStratifiedFolds(scratch.table, choice.folds, choice.seed);
  }
  plan.examples = std::move(scratch.table);
  plan.schema = std::move(scratch.named.schema);
  plan.assignment = std::move(assignment);
  plan.settings = scratch.settings;
  // A table read from its file holds no imported rules.
  plan.settings.RulesImported = 0;
  plan.settings.InstancesBeforeImport = 0;
  plan.dataBase = dataBase;
  plan.resultBase = resultBase;
  return Status::Ok();
}

Status RunFold(const CrossValidationPlan& plan, std::uint32_t fold, unsigned trainingThreads, FoldFigures& figures,
               ConfusionTally& tally, PutOffFolderSyncs* folderSyncs) {
  figures = FoldFigures{};
  figures.fold = fold;
  const std::string base = FoldBase(plan.resultBase, fold);
  Workbench wb;
  wb.settings = plan.settings;
  wb.training.threads = trainingThreads;
  std::istringstream tests;
  try {
    FillTrainingPart(plan.examples, plan.assignment, fold, wb.table);
    tests.str(FoldTestText(plan.examples, plan.assignment, fold));
  } catch (const std::bad_alloc&) {
    return Status::OutOfMemory(Format("Not enough memory to cross-validate fold %u.", fold));
  }
  if (Status s = NeedsLoadedInstances(wb); !s) return s;
  // The fold's log and report are put in place together once both are
  // written, their syncs side by side where threads are free, as a
  // training that writes its log and a test after it leave them.
  AtomicFile log(WithExtension(base, ".log"), folderSyncs);
  if (Status s = TrainInstancesInto(wb, log); !s) return s;
  figures.kept = CountActive(wb.table);

  const std::string reportFile = WithExtension(base, ".out");
  AtomicFile report(reportFile, folderSyncs);
  if (Status s = CreateReport(report); !s) {
    if (Status logged = log.Finish(Status::Ok(), "training log"); !logged) return logged;
    return s;
  }
  const std::string testName = Format("fold %u of \"%s\"", fold, DataSetFileName(plan.dataBase).c_str());
  std::vector<ExampleClassified> classified;
  TestFigures test;
  Status status = RunAccuracyTest(wb, tests, testName, report.stream(), reportFile, test, &tally, &classified);
  if (status) {
    status = FinishInOrder({{&log, "training log"}, {&report, "report"}}, FilesSideBySide(trainingThreads));
  } else if (Status logged = log.Finish(Status::Ok(), "training log"); !logged) {
    return logged;
  } else {
    status = CloseReport(report, std::move(status));
  }
  figures.tested = test.NumTested;
  figures.errors = test.NumErrors;
  figures.accuracy = test.TestAccuracy;
  if (status) figures.predictions = FoldPredictions(wb, plan, fold, classified);
  return status;
}

Status CrossValidate(Workbench& wb, const std::string& dataBase, const std::string& resultBase,
                     const FoldChoice& choice, CrossValidationFigures& figures) {
  figures = CrossValidationFigures{};
  CrossValidationPlan plan;
  try {
    if (Status s = PlanCrossValidation(wb, dataBase, resultBase, choice, plan); !s) return s;
  } catch (const std::bad_alloc&) {
    return Status::OutOfMemory("Not enough memory to cross-validate the data set.");
  }
  const std::uint32_t folds = plan.assignment.folds;
  std::vector<FoldFigures> results(folds);
  std::vector<ConfusionTally> tallies(folds);
  std::vector<Status> statuses(folds, Status::Ok());
  // The folds share the threads; a fold's own sweeps take up those left
  // idle.
  const unsigned threads = TrainingThreads(wb.training);
  const unsigned inner = threads;
  // On more than one thread the renames of every file are made durable
  // together at the end, however the cross-validation ends.
  const std::unique_ptr<PutOffFolderSyncs> folderSyncs = FolderSyncsAtTheEnd(threads);
  const bool showProgress = ShowsProgress(wb);
  ParallelJobs(
      folds, threads, {},
      [&](std::size_t block) {
        if (wb.StopRequested()) return;
        const auto fold = static_cast<std::uint32_t>(block + 1);
        try {
          statuses[block] = RunFold(plan, fold, inner, results[block], tallies[block], folderSyncs.get());
        } catch (const std::bad_alloc&) {
          statuses[block] = Status::OutOfMemory(Format("Not enough memory to cross-validate fold %u.", fold));
        }
      },
      [&](std::size_t finished) {
        wb.ReportWork(Work::CrossValidation, finished, folds);
        if (showProgress) ShowProgress(wb, Bar::One, Colour::Green, static_cast<std::uint32_t>(finished), folds);
      });
  if (wb.StopRequested()) return Status::Stopped();
  for (std::uint32_t f = 0; f < folds; ++f) {
    if (!statuses[f]) return statuses[f];
  }
  figures.folds = std::move(results);
  for (const ConfusionTally& tally : tallies) figures.pooled.Merge(tally);
  figures.assignment = std::move(plan.assignment);
  figures.schema = std::move(plan.schema);
  figures.folding = FoldingText(choice, folds);
  return SaveCrossValidation(figures, BareName(dataBase), figures.folding, PooledMatrix(figures), resultBase,
                             FilesSideBySide(threads), folderSyncs.get());
}

std::vector<std::string> CrossValidationWrites(const std::string& resultBase, const FoldChoice& choice) {
  std::vector<std::string> writes = {WithExtension(resultBase, ".cv.out"), WithExtension(resultBase, ".cv.csv"),
                                     WithExtension(resultBase, ".matrix.csv"),
                                     PredictionsFileName(WithExtension(resultBase, ".cv"))};
  // A fold file's count is known only once it is read.
  const std::uint32_t folds = choice.foldFile.empty() ? std::min(choice.folds, kMaxFolds) : kMaxFolds;
  for (std::uint32_t fold = 1; fold <= folds; ++fold) {
    writes.push_back(WithExtension(FoldBase(resultBase, fold), ".log"));
    writes.push_back(WithExtension(FoldBase(resultBase, fold), ".out"));
  }
  return writes;
}

}  // namespace velk
