// Planning, running and merging the folds of a cross-validation as jobs.
#include "experiments/jobs/cross_validation_jobs.h"

#include "experiments/cross_validation_report.h"
#include "experiments/jobs/job_files.h"
#include "experiments/jobs/job_result_checks.h"
#include "learn/parallel.h"
#include "store/file_names.h"
#include "store/data_file_kind.h"
#include "store/instance_file.h"
#include "store/named_instances.h"
#include "store/text_format.h"

namespace velk {

// Splits a cross-validation into a plan, single-fold jobs and a merge. Planning assigns the folds
// once and stores them with the settings, absolute paths and a fingerprint of the data file; the
// caller's plan is replaced only after every step has succeeded. A job loads the data again under
// the planned settings, checks that it is what was planned and trains one fold. The merge takes
// the jobs' results, rebuilds the figures from them and saves the reports, so it trains nothing
// itself.
Status PlanCrossValidationJobs(const Workbench& wb, const std::string& dataBase, const std::string& resultBase,
                               const FoldChoice& choice, JobPlan& plan) {
  CrossValidationPlan folds;
  if (Status s = PlanCrossValidation(wb, dataBase, resultBase, choice, folds); !s) return s;
  JobPlan made;
  made.kind = JobKind::CrossValidation;
  made.source = AbsolutePath(dataBase);
  made.resultBase = AbsolutePath(resultBase);
  made.settings = folds.settings;
  made.dataOptions = wb.named.options;
  if (Status s = FileFingerprint(DataSetFileName(made.source), made.sourceFingerprint); !s) return s;
  made.assignment = std::move(folds.assignment);
  // The heading the single-process report gives its folds.
  made.heading = choice.foldFile.empty()
                     ? Format("%u folds, stratified, seed %llu", made.assignment.folds,
                              static_cast<unsigned long long>(choice.seed))
                     : Format("%u folds from the fold file \"%s\"", made.assignment.folds,
                              BareName(choice.foldFile).c_str());
  plan = std::move(made);
  return Status::Ok();
}

Status RunCrossValidationJob(const JobPlan& plan, std::uint32_t job, unsigned threads, JobResult& result) {
  result.job = job;
  const std::string dataFile = DataSetFileName(plan.source);
  std::uint64_t fingerprint = 0;
  if (Status s = FileFingerprint(dataFile, fingerprint); !s) return s;
  CrossValidationPlan folds;
  Workbench loaded;
  loaded.settings = plan.settings;
  loaded.named.options = plan.dataOptions;
  if (Status s = CreateDataSet(loaded, plan.source); !s) return s;
  // The folds are stored by position, one entry per instance, so an assignment only fits a table
  // of the same length: 150 entries against 149 loaded instances are refused here.
  if (fingerprint != plan.sourceFingerprint || loaded.table.NumInstances != plan.assignment.foldOf.size()) {
    return Status::Fail(Format("The data set \"%s\" changed after its jobs were planned.", dataFile.c_str()));
  }
  folds.examples = std::move(loaded.table);
  folds.schema = std::move(loaded.named.schema);
  folds.assignment = plan.assignment;
  folds.settings = plan.settings;
  folds.dataBase = plan.source;
  folds.resultBase = plan.resultBase;
  FoldFigures figures;
  // A fold that fails does not make this call fail. Its message goes into result.failure and the
  // call returns Ok, so the failure travels with the result until the merge reports it.
  const Status run = RunFold(folds, job, threads, figures, result.tally);
  result.results.NumTested = figures.tested;
  result.results.NumErrors = figures.errors;
  result.results.TestAccuracy = figures.accuracy;
  result.kept = figures.kept;
  result.predictions = std::move(figures.predictions);
  if (!run) result.failure = run.message();
  return Status::Ok();
}

Status MergeCrossValidationJobs(const JobPlan& plan, const std::vector<JobResult>& results,
                                CrossValidationFigures& figures) {
  figures = CrossValidationFigures{};
  // All results are searched for a failure before anything is checked or saved, so one failed fold
  // stops the merge before it writes a report. The figures have been cleared by then.
  for (const JobResult& result : results) {
    if (result.failure) return Status::Fail(result.failure->text, result.failure->caption, result.failure->icon);
  }
  // The data the folds were planned on, and each fold's files beside the
  // results the merge writes.
  if (Status s = CheckPlannedDataSet(plan); !s) return s;
  if (Status s = CheckFoldFiles(plan); !s) return s;
  // The folds are listed in the order of the results passed in; nothing here sorts them by job
  // number.
  for (const JobResult& result : results) {
    FoldFigures fold;
    fold.fold = result.job;
    fold.tested = result.results.NumTested;
    fold.errors = result.results.NumErrors;
    fold.accuracy = result.results.TestAccuracy;
    fold.kept = result.kept;
    fold.predictions = result.predictions;
    figures.folds.push_back(fold);
    figures.pooled.Merge(result.tally);
  }
  figures.folding = plan.heading;
  figures.assignment = plan.assignment;
  // The names of CSV or ARFF data label the matrix, as in one process.
  if (DataFileKindOf(plan.source) != DataFileKind::Native) {
    // This second load serves only to get the schema; the table it reads is dropped. DisplayInfo
    // is cleared in the copy, so the plan's own settings stay as they are.
    Workbench loaded;
    loaded.settings = plan.settings;
    loaded.settings.DisplayInfo = 0;
    loaded.named.options = plan.dataOptions;
    if (Status s = CreateDataSet(loaded, plan.source); !s) return s;
    figures.schema = std::move(loaded.named.schema);
  }
  return SaveCrossValidation(figures, BareName(plan.source), plan.heading, plan.resultBase);
}

}  // namespace velk
