// The plan, one job and the merge, whatever the kind of run.
#include "experiments/jobs/jobs.h"

#include <fstream>
#include <iterator>
#include <sstream>
#include <vector>

#include "experiments/jobs/batch_jobs.h"
#include "experiments/jobs/cross_validation_jobs.h"
#include "experiments/jobs/job_fields.h"
#include "experiments/jobs/job_files.h"
#include "experiments/jobs/job_result.h"
#include "experiments/jobs/job_result_checks.h"
#include "experiments/jobs/job_reruns.h"
#include "experiments/jobs/random_test_jobs.h"
#include "learn/parallel.h"
#include "store/atomic_file.h"
#include "store/file_names.h"
#include "store/run_files.h"
#include "store/input_file.h"
#include "store/text_format.h"

namespace velk {
namespace {

// The plan and the fingerprint its jobs' results carry.
Status ReadPlan(const std::string& jobsBase, JobPlan& plan, std::uint64_t& fingerprint) {
  const std::string file = JobPlanFile(jobsBase);
  std::ifstream in;
  if (!OpenInputFile(in, file)) return Status::Fail(Format("Can not open the job plan \"%s\".", file.c_str()));
  // The heading first, then the rest once: a file that is no plan is
  // refused before it is read, and a plan is held in memory once.
  std::string text(14, '\0');
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  text.resize(static_cast<std::size_t>(in.gcount()));
  if (in.bad()) return Status::Fail(Format("Can not read the job plan \"%s\".", file.c_str()));
  if (!StartsAsJobPlan(text) || text.size() < 14) {
    return Status::Fail(Format("The job plan \"%s\" is damaged at line 1.", file.c_str()));
  }
  text.append(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  if (in.bad()) return Status::Fail(Format("Can not read the job plan \"%s\".", file.c_str()));
  fingerprint = Fingerprint(text);
  return ReadJobPlanText(text, file, plan);
}

// Job `job`'s results, one per unit it takes; `problem` says why they can
// not be used (empty when they can), `missing` that there are none.
void ReadJobFile(const std::string& jobsBase, const JobPlan& plan, std::uint32_t job, std::uint64_t planFingerprint,
                 std::vector<JobResult>& results, bool& missing, std::string& problem) {
  missing = false;
  problem.clear();
  const std::string file = JobResultFile(jobsBase, job);
  std::ifstream in;
  if (!OpenInputFile(in, file)) {
    missing = true;
    return;
  }
  if (Status s = ReadJobResults(in, file, results); !s) {
    problem = s.message().text;
    return;
  }
  if (results.front().planFingerprint != planFingerprint) {
    problem = Format("The job result \"%s\" belongs to another plan than \"%s\".", file.c_str(),
                     JobPlanFile(jobsBase).c_str());
    return;
  }
  const std::uint32_t first = plan.FirstUnit(job);
  const std::uint32_t units = plan.LastUnit(job) - first + 1;
  const std::uint32_t ownerJob = plan.JobOfUnit(results.front().job);
  if (ownerJob != job) {
    problem = Format("The job result \"%s\" is the result of job %u of \"%s\", not of job %u.", file.c_str(),
                     ownerJob, JobListFile(jobsBase).c_str(), job);
    return;
  }
  bool whole = results.size() == units;
  for (std::uint32_t k = 0; whole && k < units; ++k) {
    whole = results[k].planFingerprint == planFingerprint && results[k].job == first + k;
  }
  if (!whole) {
    problem = Format("The job result \"%s\" does not hold the %u results of job %u in order.", file.c_str(), units,
                     job);
  }
}

// Every job's results in unit order; refused naming every job that left no
// result or one that can not be used, with the commands that run exactly
// those again.
Status ReadAllResults(const std::string& jobsBase, const JobPlan& plan, std::uint64_t planFingerprint,
                      std::vector<JobResult>& results) {
  results.clear();
  std::vector<std::uint32_t> missing, rerun;
  std::vector<std::string> problems;
  for (std::uint32_t job = 1; job <= plan.JobCount(); ++job) {
    std::vector<JobResult> jobResults;
    bool absent = false;
    std::string problem;
    ReadJobFile(jobsBase, plan, job, planFingerprint, jobResults, absent, problem);
    if (absent) missing.push_back(job);
    if (!problem.empty()) problems.push_back(problem);
    if (absent || !problem.empty()) {
      rerun.push_back(job);
      continue;
    }
    for (JobResult& result : jobResults) results.push_back(std::move(result));
  }
  if (rerun.empty()) return Status::Ok();
  std::string text;
  if (!missing.empty()) text = UnfinishedJobsText(JobListFile(jobsBase), missing, JobResultFile(jobsBase, missing[0]));
  // Every job is in the rerun line; the first few problems say why.
  constexpr std::size_t kProblemsShown = 10;
  for (std::size_t k = 0; k < problems.size() && k < kProblemsShown; ++k) {
    text += (text.empty() ? "" : "\n") + problems[k];
  }
  if (problems.size() > kProblemsShown) text += Format("\n(and %zu more such results)", problems.size() - kProblemsShown);
  return Status::Fail(text + "\n" + RerunJobsText(JobListFile(jobsBase), rerun));
}

}  // namespace

Status WriteJobs(const JobPlan& plan, const std::string& velk, const std::string& jobsBase) {
  const std::string base = AbsolutePath(jobsBase);
  // The list is checked first: a path its commands can not carry writes nothing.
  std::string command;
  if (Status s = JobCommand(JobListFile(base), 1, command); !s) return s;
  // The jobs and the merge write there: made now, not found missing by each.
  if (Status s = CreateFolderOf(JobListFile(base), "job list"); !s) return s;
  if (!plan.resultBase.empty()) {
    if (Status s = CreateFolderOf(plan.resultBase, "results"); !s) return s;
  }
  if (Status s = WriteFileAtomically(JobPlanFile(base), "job plan",
                                     [&](std::ostream& out) {
                                       WriteJobPlan(out, plan);
                                       return Status::Ok();
                                     });
      !s) {
    return s;
  }
  return WriteJobList(velk, base, plan.JobCount());
}

Status RunJob(const std::string& jobsBase, std::uint32_t job, const TrainingOptions& training) {
  JobPlan plan;
  std::uint64_t fingerprint = 0;
  if (Status s = ReadPlan(jobsBase, plan, fingerprint); !s) return s;
  if (job < 1 || job > plan.JobCount()) {
    return Status::Fail(Format("The job list \"%s\" has no job %u: its jobs are 1 to %u.",
                               JobListFile(jobsBase).c_str(), job, plan.JobCount()));
  }
  // The job's files (a fold's log and report, the result) appear together,
  // and two runs of one job do not write at once.
  RunFiles files(JobResultFile(jobsBase, job));
  if (Status s = files.Lock(); !s) return s;
  const unsigned threads = TrainingThreads(training);
  std::vector<JobResult> results;
  for (std::uint32_t unit = plan.FirstUnit(job); unit <= plan.LastUnit(job); ++unit) {
    JobResult result;
    Status ran = Status::Ok();
    switch (plan.kind) {
      case JobKind::RandomTest: ran = RunRandomTestJob(plan, unit, threads, result); break;
      case JobKind::Batch: ran = RunBatchJob(plan, unit, threads, result); break;
      case JobKind::CrossValidation: ran = RunCrossValidationJob(plan, unit, threads, result); break;
    }
    // Data that are not the plan's give no result, so that the merge asks
    // for this job again instead of failing on it for ever.
    if (!ran) {
      const Message m = ran.message();
      return Status::Fail(m.text + Format(" Job %u of \"%s\" wrote no result: run it again once the data are as "
                                          "planned.",
                                          job, JobListFile(jobsBase).c_str()),
                          m.caption, m.icon);
    }
    result.planFingerprint = fingerprint;
    result.job = unit;
    results.push_back(std::move(result));
  }
  if (Status s = WriteFileAtomically(JobResultFile(jobsBase, job), "job result",
                                     [&](std::ostream& out) {
                                       for (const JobResult& result : results) WriteJobResult(out, result);
                                       return Status::Ok();
                                     });
      !s) {
    return s;
  }
  if (Status s = files.Commit(); !s) return s;
  for (const JobResult& result : results) {
    if (result.failure) return Status::Fail(result.failure->text, result.failure->caption, result.failure->icon);
  }
  return Status::Ok();
}

Status MergeJobs(Workbench& wb, const std::string& jobsBase, MergedJobs& merged) {
  merged = MergedJobs{};
  JobPlan plan;
  std::uint64_t fingerprint = 0;
  if (Status s = ReadPlan(jobsBase, plan, fingerprint); !s) return s;
  std::vector<JobResult> results;
  if (Status s = ReadAllResults(jobsBase, plan, fingerprint, results); !s) return s;
  for (const JobResult& result : results) {
    const std::string file = JobResultFile(jobsBase, plan.JobOfUnit(result.job));
    if (Status s = CheckJobResult(plan, result.job, result, file); !s) return s;
  }
  merged.plan = plan;
  // The run's files appear together at the end, under the lock a run in one
  // process takes on the same report.
  const char* report = plan.kind == JobKind::CrossValidation ? ".cv.out" : ".out";
  RunFiles files(WithExtension(plan.resultBase, report));
  if (Status s = files.Lock(); !s) return s;
  Status status = Status::Ok();
  switch (plan.kind) {
    case JobKind::RandomTest: status = MergeRandomTestJobs(wb, plan, results, merged.randomTest); break;
    case JobKind::Batch: status = MergeBatchJobs(wb, plan, results, merged.batch); break;
    case JobKind::CrossValidation: status = MergeCrossValidationJobs(plan, results, merged.crossValidation); break;
  }
  Status committed = files.Commit();
  return status ? committed : status;
}

}  // namespace velk
