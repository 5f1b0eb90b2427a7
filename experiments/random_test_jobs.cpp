// The draws, one run and the merge of a random test split into jobs.
#include "experiments/random_test_jobs.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "experiments/job_files.h"
#include "experiments/random_generator.h"
#include "experiments/random_test_report.h"
#include "experiments/random_testing.h"
#include "experiments/test_part_writer.h"
#include "learn/accuracy_test.h"
#include "learn/training.h"
#include "store/file_names.h"
#include "store/instance_file.h"
#include "store/progress.h"
#include "store/text_format.h"

namespace velk {
namespace {

// Must equal the scale inside PartitionDraw: DrawReach, which tells whether a draw can be
// completed, is worked out from that one.
constexpr double kDrawScale = 50000.0;

// As the test sizes a training part: (size × 0.01) × pool rows, truncated.
std::uint32_t TrainingRows(std::uint32_t partitionSize, std::uint32_t poolCount) {
  // Planning and merging both size a part here and must agree, or the merge would pair runs with
  // the wrong size. 33 % of 150 rows is 49.5 and gives 49.
  return static_cast<std::uint32_t>(
      std::trunc((static_cast<double>(partitionSize) * 0.01) * static_cast<double>(poolCount)));
}

std::uint32_t RunCount(const Settings& settings) {
  return settings.MAX_RUNS > 0 ? static_cast<std::uint32_t>(settings.MAX_RUNS) : 0;
}

// The sizes in order; the step is at least 1 and s + step never wraps.
template <typename Visit>
void ForEachSize(const Settings& settings, Visit visit) {
  for (std::uint32_t s = settings.PartitionStart; s <= settings.PartitionEnd; s += settings.PartitionStep) {
    visit(s);
    // The distance left is compared instead of s + step, which could wrap. From 10 to 95 by 20 the
    // visits are 10, 30, 50, 70 and 90. A visitor can not end the loop; it has to return early by
    // itself.
    if (settings.PartitionEnd - s < settings.PartitionStep) break;
  }
}

// Rejection sampling as the test draws: a row already taken spends its number.
std::vector<std::uint32_t> Draw(std::uint32_t& state, std::uint32_t poolCount, std::uint32_t rows) {
  std::vector<std::uint32_t> drawn;
  drawn.reserve(rows);
  std::vector<char> taken(poolCount, 0);
  // Ends only if `rows` is at most DrawReach(poolCount); beyond that no number names a fresh row
  // and the loop would run forever.
  while (drawn.size() < rows) {
    // The offset is negative for every number the generator gives, from -50000 at r = 0 upwards,
    // so its absolute value is taken. With d = 40000 and a pool of 150 the row is 100.
    const auto d = static_cast<std::uint32_t>(std::fabs(RandomOffset(state, kDrawScale)));
    const std::uint32_t row = d % poolCount;
    if (taken[row]) continue;
    taken[row] = 1;
    drawn.push_back(row);
  }
  return drawn;
}

std::vector<int> TakenRows(const PlannedRun& run, std::uint32_t poolCount) {
  std::vector<int> taken(poolCount, 0);
  // Flags go by pool row, not by order of drawing; the rows left at 0 make up the run's test part.
  for (const std::uint32_t row : run.drawn) taken[row] = 1;
  return taken;
}

// The pool: the data set as the plan drew from it, refused when it changed.
Status LoadPool(const JobPlan& plan, Workbench& wb) {
  std::uint64_t fingerprint = 0;
  const std::string dataFile = WithExtension(plan.source, ".net");
  // The fingerprint is compared before the file is parsed, so changed contents are refused without
  // being read as a pool.
  if (Status s = FileFingerprint(dataFile, fingerprint); !s) return s;
  if (fingerprint != plan.sourceFingerprint) {
    return Status::Fail(Format("The data set \"%s\" changed after its jobs were planned.", dataFile.c_str()));
  }
  // The plan's settings apply, not those of a session, so that each job reads the rows under the
  // settings they were drawn with.
  wb.settings = plan.settings;
  wb.settings.DisplayInfo = 0;
  if (Status s = CreateInstances(wb, plan.source); !s) return s;
  // The drawn rows are indexes below poolCount; with fewer rows in the table they would reach past
  // its end.
  if (wb.table.NumInstances != plan.poolCount) {
    return Status::Fail(Format("The data set \"%s\" changed after its jobs were planned.", dataFile.c_str()));
  }
  return Status::Ok();
}

// Rows 0.. of `table` become the drawn pool rows, as the test copies them.
void FillTrainingPart(const InstanceTable& pool, const PlannedRun& run, InstanceTable& table) {
  const auto rows = static_cast<std::uint32_t>(run.drawn.size());
  table.Reshape(pool.NumInputs, pool.NumOutputs, rows);
  for (std::uint32_t t = 0; t < rows; ++t) {
    // Training row t is the t-th row drawn, so the order of drawing must be kept: the training
    // sees the rows in this order.
    std::copy_n(pool.inputs(run.drawn[t]), pool.NumInputs, table.inputs(t));
    std::copy_n(pool.outputs(run.drawn[t]), pool.NumOutputs, table.outputs(t));
  }
  ResetInstanceFlags(table);
}

std::string ReadWhole(const std::string& path) {
  // A file that can not be opened gives an empty text, not an error.
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

Status WriteText(const std::string& path, const std::string& text, const char* what) {
  std::ofstream out(path, std::ios::trunc | std::ios::binary);
  if (!out) return Status::Fail(Format("Can not create the %s \"%s\".", what, path.c_str()));
  out << text;
  // Closing pushes out what is still buffered, so the check after it also catches a write that
  // fails only at the end, as on a full disk.
  out.close();
  if (!out) return Status::Fail(Format("Can not write the %s \"%s\".", what, path.c_str()));
  return Status::Ok();
}

}  // namespace

// Draws every partition from one running generator state, in the order of sizes and runs, before
// anything is trained. That lets the jobs run in any order and still use the rows that a test run
// in sequence would draw. `plan` and the session's generator change only on success.
Status PlanRandomTestJobs(Workbench& wb, const std::string& dataBase, const std::string& resultBase,
                          JobPlan& plan) {
  if (wb.settings.LEARN_MODE == kVelk2 && wb.settings.RulesImported != 0) {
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
  // Taken before the data set is read: if the file changes in between, the recorded fingerprint no
  // longer fits it and LoadPool refuses the jobs.
  if (Status s = FileFingerprint(WithExtension(made.source, ".net"), made.sourceFingerprint); !s) return s;
  Workbench pool;
  pool.settings = wb.settings;
  pool.settings.DisplayInfo = 0;
  if (Status s = CreateInstances(pool, made.source); !s) return s;
  made.poolCount = pool.table.NumInstances;
  std::uint32_t state = wb.RandomState;
  made.stateBefore = state;
  const std::uint32_t runs = RunCount(wb.settings);
  ForEachSize(wb.settings, [&](std::uint32_t s) {
    const std::uint32_t rows = TrainingRows(s, made.poolCount);
    // A size without training rows, such as 1 % of 50, gets no jobs and spends no numbers. The
    // merge skips it in the same way, which keeps its job index in step.
    if (rows == 0) return;
    for (std::uint32_t i = 0; i < runs; ++i) {
      PlannedRun run;
      run.partitionSize = s;
      run.run = i;
      // The state before one run is also the state after the run ahead of it; the merge uses this
      // to set the generator.
      run.stateBefore = state;
      run.drawn = Draw(state, made.poolCount, rows);
      made.runs.push_back(std::move(run));
    }
  });
  made.stateAfter = state;
  wb.RandomState = state;
  plan = std::move(made);
  return Status::Ok();
}

// Trains and tests one planned run and leaves everything in `result`, failures included. The log
// passes through a scratch file that is deleted here, so jobs running at the same time need
// different scratch bases.
void RunRandomTestJob(const JobPlan& plan, std::uint32_t job, const std::string& scratchBase, JobResult& result) {
  result.job = job;
  // Jobs count from 1. A number outside the plan, 0 included, makes at() throw.
  const PlannedRun& run = plan.runs.at(job - 1);
  const auto fail = [&](const Status& s) { result.failure = s.message(); };
  Workbench pool;
  if (Status s = LoadPool(plan, pool); !s) return fail(s);
  Workbench wb;
  wb.settings = pool.settings;
  FillTrainingPart(pool.table, run, wb.table);
  const Status trained = TrainIfLoaded(wb, scratchBase);
  const std::string scratchLog = WithExtension(scratchBase, ".log");
  // The log is fetched and its file removed before the training's status is looked at, so a failed
  // run keeps its log text and leaves no scratch file behind.
  result.log = ReadWhole(scratchLog);
  std::error_code ignored;
  std::filesystem::remove(scratchLog, ignored);
  if (!trained) return fail(trained);
  result.instances = wb.table.NumInstances;
  result.kept = CountActive(wb.table);

  std::ostringstream testPart;
  WriteTestPart(testPart,
                RowBlocks{pool.table.inputValues, pool.table.outputValues, plan.poolCount, pool.table.NumInputs,
                          pool.table.NumOutputs},
                TakenRows(run, plan.poolCount));
  std::istringstream tests(testPart.str());
  std::ostringstream report;
  const std::string folder = DirectoryOf(plan.resultBase);
  const Status tested =
      RunAccuracyTest(wb, tests, folder + Format("p%u.tes", run.run), report, folder + "Dummy.out");
  result.report = report.str();
  result.results = wb.results;
  if (!tested) return fail(tested);
  // Only the plan's last run hands over its table, since the session ends with what that run left.
  if (job == plan.runs.size()) {
    TrainedRows rows;
    rows.rows = wb.table.NumInstances;
    rows.numInputs = wb.table.NumInputs;
    rows.radii = wb.table.radiusValues;
    rows.active.assign(wb.table.activeFlags.begin(), wb.table.activeFlags.begin() + rows.rows);
    rows.processed.assign(wb.table.processedFlags.begin(), wb.table.processedFlags.begin() + rows.rows);
    result.table = std::move(rows);
  }
}

// Writes the files of the test in run order from finished jobs. `results` must hold one entry for
// each planned run, in the plan's order. After a failure `figures` holds the sizes completed
// before it.
Status MergeRandomTestJobs(Workbench& wb, const JobPlan& plan, const std::vector<JobResult>& results,
                           RandomTestFigures& figures) {
  figures = RandomTestFigures{};
  Workbench pool;
  // Comes before any output is opened, so a changed data set does not cost the existing report and
  // size table.
  if (Status s = LoadPool(plan, pool); !s) return s;
  const Settings& settings = plan.settings;
  const std::string reportFile = WithExtension(plan.resultBase, ".out");
  const std::string tableFile = WithExtension(plan.resultBase, ".pac");
  const std::string folder = DirectoryOf(plan.resultBase);
  const auto reportFailure = [&] {
    return Status::Fail(Format("Can not write the random testing report \"%s\".", reportFile.c_str()));
  };
  const auto tableFailure = [&] {
    return Status::Fail(Format("Can not write the size table \"%s\".", tableFile.c_str()));
  };
  std::ofstream report(reportFile, std::ios::trunc);
  WriteReportHeader(report, BareName(plan.source));
  report.flush();
  if (!report) return reportFailure();
  std::ofstream table(tableFile, std::ios::trunc);
  // The table states its number of rows up front. From 10 to 95 by 20 this is 85 / 20 + 1 = 5. The
  // comparison keeps the unsigned difference from wrapping when the end lies below the start.
  const std::uint32_t sizes = settings.PartitionEnd >= settings.PartitionStart
                                  ? (settings.PartitionEnd - settings.PartitionStart) / settings.PartitionStep + 1
                                  : 0;
  WriteSizeCount(table, sizes);
  table.flush();
  if (!table) return tableFailure();

  const std::uint32_t runs = RunCount(settings);
  const RowBlocks poolRows{pool.table.inputValues, pool.table.outputValues, plan.poolCount, pool.table.NumInputs,
                           pool.table.NumOutputs};
  // Runs on across the sizes, because the plan keeps its runs in one list.
  std::size_t job = 0;
  std::uint32_t lastRows = 0;
  Status status = Status::Ok();
  ForEachSize(settings, [&](std::uint32_t s) {
    // ForEachSize goes on after a failure, so the remaining sizes are passed over here.
    if (!status) return;
    if (wb.settings.DisplayInfo) {
      ShowProgress(wb, Bar::One, Colour::Green, s, settings.PartitionEnd);
      ShowProgress(wb, Bar::Two, Colour::White, 1, 1);
    }
    PartitionSizeFigures size;
    size.partitionSize = s;
    double accuracySum = 0.0;
    lastRows = TrainingRows(s, plan.poolCount);
    if (lastRows > 0) {
      for (std::uint32_t i = 0; i < runs && status; ++i, ++job) {
        const PlannedRun& run = plan.runs[job];
        const JobResult& result = results[job];
        if (wb.settings.DisplayInfo) ShowProgress(wb, Bar::Two, Colour::Blue, i + 1, runs);
        WriteRunHeading(report, s);
        std::ostringstream testPart;
        WriteTestPart(testPart, poolRows, TakenRows(run, plan.poolCount));
        status = WriteText(folder + Format("p%u.tes", run.run), testPart.str(), "partition test file");
        // A run stopped at its test part leaves the generator before its draw.
        if (!status) {
          wb.RandomState = run.stateBefore;
          return;
        }
        // Set before the failure check: a run that failed in training has already spent its draw,
        // so the generator stands behind it.
        wb.RandomState = job + 1 < plan.runs.size() ? plan.runs[job + 1].stateBefore : plan.stateAfter;
        if (result.failure) {
          status = Status::Fail(result.failure->text, result.failure->caption, result.failure->icon);
          return;
        }
        // Each run overwrites the log and Dummy.out, and each size the pN.tes files of the one
        // before, so the last run's texts remain.
        status = WriteText(WithExtension(plan.source, ".log"), result.log, "training log");
        if (status) status = WriteText(folder + "Dummy.out", result.report, "report");
        if (!status) return;
        RunFigures figure;
        figure.accuracy = result.results.TestAccuracy;
        figure.kept = result.kept;
        figure.tested = result.results.NumTested;
        figure.errors = result.results.NumErrors;
        size.runs.push_back(figure);
        WriteRunAccuracy(report, i + 1, figure.accuracy);
        accuracySum += figure.accuracy;
        ShowText(wb, 0, 300, 19, Colour::Blue,
                 Format("Partition Size %u %%: Run %u of %u, Accuracy = %6.3f %%", s, i + 1, runs, figure.accuracy));
      }
      WriteSizeAverage(report, runs, runs == 0 ? 0.0 : accuracySum / runs);
      report.flush();
      if (!report) {
        status = reportFailure();
        return;
      }
    }
    // A size without training rows still gets a row, with average 0, so that the rows match the
    // count written at the top. Zero runs are kept from dividing 0 by 0.
    size.averageAccuracy = runs == 0 ? 0.0 : accuracySum / runs;
    WriteSizeRow(table, s, size.averageAccuracy);
    table.flush();
    if (!table) {
      status = tableFailure();
      return;
    }
    figures.sizes.push_back(std::move(size));
  });
  if (!status) return status;
  wb.RandomState = plan.stateAfter;

  // The session keeps what the last size left: its training part, trained
  // by its last run.
  InstanceTable session;
  session.Reshape(pool.table.NumInputs, pool.table.NumOutputs, lastRows);
  // Rows and runs above 0 mean that the last size has planned runs, so back() is reached only with
  // a result to look at.
  if (lastRows > 0 && runs > 0 && results.back().table) {
    FillTrainingPart(pool.table, plan.runs.back(), session);
    const TrainedRows& trained = *results.back().table;
    // The trained radii and flags are taken over only if their shape fits the session's table.
    if (trained.rows == lastRows && trained.numInputs == session.NumInputs) {
      session.radiusValues = trained.radii;
      std::copy(trained.active.begin(), trained.active.end(), session.activeFlags.begin());
      std::copy(trained.processed.begin(), trained.processed.end(), session.processedFlags.begin());
    }
    wb.results = results.back().results;
  } else {
    // Without a trained table the session gets the first rows of the pool in file order, as many
    // as the last size's training part.
    for (std::uint32_t t = 0; t < lastRows; ++t) {
      std::copy_n(pool.table.inputs(t), session.NumInputs, session.inputs(t));
      std::copy_n(pool.table.outputs(t), session.NumOutputs, session.outputs(t));
    }
    ResetInstanceFlags(session);
  }
  // Replaced last, so a merge that fails leaves the session's table as it was.
  wb.table = std::move(session);
  return Status::Ok();
}

}  // namespace velk
