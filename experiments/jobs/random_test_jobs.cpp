// The draws, one run and the merge of a random test split into jobs. The
// merge is the random test itself, with each run read back from its job.
#include "experiments/jobs/random_test_jobs.h"

#include <cmath>
#include <sstream>

#include "experiments/jobs/job_files.h"
#include "experiments/random_test_partitions.h"
#include "experiments/random_testing.h"
#include "experiments/test_part_writer.h"
#include "learn/parallel.h"
#include "store/file_names.h"
#include "store/instance_file.h"
#include "store/named_instances.h"
#include "store/text_format.h"

namespace velk {
namespace {

// As the test sizes a training part: (size × 0.01) × pool rows, truncated.
std::uint32_t TrainingRows(std::uint32_t partitionSize, std::uint32_t poolCount) {
  // The truncation acts on the rounded double product, so the order of the two multiplications
  // matters: 29 percent of 100 rows gives 0.29, then 28.999999999999996, hence 28 rows and not 29.
  // A count that differed from the test's own would draw other partitions, which the merge
  // refuses.
  return static_cast<std::uint32_t>(
      std::trunc((static_cast<double>(partitionSize) * 0.01) * static_cast<double>(poolCount)));
}

// A zero or negative MAX_RUNS means no runs; the cast alone would wrap a negative value to a huge
// count.
std::uint32_t RunCount(const Settings& settings) {
  return settings.MAX_RUNS > 0 ? static_cast<std::uint32_t>(settings.MAX_RUNS) : 0;
}

// Planning, jobs and the merge's pool all load or train under such a copy, so the caller keeps its
// own DisplayInfo.
Settings RunSettings(const Settings& settings) {
  Settings run = settings;
  run.DisplayInfo = 0;
  return run;
}

// The number in the test part's name is the run's within its size, so run 0 of each size has the
// same name, p0.tes, and Dummy.out is common to every run.
PartitionFiles FilesOf(const JobPlan& plan, std::uint32_t run) {
  const std::string folder = DirectoryOf(plan.resultBase);
  return PartitionFiles{WithExtension(plan.source, ".log"), folder + Format("p%u.tes", run), folder + "Dummy.out"};
}

// The rows come from the plan rather than from a new draw, so a job needs none of the jobs before
// it to have run.
DrawnPartition PartitionOf(const PlannedRun& run) {
  DrawnPartition partition;
  partition.partitionSize = run.partitionSize;
  partition.run = run.run;
  partition.drawn = run.drawn;
  partition.stateBefore = run.stateBefore;
  return partition;
}

Status Changed(const std::string& dataFile) {
  return Status::Fail(Format("The data set \"%s\" changed after its jobs were planned.", dataFile.c_str()));
}

// The pool: the data set as the plan drew from it, refused when it changed.
Status LoadPool(const JobPlan& plan, InstanceTable& pool) {
  // The fingerprint is compared before the data set is loaded; the row count is compared as well,
  // because the drawn row numbers index a pool of exactly poolCount rows.
  std::uint64_t fingerprint = 0;
  const std::string dataFile = DataSetFileName(plan.source);
  if (Status s = FileFingerprint(dataFile, fingerprint); !s) return s;
  if (fingerprint != plan.sourceFingerprint) return Changed(dataFile);
  // A workbench of its own takes the load, so the caller's session table is not replaced by the
  // pool.
  Workbench wb;
  wb.settings = RunSettings(plan.settings);
  wb.named.options = plan.dataOptions;
  if (Status s = CreateDataSet(wb, plan.source); !s) return s;
  if (wb.table.NumInstances != plan.poolCount) return Changed(dataFile);
  pool = std::move(wb.table);
  return Status::Ok();
}

// A run's training part as the job trained it: the drawn rows, with the
// radii and flags the job kept (only the last job keeps them: the table the
// session ends with).
void TrainedPart(const InstanceTable& pool, const PlannedRun& run, const JobResult& result, InstanceTable& table) {
  const auto rows = static_cast<std::uint32_t>(run.drawn.size());
  table.Reshape(pool.NumInputs, pool.NumOutputs, rows);
  for (std::uint32_t t = 0; t < rows; ++t) {
    std::copy_n(pool.inputs(run.drawn[t]), pool.NumInputs, table.inputs(t));
    std::copy_n(pool.outputs(run.drawn[t]), pool.NumOutputs, table.outputs(t));
  }
  // These fresh flags stay when the result carries no table or one of another shape; otherwise the
  // job's own flags and radii replace them below.
  ResetInstanceFlags(table);
  if (!result.table || result.table->rows != rows || result.table->numInputs != pool.NumInputs) return;
  table.radiusValues = result.table->radii;
  std::copy(result.table->active.begin(), result.table->active.end(), table.activeFlags.begin());
  std::copy(result.table->processed.begin(), result.table->processed.end(), table.processedFlags.begin());
}

// The test part is rebuilt from the pool and the draw, so a result need not carry it. With 5 rows
// and rows 1 and 3 drawn, taken is 0,1,0,1,0, which leaves rows 0, 2 and 4 for testing.
std::string TestPartText(const InstanceTable& pool, const PlannedRun& run) {
  std::vector<int> taken(pool.NumInstances, 0);
  for (const std::uint32_t row : run.drawn) taken[row] = 1;
  std::ostringstream text;
  WriteTestPart(text, RowBlocks{pool.inputValues, pool.outputValues, pool.NumInstances, pool.NumInputs,
                                pool.NumOutputs},
                taken);
  return text.str();
}

}  // namespace

// Everything is gathered in a local plan and a local generator state; plan and wb.RandomState are
// assigned after the last step that can fail, so a refused data set does not leave a half-made
// plan.
Status PlanRandomTestJobs(Workbench& wb, const std::string& dataBase, const std::string& resultBase,
                          JobPlan& plan) {
  if (RunsCarryRadii(wb.settings)) {
    return Status::Fail(
        "Can not split this random test into jobs: after a rule import each VELK-2 run starts from the radii "
        "of the run before it.");
  }
  if (Status s = CheckRandomTest(wb, dataBase, resultBase); !s) return s;
  JobPlan made;
  made.kind = JobKind::RandomTest;
  made.source = AbsolutePath(dataBase);
  made.resultBase = AbsolutePath(resultBase);
  made.settings = wb.settings;
  made.dataOptions = wb.named.options;
  if (Status s = FileFingerprint(DataSetFileName(made.source), made.sourceFingerprint); !s) return s;
  Workbench pool;
  pool.settings = RunSettings(wb.settings);
  pool.named.options = made.dataOptions;
  if (Status s = CreateDataSet(pool, made.source); !s) return s;
  made.poolCount = pool.table.NumInstances;
  // Every partition in the order the test draws them: size by size, run by run.
  const Settings& settings = wb.settings;
  std::uint32_t state = wb.RandomState;
  made.stateBefore = state;
  for (std::uint32_t s = settings.PartitionStart; s <= settings.PartitionEnd; s += settings.PartitionStep) {
    const std::uint32_t rows = TrainingRows(s, made.poolCount);
    // A size too small for one row gets no runs: 1 percent of 50 rows is 0.5, truncated to 0. Such
    // a size draws nothing and takes no job numbers.
    for (std::uint32_t i = 0; rows > 0 && i < RunCount(settings); ++i) {
      const DrawnPartition drawn = DrawPartition(state, made.poolCount, rows);
      made.runs.push_back(PlannedRun{s, i, drawn.stateBefore, drawn.drawn});
    }
    // Leaving before the increment keeps s from passing PartitionEnd or wrapping. From 10 to 95 in
    // steps of 20, the loop ends at 90 because 95 - 90 is less than 20.
    if (settings.PartitionEnd - s < settings.PartitionStep) break;
  }
  made.stateAfter = state;
  wb.RandomState = state;
  plan = std::move(made);
  return Status::Ok();
}

// A run that fails still returns Ok with its failure inside the result, so that RunJob writes the
// file and the merge can replay it. An error return is kept for a pool that could not be loaded as
// planned.
Status RunRandomTestJob(const JobPlan& plan, std::uint32_t job, unsigned threads, JobResult& result) {
  result.job = job;
  // Jobs count from 1 and runs from 0; at() throws for a number outside the plan, including 0,
  // which wraps.
  const PlannedRun& planned = plan.runs.at(job - 1);
  InstanceTable pool;
  if (Status s = LoadPool(plan, pool); !s) return s;
  PartitionRun run;
  RunPartition(pool, PartitionOf(planned), RunSettings(plan.settings), threads, FilesOf(plan, planned.run), nullptr,
               run);
  if (!run.status) result.failure = run.status.message();
  // Stage 0 stands for failed training; the merge turns it back into trainingFailed.
  result.stage = run.trainingFailed ? 0 : 1;
  result.results = run.results;
  result.instances = run.table.NumInstances;
  result.kept = run.figures.kept;
  result.log = std::move(run.log);
  result.report = std::move(run.report);
  // Only the last run's table outlives the test, so the other jobs leave it out of their result
  // files.
  if (job == plan.runs.size() && !run.trainingFailed) {
    result.table = TrainedRowsOf(run.table);
  }
  return Status::Ok();
}

// The random test runs in full here, with readBack standing in for the training and testing of
// each partition. The pool is loaded first, so changed data are refused before the session's
// settings and generator are touched.
Status MergeRandomTestJobs(Workbench& wb, const JobPlan& plan, const std::vector<JobResult>& results,
                           RandomTestFigures& figures) {
  InstanceTable pool;
  if (Status s = LoadPool(plan, pool); !s) return s;
  // The test runs under the plan's settings and choices, from the generator
  // state the plan drew from; the display switches stay the session's.
  AdoptAllButDisplay(wb.settings, plan.settings);
  wb.named.options = plan.dataOptions;
  wb.RandomState = plan.stateBefore;
  // The runner's job counts from 0 and indexes plan.runs and results alike, so results must hold
  // one entry per planned run in plan order, as ReadAllResults delivers them.
  const PartitionRunner readBack = [&](std::size_t job, const DrawnPartition& partition, PartitionRun& run) {
    run = PartitionRun{};
    // The test draws its partitions again from stateBefore; comparing the rows catches a draw that
    // no longer matches the plan before a result is credited to the wrong partition. The bound is
    // tested first, since it guards the index.
    if (job >= plan.runs.size() || partition.drawn != plan.runs[job].drawn) {
      run.status = Status::Fail(Format("The random test draws another partition than its job plan at run %zu.",
                                       job + 1));
      run.trainingFailed = true;
      return;
    }
    const PlannedRun& planned = plan.runs[job];
    const JobResult& result = results[job];
    // Text, caption and icon are all restored, so a failed run reports the same message as it did
    // in its job.
    if (result.failure) run.status = Status::Fail(result.failure->text, result.failure->caption, result.failure->icon);
    run.trainingFailed = result.stage == 0;
    run.figures.accuracy = result.results.TestAccuracy;
    run.figures.kept = result.kept;
    run.figures.tested = result.results.NumTested;
    run.figures.errors = result.results.NumErrors;
    run.testPart = TestPartText(pool, planned);
    run.log = result.log;
    run.report = result.report;
    run.results = result.results;
    TrainedPart(pool, planned, result, run.table);
  };
  return RandomTest(wb, plan.source, plan.resultBase, figures, readBack);
}

}  // namespace velk
