// The commands of "Batch" > "Jobs": a random test, a batch or a
// cross-validation written as a job list for an engine that runs jobs on
// other machines (GNU parallel, a Slurm job array), one job run, and the
// merge of the jobs' results into the files of the run in one process.
#include <string>
#include <vector>

#include "experiments/jobs/batch_jobs.h"
#include "experiments/jobs/cross_validation_jobs.h"
#include "experiments/jobs/job_files.h"
#include "experiments/jobs/jobs.h"
#include "experiments/learning_curve_file.h"
#include "experiments/jobs/random_test_jobs.h"
#include "shell/command_numbers.h"
#include "shell/command_registry.h"
#include "shell/dialog_text.h"
#include "shell/evaluation_commands.h"
#include "shell/file_selection.h"
#include "shell/partition_parameters.h"
#include "shell/session.h"
#include "shell/velk_executable.h"
#include "store/file_names.h"
#include "store/progress.h"
#include "store/text_format.h"

namespace velk {
namespace {

// Splits a long run into jobs that can run elsewhere, and brings their results back together. The
// three planning commands collect the names and options, have a JobPlan filled and hand it to
// WritePlanned, which writes the plan and the job list. RunOneJob and MergeJobList then need
// nothing but the base name of that list. The session carries the state between commands: the job
// size that JobChunk sets goes into the next plan, and a merge leaves its names and figures there.
// A list has to be written before a job of it can run, and jobs have to run before a merge finds
// results.
constexpr ProgressTexts kPlanTexts{"Planning Jobs", "", "Planning Jobs!"};
constexpr ProgressTexts kRunTexts{"Running a Job", "", "Running a Job!"};
constexpr ProgressTexts kMergeTexts{"Merging Jobs", "", "Merging Jobs!"};

constexpr EditBox kJobNumberBoxes[] = {{1003, "Job Number"}};
constexpr EditDialog kJobNumberDialog{"JobNumberBox", "Run a Job", kJobNumberBoxes};
constexpr EditBox kJobChunkBoxes[] = {{1003, "Runs, Data Sets or Folds per Job"}};
constexpr EditDialog kJobChunkDialog{"JobChunkBox", "Job Size", kJobChunkBoxes};

// A job list is named with or without its ".jobs"; the file dialogs know
// only the output filter, whose extension they have already dropped.
bool ChooseJobList(Session& s, std::string& jobsBase, bool save) {
  if (!(save ? s.ChooseSave(jobsBase, kFilterOutput) : s.ChooseOpen(jobsBase, kFilterOutput))) return false;
  constexpr std::string_view kExtension = ".jobs";
  // The strict comparison keeps a name that is nothing but ".jobs" whole, since cutting it would
  // leave an empty base. "run1.jobs" has 9 characters and is cut to the 4 of "run1".
  if (jobsBase.size() > kExtension.size() && jobsBase.ends_with(kExtension)) {
    jobsBase.resize(jobsBase.size() - kExtension.size());
  }
  return true;
}

// Writes the plan and the job list of `plan`, or shows why not. A plan that
// is not written leaves the generator where it was.
void WritePlanned(Session& s, Status status, JobPlan& plan, const std::string& jobsBase,
                  std::uint32_t stateBefore) {
  BusyScope busy(s);
  s.PrepareDisplay(kPlanTexts);
  // The one place where the job size enters a plan, for all three planners. It is set before
  // WriteJobs and JobCount get to see the plan.
  plan.chunk = s.jobChunk;
  // A failed planning status skips the writing and travels on to Succeeded below, so errors of
  // planning and of writing are shown in the same way.
  if (status) status = WriteJobs(plan, VelkExecutable(), jobsBase);
  // RandomTestJobs passes the state it saved before planning, so a list that was not written does
  // not shift later random draws. The other two planners pass the state as it stands after
  // planning.
  if (!status) s.wb.RandomState = stateBefore;
  ClearDisplay(s.wb);
  busy.End();
  if (s.Succeeded(status)) {
    s.Report(Format("Wrote %u jobs to %s.", plan.JobCount(), JobListFile(AbsolutePath(jobsBase)).c_str()));
  }
}

// Runs, data sets or folds a job of the lists planned next takes; a count
// outside 1..kMaxJobChunk keeps the one set before.
void JobChunk(Session& s) {
  std::vector<std::string> texts = {Format("%u", s.jobChunk)};
  s.ui.RunEditDialog(kJobChunkDialog, texts);
  const std::uint32_t chunk = ParseDialogInteger(texts[0]);
  // The bounds are those of kJobChunkRange. The new size touches no list already written; it
  // counts from the next call of WritePlanned.
  if (chunk >= 1 && chunk <= kMaxJobChunk) s.jobChunk = chunk;
}

// The result name goes straight into the session and stays there even if no job list is chosen
// afterwards, while the names of the data set and the list are local.
void RandomTestJobs(Session& s) {
  std::string jobsBase;
  std::string dataBase;
  if (!s.ChooseDataSet(dataBase) || !s.ChooseSave(s.wb.ResultName, kFilterOutput)) {
    return s.Fail("Can not plan random testing jobs.");
  }
  AskPartitionParameters(s);
  if (!ChooseJobList(s, jobsBase, true)) return s.Fail("Can not plan random testing jobs.");
  // Taken after the last choice that can end the command and before planning, which works on the
  // workbench and its generator. Read any later, it could no longer undo the draws of the plan.
  const std::uint32_t stateBefore = s.wb.RandomState;
  JobPlan plan;
  const Status status = PlanRandomTestJobs(s.wb, dataBase, s.wb.ResultName, plan);
  WritePlanned(s, status, plan, jobsBase, stateBefore);
}

void BatchJobs(Session& s) {
  std::string listBase;
  std::string jobsBase;
  // The choices run from left to right and stop at the first that fails, so no further dialog
  // opens after it.
  if (!s.ChooseOpen(listBase, kFilterBatch) || !s.ChooseSave(s.wb.ResultName, kFilterOutput) ||
      !ChooseJobList(s, jobsBase, true)) {
    return s.Fail("Can not plan batch training jobs.");
  }
  // Set once all choices are made but before planning, so the session names the batch list even
  // when the plan fails. The planner itself gets the base without ".bat".
  s.wb.DataSetName = WithExtension(listBase, ".bat");
  JobPlan plan;
  const Status status = PlanBatchJobs(s.wb, listBase, s.wb.ResultName, plan);
  WritePlanned(s, status, plan, jobsBase, s.wb.RandomState);
}

// FOLDS as Cross-Validate takes it: K, or a fold file; the session's seed.
FoldChoice AskFolds(Session& s) {
  std::vector<std::string> texts = {"10"};
  s.ui.RunEditDialog(kCrossValidationDialog, texts);
  FoldChoice choice;
  choice.seed = s.wb.FoldSeed;
  // IsFoldCount tests the text and takes choice.folds to fill in: "10" gives ten folds, while text
  // it refuses is taken as the path of a fold file. An absolute path still names that file when it
  // is read from another working folder.
  if (!IsFoldCount(texts[0], choice.folds)) choice.foldFile = AbsolutePath(texts[0]);
  return choice;
}

void CrossValidationJobs(Session& s) {
  std::string jobsBase;
  std::string dataBase;
  if (!s.ChooseDataSet(dataBase) || !s.ChooseSave(s.wb.ResultName, kFilterOutput)) {
    return s.Fail("Can not plan cross-validation jobs.");
  }
  const FoldChoice choice = AskFolds(s);
  if (!ChooseJobList(s, jobsBase, true)) return s.Fail("Can not plan cross-validation jobs.");
  JobPlan plan;
  const Status status = PlanCrossValidationJobs(s.wb, dataBase, s.wb.ResultName, choice, plan);
  WritePlanned(s, status, plan, jobsBase, s.wb.RandomState);
}

// The number is asked for before the list is known, so it can not be checked against the list
// here. It goes to RunJob as parsed, and the status tells whether the job ran.
void RunOneJob(Session& s) {
  std::vector<std::string> texts = {"1"};
  s.ui.RunEditDialog(kJobNumberDialog, texts);
  std::string jobsBase;
  if (!ChooseJobList(s, jobsBase, false)) return s.Fail("Can not run a job.");
  const std::uint32_t job = ParseDialogInteger(texts[0]);
  BusyScope busy(s);
  s.PrepareDisplay(kRunTexts);
  // Of the workbench only the training options are handed over, not the loaded table or the
  // settings. What the job is to do comes from the list's base name and the job number.
  const Status status = RunJob(AbsolutePath(jobsBase), job, s.wb.training);
  ClearDisplay(s.wb);
  busy.End();
  if (s.Succeeded(status)) s.Report(Format("Ran job %u of %s.", job, JobListFile(jobsBase).c_str()));
}

void MergeJobList(Session& s) {
  std::string jobsBase;
  if (!ChooseJobList(s, jobsBase, false)) return s.Fail("Can not merge jobs.");
  BusyScope busy(s);
  s.PrepareDisplay(kMergeTexts);
  MergedJobs merged;
  // Cleared first, so that a merge that fails does not leave the figures of an earlier run behind
  // as if they were its own.
  s.figures = {};
  Status status = s.Timed([&] { return MergeJobs(s.wb, AbsolutePath(jobsBase), merged); });
  // The learning curve Random Testing leaves beside its report.
  if (status.ok() && merged.plan.kind == JobKind::RandomTest) {
    // This has to come before the switch below, which moves randomTest away. Its status replaces
    // that of the merge, so a curve that can not be saved fails the command and the figures stay
    // empty.
    status = SaveLearningCurve(merged.randomTest, merged.plan.resultBase);
  }
  ClearDisplay(s.wb);
  busy.End();
  // Refers into merged. The moves below take only the result members, so the plan can still be
  // read for the report.
  const JobPlan& plan = merged.plan;
  // The source is empty until MergeJobs has filled in the plan. The test stands ahead of the check
  // for success, so the names are taken over even when a later step failed.
  if (!plan.source.empty()) {
    // The names the run in one process leaves for later commands.
    s.wb.DataSetName = plan.kind == JobKind::Batch ? WithExtension(plan.source, ".bat") : plan.source;
    s.wb.ResultName = plan.resultBase;
  }
  if (!s.Succeeded(status)) return;
  // The merged run's figures, as the run in one process leaves them.
  switch (plan.kind) {
    case JobKind::CrossValidation:
      s.figures = CrossValidationResultOf(s.Heading(plan.source), std::move(merged.crossValidation));
      break;
    case JobKind::RandomTest:
      s.figures = RandomTestResultOf(s.Heading(plan.source), std::move(merged.randomTest));
      break;
    case JobKind::Batch:
      s.figures = BatchResult{s.Heading(plan.source), std::move(merged.batch)};
      break;
  }
  // Used for both the message and the viewer, so the two agree: a cross-validation with the base
  // "iris" is reported as "iris.cv.out", the other kinds as "iris.out".
  const char* report = plan.kind == JobKind::CrossValidation ? ".cv.out" : ".out";
  s.Report(Format("Merged %u jobs of %s into %s.", plan.JobCount(), JobListFile(jobsBase).c_str(),
                  WithExtension(plan.resultBase, report).c_str()));
  if (s.wb.settings.ShowFiles) s.OpenResult(plan.resultBase, report);
}

// One definition serves each command here that names a job list, which keeps their help text and
// file extension the same.
constexpr Argument kJobList = {.kind = Argument::Kind::File, .name = "JOBLIST",
                                .meaning = "the job list: one job a line, its plan beside it", .extensions = "jobs"};
constexpr Argument kRandomTestJobArguments[] = {
    {.kind = Argument::Kind::File, .name = "PATH", .meaning = "the data set, an instance file", .extensions = "net"},
    {.kind = Argument::Kind::File, .name = "RESULTPATH", .meaning = "the base name of the merged report and curve table",
     .extensions = "out"},
    kJobList,
    {.kind = Argument::Kind::Text, .name = "START", .optional = true,
     .meaning = "the smallest training part, in percent of the data set",
     .initial = [] { return std::to_string(Settings{}.PartitionStart); }},
    {.kind = Argument::Kind::Text, .name = "END", .optional = true, .meaning = "the largest training part, in percent",
     .initial = [] { return std::to_string(Settings{}.PartitionEnd); }},
    {.kind = Argument::Kind::Text, .name = "STEP", .optional = true,
     .meaning = "the step from one training part to the next, in percent",
     .initial = [] { return std::to_string(Settings{}.PartitionStep); }},
};
constexpr Argument kBatchJobArguments[] = {
    {.kind = Argument::Kind::File, .name = "LISTPATH", .meaning = "the batch list: one data set a line",
     .extensions = "bat"},
    {.kind = Argument::Kind::File, .name = "RESULTPATH", .meaning = "the merged batch report", .extensions = "out"},
    kJobList};
constexpr Argument kCrossValidationJobArguments[] = {
    {.kind = Argument::Kind::File, .name = "PATH", .meaning = "the data set: an instance file, a CSV or an ARFF file",
     .extensions = "net csv arff"},
    {.kind = Argument::Kind::File, .name = "RESULTPATH", .meaning = "the base name of the merged reports",
     .extensions = "out"},
    {.kind = Argument::Kind::Text, .name = "FOLDS", .meaning = "the number of folds, from 2 to 100, or a fold file"},
    kJobList};
constexpr Argument kRunJobArguments[] = {
    {.kind = Argument::Kind::Text, .name = "N", .meaning = "the job's line in the list, from 1"}, kJobList};
constexpr Argument kJobListArgument[] = {kJobList};
// The text spells out the upper bound in digits, so a change of kMaxJobChunk has to be repeated in
// it.
constexpr ValueRange kJobChunkRange{true, 1, kMaxJobChunk, "a whole number from 1 to 1000000"};
constexpr Argument kJobChunkArguments[] = {{.kind = Argument::Kind::Text, .name = "N", .range = &kJobChunkRange,
                                            .meaning = "the runs, data sets or folds each job takes",
                                            .initial = [] { return std::string("1"); }}};

// The rows for "Jobs" have to stay next to each other. PopupEntries in shell/menu.cpp joins a row
// to a sub-popup only if that sub-popup is the last entry so far, so another "Batch" row between
// them would make a second "Jobs" appear.
constexpr Command kRows[] = {
    {kRandomTestJobsCommand, {"Batch", "Jobs", "Random Testing Jobs"}, "jobs randomtest", kRandomTestJobArguments,
     "write a random test as a job list (.jobs)", nullptr, RandomTestJobs, &kRandomTestDialog},
    {kBatchJobsCommand, {"Batch", "Jobs", "Training Jobs"}, "jobs batch", kBatchJobArguments,
     "write a batch as a job list (.jobs)", nullptr, BatchJobs, {}},
    {kCrossValidationJobsCommand, {"Batch", "Jobs", "Cross-Validation Jobs"}, "jobs cv", kCrossValidationJobArguments,
     "write a cross-validation as a job list (.jobs)", nullptr, CrossValidationJobs, &kCrossValidationDialog},
    {kRunJobCommand, {"Batch", "Jobs", "Run a Job"}, "job run", kRunJobArguments,
     "run job N of a job list, writing its result", nullptr, RunOneJob, &kJobNumberDialog},
    {kMergeJobsCommand, {"Batch", "Jobs", "Merge Jobs"}, "jobs merge", kJobListArgument,
     "merge a job list's results into the run's files", nullptr, MergeJobList, {}},
    {kJobChunkCommand, {"Batch", "Jobs", "Job Size"}, "jobs chunk", kJobChunkArguments,
     "let each job of the lists planned next take N runs, data sets or folds", nullptr, JobChunk, {}},
};

}  // namespace

// The rows have static storage, so the span stays valid as long as the program runs.
std::span<const Command> JobCommands() { return kRows; }

}  // namespace velk
