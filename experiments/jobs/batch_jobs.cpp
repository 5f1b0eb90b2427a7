// Planning, running and merging the entries of a batch list as jobs. The
// merge is the batch itself, with each entry read back from its job.
#include "experiments/jobs/batch_jobs.h"

#include <algorithm>

#include "experiments/batch_entry_run.h"
#include "experiments/batch_training.h"
#include "experiments/jobs/job_files.h"
#include "experiments/jobs/job_result_checks.h"
#include "learn/parallel.h"
#include "store/file_names.h"
#include "store/data_file_kind.h"
#include "store/instance_file.h"
#include "store/named_instances.h"
#include "store/text_format.h"

namespace velk {
namespace {

// Compares the list file's present fingerprint with the one stored at planning, since jobs are
// known by their position in the list and an edit could give job 2 another data set.
Status CheckListUnchanged(const JobPlan& plan) {
  const std::string listFile = WithExtension(plan.source, ".bat");
  std::uint64_t fingerprint = 0;
  if (Status s = FileFingerprint(listFile, fingerprint); !s) return s;
  if (fingerprint != plan.sourceFingerprint) {
    return Status::Fail(Format("The batch list \"%s\" changed after its jobs were planned.", listFile.c_str()));
  }
  return Status::Ok();
}

// The entries as the batch reads them now: the plan's, or a failure.
Status ReadPlannedEntries(const JobPlan& plan, std::vector<BatchEntry>& entries) {
  if (Status s = CheckListUnchanged(plan); !s) return s;
  Status stop = Status::Ok();
  if (Status s = ReadBatchEntries(plan.source, entries, stop); !s) return s;
  // The sizes are compared first, which keeps plan.entries[k] in range; the loop ends at the first
  // difference. Order counts too: a list planned as a, b and now read as b, a fails at k = 0.
  bool same = entries.size() == plan.entries.size();
  for (std::size_t k = 0; same && k < entries.size(); ++k) same = entries[k].name == plan.entries[k];
  if (!same) {
    return Status::Fail(Format("The data sets of the batch list \"%s\" changed after its jobs were planned.",
                               WithExtension(plan.source, ".bat").c_str()));
  }
  return CheckPlannedEntries(plan, entries);
}

// What an entry's job left that its result does not carry: the schema of a
// CSV or ARFF entry, read again with the plan's choices, and the table the
// job kept (`trained`, when it kept one) on the rows of its data set.
void ReadBackEntry(const JobPlan& plan, const std::string& base, const TrainedRows* trained, BatchEntryRun& run) {
  // Loading a data set again is costly, so it happens only for a kept table or for the schema of a
  // finished CSV or ARFF entry. A native entry without a table returns at once.
  const bool named = DataFileKindOf(base) != DataFileKind::Native;
  if (trained == nullptr && !(named && run.reached == BatchEntryRun::Step::Done)) return;
  Workbench loaded;
  loaded.settings = plan.settings;
  loaded.settings.DisplayInfo = 0;
  loaded.named.options = plan.dataOptions;
  // A load that fails here is not reported: the run keeps the status and step its job recorded,
  // just without schema and table.
  if (!CreateDataSet(loaded, base).ok()) return;
  run.schema = std::move(loaded.named.schema);
  // The flags below are copied into arrays sized by the fresh load, so the shape has to match
  // first. A job that trained 150 rows does not fit a file now holding 149, and the run's table is
  // then left alone.
  if (trained == nullptr || loaded.table.NumInstances != trained->rows ||
      loaded.table.NumInputs != trained->numInputs) {
    return;
  }
  loaded.table.radiusValues = trained->radii;
  std::copy(trained->active.begin(), trained->active.end(), loaded.table.activeFlags.begin());
  std::copy(trained->processed.begin(), trained->processed.end(), loaded.table.processedFlags.begin());
  run.table = std::move(loaded.table);
}

}  // namespace

Status PlanBatchJobs(const Workbench& wb, const std::string& listBase, const std::string& resultBase,
                     JobPlan& plan) {
  // The plan is built aside and moved out at the end, so a refused list leaves the caller's plan
  // as it was.
  JobPlan made;
  made.kind = JobKind::Batch;
  made.source = AbsolutePath(listBase);
  made.resultBase = AbsolutePath(resultBase);
  made.settings = wb.settings;
  made.dataOptions = wb.named.options;
  std::vector<BatchEntry> entries;
  Status stop = Status::Ok();
  if (Status s = ReadBatchEntries(made.source, entries, stop); !s) return s;
  if (Status s = FileFingerprint(WithExtension(made.source, ".bat"), made.sourceFingerprint); !s) return s;
  // Names and fingerprints grow in step: index k in both describes the entry that job k + 1 runs.
  for (const BatchEntry& entry : entries) {
    made.entries.push_back(entry.name);
    made.entryFingerprints.push_back(EntryFingerprint(entry));
  }
  plan = std::move(made);
  return Status::Ok();
}

// The returned status tells only whether the list is still the planned one. An entry that fails to
// load, train or save still gives Ok, with its failure kept in the result for the merge.
Status RunBatchJob(const JobPlan& plan, std::uint32_t job, unsigned threads, JobResult& result) {
  result.job = job;
  std::vector<BatchEntry> entries;
  if (Status s = ReadPlannedEntries(plan, entries); !s) return s;
  // ReadPlannedEntries has matched the entries to the plan, so job - 1 is the planned position;
  // at() throws for a number outside the list.
  const BatchEntry& entry = entries.at(job - 1);
  Settings settings = plan.settings;
  settings.DisplayInfo = 0;
  BatchEntryRun run;
  RunBatchEntry(entry.name, entry.base, settings, plan.dataOptions, WithExtension(plan.source, ".bat"),
                threads, run);
  if (!run.status) result.failure = run.status.message();
  // The step travels as a plain number and MergeBatchJobs casts it back, so the values of Step
  // must mean the same to the program that runs the job and the one that merges.
  result.stage = static_cast<std::uint32_t>(run.reached);
  result.results.NumRemoved = run.numRemoved;
  result.instances = run.figures.instances;
  result.kept = run.figures.kept;
  result.log = std::move(run.log);
  result.model = std::move(run.model);
  // The session keeps the table of the last entry the batch trains.
  const bool last = job == plan.entries.size() || !run.status;
  if (last && run.reached != BatchEntryRun::Step::Load && run.reached != BatchEntryRun::Step::Train) {
    result.table = TrainedRowsOf(run.table);
  }
  return Status::Ok();
}

Status MergeBatchJobs(Workbench& wb, const JobPlan& plan, const std::vector<JobResult>& results,
                      BatchFigures& figures) {
  std::vector<BatchEntry> entries;
  if (Status s = ReadPlannedEntries(plan, entries); !s) return s;
  // The session takes over the plan's settings only once the list has been accepted, so a refused
  // merge does not alter them.
  AdoptAllButDisplay(wb.settings, plan.settings);
  // BatchTrain calls this in place of training an entry. Its k counts from 0, so results.at(k) is
  // the result of job k + 1.
  const BatchEntryRunner readBack = [&](std::size_t k, const std::string& name, const std::string& base,
                                        BatchEntryRun& run) {
    // Starting from an empty run keeps a schema or table of an earlier entry from showing through
    // where ReadBackEntry fills in nothing.
    run = BatchEntryRun{};
    const JobResult& result = results.at(k);
    if (result.failure) run.status = Status::Fail(result.failure->text, result.failure->caption, result.failure->icon);
    run.reached = static_cast<BatchEntryRun::Step>(result.stage);
    run.log = result.log;
    run.model = result.model;
    run.numRemoved = result.results.NumRemoved;
    run.figures = BatchDataSetFigures{name, result.instances, result.kept};
    ReadBackEntry(plan, base, result.table ? &*result.table : nullptr, run);
  };
  return BatchTrain(wb, plan.source, plan.resultBase, figures, readBack);
}

}  // namespace velk
