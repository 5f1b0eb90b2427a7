// The plan, one job and the merge, whatever the kind of run.
#include "experiments/jobs.h"

#include <fstream>
#include <iterator>
#include <sstream>
#include <vector>

#include "experiments/batch_jobs.h"
#include "experiments/cross_validation_jobs.h"
#include "experiments/job_fields.h"
#include "experiments/job_files.h"
#include "experiments/job_result.h"
#include "experiments/job_result_checks.h"
#include "experiments/random_test_jobs.h"
#include "store/atomic_file.h"
#include "store/file_names.h"
#include "store/run_files.h"
#include "store/input_file.h"
#include "store/text_format.h"

namespace velk {
namespace {

// The plan and the fingerprint its jobs' results carry.
Status ReadPlan(const std::string& jobsBase, JobPlan& plan, std::uint64_t& fingerprint) {
  // Loads the plan text, takes its fingerprint and parses it. RunJob stamps that fingerprint on
  // its result and MergeJobs compares it, so both have to obtain it here from the same bytes.
  const std::string file = JobPlanFile(jobsBase);
  std::ifstream in;
  if (!OpenInputFile(in, file)) return Status::Fail(Format("Can not open the job plan \"%s\".", file.c_str()));
  // The heading first, then the rest once: a file that is no plan is
  // refused before it is read, and a plan is held in memory once.
  std::string text(14, '\0');
  // A file shorter than 14 bytes ends this read early, and gcount gives what really arrived. A
  // 5-byte file leaves 5 characters instead of 5 and nine zero bytes.
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  text.resize(static_cast<std::size_t>(in.gcount()));
  if (in.bad()) return Status::Fail(Format("Can not read the job plan \"%s\".", file.c_str()));
  // The length is tested as well, so a file cut off inside the heading is refused whatever its
  // first characters are.
  if (!StartsAsJobPlan(text) || text.size() < 14) {
    return Status::Fail(Format("The job plan \"%s\" is damaged at line 1.", file.c_str()));
  }
  // Reading goes on behind the heading already held, so the text is the whole file from its first
  // byte, as the fingerprint and the parser need it.
  text.append(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  if (in.bad()) return Status::Fail(Format("Can not read the job plan \"%s\".", file.c_str()));
  fingerprint = Fingerprint(text);
  return ReadJobPlanText(text, file, plan);
}

// Ties a result to its plan twice: by the plan's fingerprint and by the job number stored inside.
// A result of job 2 copied to the file name of job 3 is refused, as is one left from an earlier,
// different plan under the same base.
Status ReadResult(const std::string& jobsBase, std::uint32_t job, std::uint64_t planFingerprint,
                  JobResult& result) {
  const std::string file = JobResultFile(jobsBase, job);
  std::ifstream in;
  if (!OpenInputFile(in, file)) {
    return Status::Fail(Format("Job %u of \"%s\" has not finished: there is no result \"%s\".", job,
                               JobListFile(jobsBase).c_str(), file.c_str()));
  }
  if (Status s = ReadJobResult(in, file, result); !s) return s;
  if (result.planFingerprint != planFingerprint || result.job != job) {
    return Status::Fail(Format("The job result \"%s\" belongs to another plan than \"%s\".", file.c_str(),
                               JobPlanFile(jobsBase).c_str()));
  }
  return Status::Ok();
}

Status ReadCheckedResult(const std::string& jobsBase, const JobPlan& plan, std::uint32_t job,
                         std::uint64_t planFingerprint, JobResult& result) {
  // Identity comes first, so a result of another plan is reported as such before its contents are
  // held against this plan.
  if (Status s = ReadResult(jobsBase, job, planFingerprint, result); !s) return s;
  return CheckJobResult(plan, job, result, JobResultFile(jobsBase, job));
}

}  // namespace

Status WriteJobs(const JobPlan& plan, const std::string& velk, const std::string& jobsBase) {
  // The commands in the list and the names of the files are built from an absolute path, so they
  // do not depend on the folder a job is started in.
  const std::string base = AbsolutePath(jobsBase);
  // The list is checked first: a path its commands can not carry writes nothing.
  std::string command;
  // Job 1 serves as a probe: only the status counts, the command text is dropped.
  if (Status s = JobCommand(JobListFile(base), 1, command); !s) return s;
  if (Status s = WriteFileAtomically(JobPlanFile(base), "job plan",
                                     [&](std::ostream& out) {
                                       WriteJobPlan(out, plan);
                                       return Status::Ok();
                                     });
      !s) {
    return s;
  }
  // The list goes last, so a plan that could not be written returns above without a new list whose
  // commands would need it.
  return WriteJobList(velk, base, plan.JobCount());
}

Status RunJob(const std::string& jobsBase, std::uint32_t job) {
  JobPlan plan;
  std::uint64_t fingerprint = 0;
  if (Status s = ReadPlan(jobsBase, plan, fingerprint); !s) return s;
  // Jobs count from 1, so a plan of 3 jobs takes 1 to 3. The check stands before the lock and
  // before the runners, which use job - 1 as an index.
  if (job < 1 || job > plan.JobCount()) {
    return Status::Fail(Format("The job list \"%s\" has no job %u: its jobs are 1 to %u.",
                               JobListFile(jobsBase).c_str(), job, plan.JobCount()));
  }
  // The job's files (a fold's log and report, the result) appear together,
  // and two runs of one job do not write at once.
  RunFiles files(JobResultFile(jobsBase, job));
  if (Status s = files.Lock(); !s) return s;
  JobResult result;
  switch (plan.kind) {
    case JobKind::RandomTest: RunRandomTestJob(plan, job, result); break;
    case JobKind::Batch: RunBatchJob(plan, job, result); break;
    case JobKind::CrossValidation: RunCrossValidationJob(plan, job, result); break;
  }
  // Both marks are set after the runner has filled the result; ReadResult compares them at the
  // merge.
  result.planFingerprint = fingerprint;
  result.job = job;
  if (Status s = WriteFileAtomically(JobResultFile(jobsBase, job), "job result",
                                     [&](std::ostream& out) {
                                       WriteJobResult(out, result);
                                       return Status::Ok();
                                     });
      !s) {
    return s;
  }
  if (Status s = files.Commit(); !s) return s;
  // A failure of the experiment itself is part of the result. It is returned only after the result
  // has been written and committed, so the merge can replay it with the same text, caption and
  // icon.
  if (result.failure) return Status::Fail(result.failure->text, result.failure->caption, result.failure->icon);
  return Status::Ok();
}

Status MergeJobs(Workbench& wb, const std::string& jobsBase, MergedJobs& merged) {
  // Clearing first means an early return does not leave figures of a previous merge with the
  // caller.
  merged = MergedJobs{};
  JobPlan plan;
  std::uint64_t fingerprint = 0;
  if (Status s = ReadPlan(jobsBase, plan, fingerprint); !s) return s;
  // All results are read and checked before the lock is taken or an output is started, so one
  // missing job ends the merge with nothing written. Job 3 lands in results[2].
  std::vector<JobResult> results(plan.JobCount());
  for (std::uint32_t job = 1; job <= plan.JobCount(); ++job) {
    if (Status s = ReadCheckedResult(jobsBase, plan, job, fingerprint, results[job - 1]); !s) return s;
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
  // The commit also runs when the merge stopped with a failure, so what was written up to that
  // point still appears, as for a batch that ends early. The merge's failure is returned ahead of
  // one from the commit.
  Status committed = files.Commit();
  return status ? committed : status;
}

}  // namespace velk
