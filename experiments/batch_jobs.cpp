// Planning, running and merging the entries of a batch list as jobs.
#include "experiments/batch_jobs.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "experiments/batch_training.h"
#include "experiments/job_files.h"
#include "learn/training.h"
#include "store/file_names.h"
#include "store/input_file.h"
#include "store/instance_file.h"
#include "store/model_file.h"
#include "store/text_format.h"

namespace velk {
namespace {

// An absolute name stands as it is; any other is put behind the folder of the list. The plan holds
// the list's absolute path, so the result does not depend on the working directory of the process
// that runs the job.
std::string EntryBase(const JobPlan& plan, const std::string& name) {
  if (!name.empty() && name.front() == '/') return name;
  return DirectoryOf(plan.source) + name;
}

// Jobs and merge both call this first: job numbers are positions in the planned entries, and these
// hold only for the list as it was when planned.
Status CheckListUnchanged(const JobPlan& plan) {
  const std::string listFile = WithExtension(plan.source, ".bat");
  std::uint64_t fingerprint = 0;
  if (Status s = FileFingerprint(listFile, fingerprint); !s) return s;
  if (fingerprint != plan.sourceFingerprint) {
    return Status::Fail(Format("The batch list \"%s\" changed after its jobs were planned.", listFile.c_str()));
  }
  return Status::Ok();
}

Status WriteText(const std::string& path, const std::string& text, const char* what) {
  std::ofstream out(path, std::ios::trunc | std::ios::binary);
  if (!out) return Status::Fail(Format("Can not create the %s \"%s\".", what, path.c_str()));
  out << text;
  // Closing flushes what is still buffered, so the test after it also catches a disk that filled
  // up at the end.
  out.close();
  if (!out) return Status::Fail(Format("Can not write the %s \"%s\".", what, path.c_str()));
  return Status::Ok();
}

}  // namespace

// The plan is built aside and moved into `plan` at the end, so a refusal leaves the caller's plan
// as it was.
Status PlanBatchJobs(const Workbench& wb, const std::string& listBase, const std::string& resultBase,
                     JobPlan& plan) {
  JobPlan made;
  made.kind = JobKind::Batch;
  made.source = AbsolutePath(listBase);
  made.resultBase = AbsolutePath(resultBase);
  made.settings = wb.settings;
  std::vector<BatchEntry> entries;
  Status stop = Status::Ok();
  // Two kinds of failure come back. The returned status refuses the whole plan; `stop` is an error
  // met further down the list, which is kept in listStop so that the entries before it still
  // become jobs.
  if (Status s = ReadBatchEntries(made.source, entries, stop); !s) return s;
  if (Status s = FileFingerprint(WithExtension(made.source, ".bat"), made.sourceFingerprint); !s) return s;
  for (const BatchEntry& entry : entries) made.entries.push_back(entry.name);
  if (!stop) made.listStop = stop.message();
  plan = std::move(made);
  return Status::Ok();
}

// Jobs count from 1. A failure is put into the result and not returned, for the merge to report
// when it comes to that entry.
void RunBatchJob(const JobPlan& plan, std::uint32_t job, const std::string& scratchBase, JobResult& result) {
  result.job = job;
  const auto fail = [&](const Status& s) { result.failure = s.message(); };
  if (Status s = CheckListUnchanged(plan); !s) return fail(s);
  // Job 0 wraps round to the largest index, so at() throws for it just as for a number beyond the
  // list.
  const std::string& name = plan.entries.at(job - 1);
  const std::string base = EntryBase(plan, name);
  {
    std::ifstream probe;
    if (!OpenInputFile(probe, WithExtension(base, ".net"))) {
      return fail(Status::Fail(Format("Instance File %s does not exist!", name.c_str()), "WARNING",
                               MessageIcon::None));
    }
  }
  Workbench wb;
  wb.settings = plan.settings;
  wb.settings.DisplayInfo = 0;
  if (Status s = CreateInstances(wb, base); !s) return fail(s);
  // The log goes to the scratch file, so the data set's own .log stays untouched until the merge
  // writes it.
  const Status trained = TrainInstances(wb, scratchBase);
  const std::string scratchLog = WithExtension(scratchBase, ".log");
  {
    std::ifstream log(scratchLog, std::ios::binary);
    // Read before the training's status is looked at, so a failed training also hands on what it
    // had logged.
    result.log.assign(std::istreambuf_iterator<char>(log), std::istreambuf_iterator<char>());
  }
  std::error_code ignored;
  // With an error code this overload reports a failed removal without throwing; a scratch file
  // left behind does not fail the job.
  std::filesystem::remove(scratchLog, ignored);
  if (!trained) return fail(trained);
  result.instances = wb.table.NumInstances;
  result.kept = CountActive(wb.table);
  result.results = wb.results;
  std::ostringstream model;
  if (Status s = WriteAbstractedInstances(wb, model, WithExtension(base, ".sav")); !s) return fail(s);
  result.model = model.str();
  // Only the last entry's table is sent along, as the merge restores no other.
  if (job == plan.entries.size()) {
    TrainedRows rows;
    rows.rows = wb.table.NumInstances;
    rows.numInputs = wb.table.NumInputs;
    rows.radii = wb.table.radiusValues;
    // The flag arrays can be longer than the table has rows, so only the first `rows` flags are
    // taken.
    rows.active.assign(wb.table.activeFlags.begin(), wb.table.activeFlags.begin() + rows.rows);
    rows.processed.assign(wb.table.processedFlags.begin(), wb.table.processedFlags.begin() + rows.rows);
    result.table = std::move(rows);
  }
}

// Expects one result for each planned entry, in the plan's order. The files are written as it
// goes: if the third entry failed, the first two keep their new logs and models, and the function
// returns before touching the session's table.
Status MergeBatchJobs(Workbench& wb, const JobPlan& plan, const std::vector<JobResult>& results,
                      BatchFigures& figures) {
  figures = BatchFigures{};
  if (Status s = CheckListUnchanged(plan); !s) return s;
  {
    const std::string reportFile = WithExtension(plan.resultBase, ".out");
    std::ofstream report(reportFile, std::ios::trunc);
    WriteBatchReport(report, plan.source);
    report.flush();
    if (!report) return Status::Fail(Format("Can not write the batch report \"%s\".", reportFile.c_str()));
  }
  for (std::size_t i = 0; i < plan.entries.size(); ++i) {
    const JobResult& result = results[i];
    if (result.failure) return Status::Fail(result.failure->text, result.failure->caption, result.failure->icon);
    const std::string base = EntryBase(plan, plan.entries[i]);
    if (Status s = WriteText(WithExtension(base, ".log"), result.log, "training log"); !s) return s;
    if (Status s = WriteText(WithExtension(base, ".sav"), result.model, "model file"); !s) return s;
    figures.dataSets.push_back({plan.entries[i], result.instances, result.kept});
  }
  if (!plan.entries.empty() && results.back().table) {
    // The session holds the last data set as its training left it.
    Workbench loaded;
    loaded.settings = plan.settings;
    loaded.settings.DisplayInfo = 0;
    const TrainedRows& trained = *results.back().table;
    // The result carries radii and flags but not the instances, so these are loaded again from the
    // data set. If that fails, or the rows or inputs no longer match what was trained, the session
    // keeps the table it had.
    if (CreateInstances(loaded, EntryBase(plan, plan.entries.back())).ok() &&
        loaded.table.NumInstances == trained.rows && loaded.table.NumInputs == trained.numInputs) {
      loaded.table.radiusValues = trained.radii;
      std::copy(trained.active.begin(), trained.active.end(), loaded.table.activeFlags.begin());
      std::copy(trained.processed.begin(), trained.processed.end(), loaded.table.processedFlags.begin());
      wb.table = std::move(loaded.table);
      wb.results.NumRemoved = results.back().results.NumRemoved;
    }
  }
  // The list's own error comes last, after the files of the entries before it: a list that
  // promises 5 names and holds 3 gives three data sets and then this failure.
  if (plan.listStop) return Status::Fail(plan.listStop->text, plan.listStop->caption, plan.listStop->icon);
  return Status::Ok();
}

}  // namespace velk
