// The checks a merge makes of each result and of the planned data.
#include "experiments/jobs/job_result_checks.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "experiments/cross_validation.h"
#include "experiments/jobs/job_files.h"
#include "store/file_names.h"
#include "store/instance_file.h"
#include "store/named_instances.h"
#include "store/text_format.h"

namespace velk {
namespace {

// As the test computes it, so that a true figure matches bit for bit.
double AccuracyOf(std::uint32_t errors, std::uint32_t tested) {
  // Without this, no examples tested would divide zero by zero and give NaN, which equals nothing.
  if (tested == 0) return 0.0;
  // One error in 4 gives 75. SharedFault compares with !=, so even an equivalent formula that
  // rounds differently would refuse true results.
  return (1.0 - static_cast<double>(errors) / static_cast<double>(tested)) * 100.0;
}

bool AllFinite(const std::vector<double>& values) {
  return std::all_of(values.begin(), values.end(), [](double v) { return std::isfinite(v); });
}

// Counts line ends, not lines: text after the last CR LF adds nothing, and an empty string has 0
// rows.
std::size_t RowsOf(const std::string& rows) {
  std::size_t count = 0;
  for (std::size_t at = rows.find("\r\n"); at != std::string::npos; at = rows.find("\r\n", at + 2)) ++count;
  return count;
}

// Empty when the figures every kind shares hold together; otherwise why not.
std::string SharedFault(const JobResult& result) {
  const ResultValues& v = result.results;
  if (!std::isfinite(v.TestAccuracy)) return Format("its accuracy %g is not a finite number", v.TestAccuracy);
  // Comes before the accuracy check, because 5 errors in 4 examples would give -25 and a matching
  // accuracy would then pass.
  if (v.NumErrors > v.NumTested) return Format("it claims %u errors in %u examples", v.NumErrors, v.NumTested);
  if (v.TestAccuracy != AccuracyOf(v.NumErrors, v.NumTested)) {
    return Format("its accuracy %g is not what %u errors in %u examples give", v.TestAccuracy, v.NumErrors,
                  v.NumTested);
  }
  // Summed in 64 bits, so that large cell counts do not wrap round to a total that happens to
  // match.
  std::uint64_t cells = 0, wrong = 0;
  for (const auto& [cell, count] : result.tally.cells()) {
    if (!AllFinite(cell.first) || (cell.second && !AllFinite(*cell.second))) {
      return "a confusion cell names a class that is not a finite number";
    }
    cells += count;
    // An example without a predicted class counts as wrong, as does one whose prediction differs
    // from its actual class.
    if (!cell.second || *cell.second != cell.first) wrong += count;
  }
  // An empty tally is passed over, since random-test and batch results hold none. For the others
  // the cells must add up to the examples tested, while the wrong ones are only bounded by the
  // errors.
  if (!result.tally.empty() && (cells != v.NumTested || wrong > v.NumErrors)) {
    return Format("its confusion cells count %llu examples, %llu of them wrong, for %u tested with %u errors",
                  static_cast<unsigned long long>(cells), static_cast<unsigned long long>(wrong), v.NumTested,
                  v.NumErrors);
  }
  if (result.table) {
    const TrainedRows& t = *result.table;
    if (!AllFinite(t.radii)) return "a trained row's radius is not a finite number";
  }
  return {};
}

// `job` is 1-based and must lie within the plan's runs, as it is used as an index at once. The
// test part is what the draw left of the pool: 37 rows drawn from 150 leave 113.
std::string RandomTestFault(const JobPlan& plan, std::uint32_t job, const JobResult& result) {
  const PlannedRun& run = plan.runs[job - 1];
  const auto trained = static_cast<std::uint32_t>(run.drawn.size());
  const std::uint32_t testSize = plan.poolCount - trained;
  const ResultValues& v = result.results;
  if (result.stage > 1) return Format("its stage %u is none a random-test run reaches", result.stage);
  if (!result.tally.empty() || !result.predictions.empty()) return "a random-test run keeps no predictions";
  // A run that failed may have stopped early, so its count only has to stay within the test part;
  // one that succeeded must have tested all of it. The trained instances below follow the same
  // rule.
  if (v.NumTested > testSize || (!result.failure && v.NumTested != testSize)) {
    return Format("it claims %u examples tested of a test part of %u", v.NumTested, testSize);
  }
  if (result.instances > trained || (!result.failure && result.instances != trained)) {
    return Format("it claims %u instances trained of a training part of %u", result.instances, trained);
  }
  if (result.kept > result.instances || v.NumRemoved > result.instances) {
    return Format("it keeps %u and removes %u of %u instances", result.kept, v.NumRemoved, result.instances);
  }
  if (result.table && result.table->rows != trained) {
    return Format("its trained table holds %u rows of a training part of %u", result.table->rows, trained);
  }
  return {};
}

// The job number is the fold number, so the fold's size is how often it occurs in foldOf. With 150
// examples and 15 of them in the fold, the training part is 135.
std::string CrossValidationFault(const JobPlan& plan, std::uint32_t job, const JobResult& result) {
  const auto& foldOf = plan.assignment.foldOf;
  const auto foldSize = static_cast<std::uint32_t>(std::count(foldOf.begin(), foldOf.end(), job));
  const auto trainingSize = static_cast<std::uint32_t>(foldOf.size()) - foldSize;
  const ResultValues& v = result.results;
  if (result.stage != 0 || result.table || !result.model.empty() || !result.report.empty()) {
    return "it holds what no fold's job writes";
  }
  if (v.NumTested > foldSize || (!result.failure && v.NumTested != foldSize)) {
    return Format("it claims %u examples tested of a fold of %u", v.NumTested, foldSize);
  }
  if (result.kept > trainingSize) {
    return Format("it keeps %u instances of a training part of %u", result.kept, trainingSize);
  }
  // For a fold that did not fail, the tally is empty exactly when nothing was tested, and each
  // tested example has one predictions row. A failed fold may hold partial texts, so it is not
  // held to this.
  if (!result.failure && (result.tally.empty() != (v.NumTested == 0) || RowsOf(result.predictions) != v.NumTested)) {
    return Format("its confusion cells and %zu predictions rows do not count its %u examples",
                  RowsOf(result.predictions), v.NumTested);
  }
  return {};
}

// Takes no plan: the rows are checked against the instance count the result itself gives.
std::string BatchFault(const JobResult& result) {
  const ResultValues& v = result.results;
  if (result.stage > 3) return Format("its stage %u is none a batch entry reaches", result.stage);
  // With NumTested at 0, SharedFault then also requires no errors and an accuracy of 0.
  if (v.NumTested != 0 || !result.tally.empty() || !result.predictions.empty() || !result.report.empty()) {
    return "a batch entry tests nothing";
  }
  if (result.kept > result.instances || v.NumRemoved > result.instances) {
    return Format("it keeps %u and removes %u of %u instances", result.kept, v.NumRemoved, result.instances);
  }
  if (result.table && result.table->rows != result.instances) {
    return Format("its trained table holds %u rows of %u instances trained", result.table->rows, result.instances);
  }
  return {};
}

Status Changed(const std::string& dataFile) {
  return Status::Fail(Format("The data set \"%s\" changed after its jobs were planned.", dataFile.c_str()));
}

}  // namespace

// The checks for the job's kind index the plan by `job`, so the number must already be known to
// belong to the plan. SharedFault runs only when they find nothing, and the first fault found is
// the one reported.
Status CheckJobResult(const JobPlan& plan, std::uint32_t job, const JobResult& result, const std::string& fileName) {
  // Against the plan first: a count beyond the fold says more than the
  // figures it then contradicts.
  std::string fault;
  switch (plan.kind) {
    case JobKind::RandomTest: fault = RandomTestFault(plan, job, result); break;
    case JobKind::Batch: fault = BatchFault(result); break;
    case JobKind::CrossValidation: fault = CrossValidationFault(plan, job, result); break;
  }
  if (fault.empty()) fault = SharedFault(result);
  if (fault.empty()) return Status::Ok();
  return Status::Fail(Format("The job result \"%s\" can not be right: %s.", fileName.c_str(), fault.c_str()));
}

Status CheckPlannedDataSet(const JobPlan& plan) {
  const std::string dataFile = DataSetFileName(plan.source);
  std::uint64_t fingerprint = 0;
  // A file that can not be read returns its own status, so it is not reported as changed.
  if (Status s = FileFingerprint(dataFile, fingerprint); !s) return s;
  if (fingerprint != plan.sourceFingerprint) return Changed(dataFile);
  return Status::Ok();
}

std::uint64_t EntryFingerprint(const BatchEntry& entry) {
  std::uint64_t fingerprint = 0;
  if (!FileFingerprint(DataSetFileName(entry.base), fingerprint)) return 0;
  return fingerprint;
}

Status CheckPlannedEntries(const JobPlan& plan, const std::vector<BatchEntry>& entries) {
  for (std::size_t k = 0; k < entries.size() && k < plan.entryFingerprints.size(); ++k) {
    // An unreadable file gives 0, so one that could not be read at planning and still can not
    // matches. One that has since become unreadable differs from its planned fingerprint and is
    // reported as changed.
    if (EntryFingerprint(entries[k]) != plan.entryFingerprints[k]) {
      return Changed(DataSetFileName(entries[k].base));
    }
  }
  return Status::Ok();
}

Status CheckFoldFiles(const JobPlan& plan) {
  // Folds are numbered from 1, as jobs are, and the first missing file ends the check.
  for (std::uint32_t fold = 1; fold <= plan.assignment.folds; ++fold) {
    const std::string base = FoldBase(plan.resultBase, fold);
    for (const char* extension : {".out", ".log"}) {
      const std::string file = WithExtension(base, extension);
      std::error_code error;
      // The error_code form does not throw: a path that can not be examined counts as missing.
      if (!std::filesystem::is_regular_file(file, error)) {
        return Status::Fail(
            Format("Fold %u of the cross-validation has no %s \"%s\": run its job again.", fold,
                   extension[1] == 'o' ? "report" : "training log", file.c_str()));
      }
    }
  }
  return Status::Ok();
}

}  // namespace velk
