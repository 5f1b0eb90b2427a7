// Random partition testing: for every training-set size, MAX_RUNS runs that
// draw a random training part from a pool of the whole data set, train on it
// and test on the rest. The run files p0.tes, p1.tes, ... and Dummy.out go to
// the folder of the result file.
#include "experiments/random_testing.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <new>
#include <optional>
#include <vector>

#include "experiments/files_side_by_side.h"
#include "experiments/latest_writes.h"
#include "experiments/random_generator.h"
#include "experiments/random_test_report.h"
#include "experiments/random_test_partitions.h"
#include "experiments/test_part_writer.h"
#include "learn/accuracy_check.h"
#include "learn/example_file.h"
#include "learn/examples_ahead.h"
#include "learn/parallel.h"
#include "learn/parallel_jobs.h"
#include "learn/training.h"
#include "store/atomic_file.h"
#include "store/file_names.h"
#include "store/instance_file.h"
#include "store/instance_table.h"
#include "store/named_instances.h"
#include "store/progress.h"
#include "store/row_allocation.h"
#include "store/text_format.h"

namespace velk {
namespace {

// A file the test cannot make is one it cannot write, as these messages have
// always said; one that is no regular file is named as such.
Status BeginExperimentFile(AtomicFile& file, const char* what, const std::string& name) {
  const FileWriteFailure failure = file.Open();
  if (failure == FileWriteFailure::None) return Status::Ok();
  if (failure == FileWriteFailure::NotRegular) return Status::Fail(FileWriteFailureText(failure, what, name));
  return Status::Fail(Format("Can not write the %s \"%s\".", what, name.c_str()));
}

// The copy of the whole data set that the runs of one size draw from; rows
// are row-major blocks like the table's.
struct Pool {
  std::vector<double> PoolInputs;
  std::vector<double> PoolOutputs;
  std::uint32_t PoolCount = 0;
  std::uint32_t numInputs = 0;
  std::uint32_t numOutputs = 0;
};

// Gives DisplayInfo back its kept value however the runs of a size end.
class DisplaySuspension {
 public:
  explicit DisplaySuspension(Settings& settings) : settings_(settings), kept_(settings.DisplayInfo) {
    settings_.DisplayInfo = 0;
  }
  ~DisplaySuspension() { settings_.DisplayInfo = kept_; }
  DisplaySuspension(const DisplaySuspension&) = delete;
  DisplaySuspension& operator=(const DisplaySuspension&) = delete;
  int kept() const { return kept_; }

 private:
  Settings& settings_;
  int kept_;
};

// The number of runs per size; a setup file may hold 0 or a negative value,
// which both mean no runs.
std::uint32_t RunCount(const Settings& settings) {
  return settings.MAX_RUNS > 0 ? static_cast<std::uint32_t>(settings.MAX_RUNS) : 0;
}

// The average written for a size: AccuracySum / MAX_RUNS, or 0 when there
// were no runs (the quotient 0/0 would print "-nan").
double Average(double accuracySum, std::uint32_t runs) { return runs == 0 ? 0.0 : accuracySum / runs; }

// The training-part size: (size × 0.01) × pool rows, truncated, kept in a
// double until it is known to fit the pool.
double TrainingPart(std::uint32_t partitionSize, std::uint32_t poolCount) {
  return std::trunc((static_cast<double>(partitionSize) * 0.01) * static_cast<double>(poolCount));
}

// Refuses a training part larger than the rows the draw can name, which
// would never be completed.
Status CheckDrawReach(const std::string& dataFile, std::uint32_t partitionSize, std::uint32_t poolCount) {
  const double part = TrainingPart(partitionSize, poolCount);
  const std::uint32_t reach = DrawReach(poolCount);
  if (part <= reach) return Status::Ok();
  return Status::Fail(
      Format("Can not random test \"%s\" at partition size %u %%: its training part of %.0f "
             "rows is larger than the %u of its %u rows that the random draw can pick.",
             dataFile.c_str(), partitionSize, part, reach, poolCount));
}

bool SameNameIgnoringCase(const std::string& a, const char* b) {
  std::size_t k = 0;
  for (; k < a.size() && b[k] != '\0'; ++k) {
    const auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(a[k]) != lower(b[k])) return false;
  }
  return k == a.size() && b[k] == '\0';
}

// The steps of a random test in the order a one-thread run takes them: a
// size's start, each of its runs, its end. Runs are trained and tested
// beforehand, on any thread; the steps then write every file and draw every
// bar from the calling thread, in this order, so any number of threads
// leaves the same files, display and session state.
struct Step {
  enum class Kind { SizeStart, Run, SizeEnd } kind;
  std::uint32_t partitionSize = 0;
  std::size_t job = 0;  // for Run: the index of its partition
};

class RandomTestRun {
 public:
  RandomTestRun(Workbench& wb, const std::string& dataBase, const std::string& resultBase,
                RandomTestFigures& figures)
      : wb_(wb),
        dataBase_(dataBase),
        reportFile_(WithExtension(resultBase, ".out")),
        tableFile_(WithExtension(resultBase, ".pac")),
        runFolder_(DirectoryOf(resultBase)),
        figures_(figures) {}

  const std::string& reportFile() const { return reportFile_; }
  const std::string& tableFile() const { return tableFile_; }
  unsigned threads() const { return TrainingThreads(wb_.training); }
  ForEachIndex filesSideBySide() const { return FilesSideBySide(threads()); }

  Status CheckBeforeStart();
  void SetRunner(const PartitionRunner* runner) { runner_ = runner; }
  Status StartReport(std::ostream& report);
  Status Run(std::ostream& report, std::ostream& table);

 private:
  void DrawEveryPartition();
  void RunJob(std::size_t job, unsigned trainingThreads);
  // Replays the steps up to the first run not finished before `finished`.
  void ReplayUpTo(std::size_t finished, std::ostream& report, std::ostream& table);
  Status ReplayStep(const Step& step, std::ostream& report, std::ostream& table);
  Status StartSize(std::uint32_t partitionSize, std::ostream& report);
  Status ReplayRun(std::size_t job, std::ostream& report);
  Status EndSize(std::ostream& report, std::ostream& table);
  Status InstallDataSet();
  Status FillPool();
  Status AllocatePool();
  Status WriteTestPartFile(std::size_t job);
  PartitionFiles FilesOf(std::uint32_t run) const;

  Status ReportFailure() const {
    return Status::Fail(Format("Can not write the random testing report \"%s\".", reportFile_.c_str()));
  }
  Status TableFailure() const {
    return Status::Fail(Format("Can not write the size table \"%s\".", tableFile_.c_str()));
  }

  Workbench& wb_;
  const std::string dataBase_;
  const std::string reportFile_;
  const std::string tableFile_;
  const std::string runFolder_;
  RandomTestFigures& figures_;
  const PartitionRunner* runner_ = nullptr;  // null: the runs train here
  InstanceTable drawPool_;           // the data set as loaded before the start
  std::optional<DataSchema> drawSchema_;  // and what its names were
  std::size_t drawDropped_ = 0;
  LatestWrites latest_;              // the files each run writes again
  Settings runSettings_;             // the runs' settings: DisplayInfo off
  std::vector<Step> steps_;
  std::vector<DrawnPartition> partitions_;
  std::vector<PartitionRun> runs_;
  std::size_t nextStep_ = 0;
  Status failure_ = Status::Ok();
  std::atomic<bool> stopped_{false};
  Pool pool_;
  std::uint32_t PartitionSize = 0;
  double AccuracySum = 0.0;
  int keptDisplayInfo_ = 0;
  bool suspended_ = false;
  PartitionSizeFigures size_;
};

// Everything that would stop the experiment half way is found before a file
// is written: the step, the report name, the data set and every size's draw.
Status RandomTestRun::CheckBeforeStart() {
  const Settings& settings = wb_.settings;
  if (settings.PartitionStep == 0) {
    return Status::Fail("Can not random test with a partition step of 0 %: the sizes would never advance.");
  }
  if (SameNameIgnoringCase(BareName(reportFile_), "Dummy.out")) {
    return Status::Fail(
        Format("Can not write the random testing report to \"%s\": every run writes its test "
               "report to that file.",
               reportFile_.c_str()));
  }
  // Only a regular file is read: a folder fails while it is read and a pipe
  // could wait for input forever.
  const std::string dataFile = DataSetFileName(dataBase_);
  std::error_code error;
  if (!std::filesystem::is_regular_file(dataFile, error)) {
    return Status::Fail(Format("Can not open the instance file \"%s\".", dataFile.c_str()));
  }
  Workbench scratch;
  scratch.settings = settings;
  scratch.settings.DisplayInfo = 0;
  scratch.named.options = wb_.named.options;
  // The data set's values are parsed on the training threads.
  const PooledPieces pieces(wb_.training);
  scratch.pieceRunner = &pieces;
  if (Status s = CreateDataSet(scratch, dataBase_); !s) return s;
  const std::uint32_t poolCount = scratch.table.NumInstances;
  for (std::uint32_t s = settings.PartitionStart; s <= settings.PartitionEnd; s += settings.PartitionStep) {
    if (Status check = CheckDrawReach(dataFile, s, poolCount); !check) return check;
    if (settings.PartitionEnd - s < settings.PartitionStep) break;
  }
  drawPool_ = std::move(scratch.table);
  drawSchema_ = std::move(scratch.named.schema);
  drawDropped_ = scratch.named.dropped;
  return Status::Ok();
}

// Each size starts from the data set as it was read before the start, as a
// fresh read of an unchanged file gives it: the partitions were drawn from
// those rows, and the file is parsed once.
Status RandomTestRun::InstallDataSet() {
  try {
    InstanceTable fresh = drawPool_;
    fresh.activeFlags = wb_.table.activeFlags;
    fresh.processedFlags = wb_.table.processedFlags;
    ResetInstanceFlags(fresh);
    wb_.table = std::move(fresh);
  } catch (const std::bad_alloc&) {
    return Status::OutOfMemory("Out of Memory when loading Instances (inputs).");
  }
  wb_.named.schema = drawSchema_;
  wb_.named.dropped = drawDropped_;
  return Status::Ok();
}

Status RandomTestRun::StartReport(std::ostream& report) {
  WriteReportHeader(report, BareName(dataBase_));
  report.flush();
  return report ? Status::Ok() : ReportFailure();
}

// Every partition of every size and run, in that order, from the session's
// generator: the same draws a one-thread run makes between its trainings.
void RandomTestRun::DrawEveryPartition() {
  const Settings& settings = wb_.settings;
  const std::uint32_t runs = RunCount(settings);
  for (std::uint32_t s = settings.PartitionStart; s <= settings.PartitionEnd; s += settings.PartitionStep) {
    steps_.push_back({Step::Kind::SizeStart, s, 0});
    const auto rows = static_cast<std::uint32_t>(TrainingPart(s, drawPool_.NumInstances));
    if (rows > 0) {
      for (std::uint32_t i = 0; i < runs; ++i) {
        steps_.push_back({Step::Kind::Run, s, partitions_.size()});
        partitions_.push_back(DrawPartition(wb_.RandomState, drawPool_.NumInstances, rows));
        partitions_.back().partitionSize = s;
        partitions_.back().run = i;
      }
    }
    steps_.push_back({Step::Kind::SizeEnd, s, 0});
    if (settings.PartitionEnd - s < settings.PartitionStep) break;
  }
}

PartitionFiles RandomTestRun::FilesOf(std::uint32_t run) const {
  return PartitionFiles{WithExtension(dataBase_, ".log"), runFolder_ + Format("p%u.tes", run),
                        runFolder_ + "Dummy.out"};
}

void RandomTestRun::RunJob(std::size_t job, unsigned trainingThreads) {
  if (stopped_.load(std::memory_order_relaxed) || wb_.StopRequested()) return;
  const DrawnPartition& partition = partitions_[job];
  if (runner_ != nullptr) return (*runner_)(job, partition, runs_[job]);
  // A run that keeps radii it does not fix starts from the previous run's,
  // which the replay has put into the session's table (runs go one by one).
  const bool carry = RunsCarryRadii(runSettings_) && job > 0 &&
                     partitions_[job - 1].partitionSize == partition.partitionSize;
  RunPartition(drawPool_, partition, runSettings_, trainingThreads, FilesOf(partition.run),
               carry ? &wb_.table.radiusValues : nullptr, runs_[job]);
}

Status RandomTestRun::Run(std::ostream& report, std::ostream& table) {
  const Settings& settings = wb_.settings;
  const std::uint32_t sizes = settings.PartitionEnd >= settings.PartitionStart
                                  ? (settings.PartitionEnd - settings.PartitionStart) / settings.PartitionStep + 1
                                  : 0;
  WriteSizeCount(table, sizes);
  table.flush();
  if (!table) return TableFailure();

  runSettings_ = settings;
  runSettings_.DisplayInfo = 0;
  const std::uint32_t stateBefore = wb_.RandomState;
  try {
    DrawEveryPartition();
    runs_.resize(partitions_.size());
  } catch (const std::bad_alloc&) {
    // Nothing was trained or written: the generator goes back to where it was.
    wb_.RandomState = stateBefore;
    return Status::OutOfMemory("Out of Memory creating partitions (copied).");
  }
  const unsigned threads = TrainingThreads(wb_.training);
  // The runs share the threads; a run's own sweeps take up those left idle.
  const unsigned workers = RunsCarryRadii(settings) ? 1u : threads;
  const unsigned inner = threads;
  // The runs start in the order of the replay, which then writes the files
  // of the first while the later ones still run: a small training part
  // leaves a large test part, so the runs of every size cost about the same.
  ParallelJobs(
      partitions_.size(), workers, {}, [&](std::size_t job) { RunJob(job, inner); },
      [&](std::size_t finished) { ReplayUpTo(finished, report, table); });
  // The files every run rewrites end as the last run replayed left them.
  const Status flushed = latest_.Flush(filesSideBySide());
  if (failure_ && !flushed) failure_ = flushed;
  return failure_;
}

void RandomTestRun::ReplayUpTo(std::size_t finished, std::ostream& report, std::ostream& table) {
  while (failure_ && nextStep_ < steps_.size()) {
    const Step& step = steps_[nextStep_];
    if (step.kind == Step::Kind::Run && step.job >= finished) return;
    // A stop asked for ends the test before its next step; the caller puts
    // back what the steps before it wrote.
    try {
      failure_ = wb_.StopRequested() ? Status::Stopped() : ReplayStep(step, report, table);
    } catch (const std::bad_alloc&) {
      failure_ = Status::OutOfMemory("Not enough memory to train the instances.");
    }
    if (!failure_) {
      stopped_.store(true, std::memory_order_relaxed);
      // The DisplayInfo of a size cut short comes back as well.
      if (suspended_) wb_.settings.DisplayInfo = keptDisplayInfo_;
    }
    ++nextStep_;
  }
}

Status RandomTestRun::ReplayStep(const Step& step, std::ostream& report, std::ostream& table) {
  switch (step.kind) {
    case Step::Kind::SizeStart: return StartSize(step.partitionSize, report);
    case Step::Kind::Run: return ReplayRun(step.job, report);
    case Step::Kind::SizeEnd: return EndSize(report, table);
  }
  return Status::Ok();
}

Status RandomTestRun::StartSize(std::uint32_t partitionSize, std::ostream& report) {
  const Settings& settings = wb_.settings;
  if (settings.DisplayInfo) {
    ShowProgress(wb_, Bar::One, Colour::Green, partitionSize, settings.PartitionEnd);
    ShowProgress(wb_, Bar::Two, Colour::White, 1, 1);
  }
  PartitionSize = partitionSize;
  size_ = PartitionSizeFigures{};
  size_.partitionSize = partitionSize;
  AccuracySum = 0.0;
  // Loading, training and testing draw no progress of their own here.
  keptDisplayInfo_ = wb_.settings.DisplayInfo;
  wb_.settings.DisplayInfo = 0;
  suspended_ = true;
  if (Status s = InstallDataSet(); !s) return s;
  if (Status s = FillPool(); !s) return s;
  if (wb_.table.NumInstances == 0) return Status::Ok();
  if (!report) return ReportFailure();
  return Status::Ok();
}

Status RandomTestRun::ReplayRun(std::size_t job, std::ostream& report) {
  const DrawnPartition& partition = partitions_[job];
  PartitionRun& run = runs_[job];
  const std::uint32_t runs = RunCount(wb_.settings);
  const std::uint32_t i = partition.run;
  wb_.ReportWork(Work::RandomTest, job + 1, partitions_.size());
  if (keptDisplayInfo_) ShowProgress(wb_, Bar::Two, Colour::Blue, i + 1, runs);
  WriteRunHeading(report, PartitionSize);
  if (Status s = WriteTestPartFile(job); !s) {
    // The test part is written before the draw: the generator stays where
    // that draw found it.
    wb_.RandomState = partition.stateBefore;
    return s;
  }
  // The session's table becomes the run's training part, trained.
  InstanceTable& table = wb_.table;
  if (!run.trainingFailed) {
    table.inputValues = run.table.inputValues;
    table.radiusValues = run.table.radiusValues;
    table.outputValues = run.table.outputValues;
    table.EnsureFlagRows(table.NumInstances);
    std::copy_n(run.table.activeFlags.begin(), table.NumInstances, table.activeFlags.begin());
    std::copy_n(run.table.processedFlags.begin(), table.NumInstances, table.processedFlags.begin());
    wb_.results.NumRemoved = run.results.NumRemoved;
  }
  const PartitionFiles files = FilesOf(i);
  if (run.trainingFailed) return run.status;
  const Status logged = latest_.Put(files.log, [target = files.log, text = std::move(run.log)] {
    return WriteFileAtomically(target, "training log", [&](std::ostream& log) {
      log << text;
      return Status::Ok();
    });
  });
  if (!logged) return logged;
  wb_.results = run.results;
  // The run's report holds what the test wrote, also when it stopped.
  const Status reported =
      latest_.Put(files.report, [target = files.report, text = std::move(run.report), status = run.status] {
        AtomicFile dummy(target);
        if (Status s = dummy.Begin("report"); !s) return s;
        dummy.stream() << text;
        return dummy.Finish(status, "report");
      });
  if (!reported) return reported;
  if (!run.status) return run.status;
  size_.runs.push_back(run.figures);
  WriteRunAccuracy(report, i + 1, run.figures.accuracy);
  AccuracySum += run.figures.accuracy;
  ShowText(wb_, 0, 300, 19, Colour::Blue,
           Format("Partition Size %u %%: Run %u of %u, Accuracy = %6.3f %%", PartitionSize, i + 1, runs,
                  run.figures.accuracy));
  run = PartitionRun{};
  return Status::Ok();
}

Status RandomTestRun::EndSize(std::ostream& report, std::ostream& table) {
  wb_.settings.DisplayInfo = keptDisplayInfo_;
  suspended_ = false;
  const std::uint32_t runs = RunCount(wb_.settings);
  if (wb_.table.NumInstances != 0) {
    WriteSizeAverage(report, runs, runs == 0 ? 0.0 : AccuracySum / runs);
    report.flush();
    if (!report) return ReportFailure();
  }
  size_.averageAccuracy = Average(AccuracySum, runs);
  WriteSizeRow(table, PartitionSize, size_.averageAccuracy);
  table.flush();
  if (!table) return TableFailure();
  figures_.sizes.push_back(std::move(size_));
  return Status::Ok();
}

Status RandomTestRun::AllocatePool() {
  const InstanceTable& table = wb_.table;
  const std::size_t rows = table.NumInstances;
  std::vector<double>().swap(pool_.PoolInputs);
  std::vector<double>().swap(pool_.PoolOutputs);
  try {
    AppendRowValues(wb_.rowAllocation, pool_.PoolInputs, rows * table.NumInputs);
  } catch (const std::bad_alloc&) {
    return Status::OutOfMemory("Out of Memory creating Pool Inputs.");
  }
  try {
    AppendRowValues(wb_.rowAllocation, pool_.PoolOutputs, rows * table.NumOutputs);
  } catch (const std::bad_alloc&) {
    return Status::OutOfMemory("Out of Memory creating Pool Outputs.");
  }
  return Status::Ok();
}

Status RandomTestRun::FillPool() {
  if (Status s = AllocatePool(); !s) return s;
  InstanceTable& table = wb_.table;
  std::copy_n(table.inputValues.begin(), pool_.PoolInputs.size(), pool_.PoolInputs.begin());
  std::copy_n(table.outputValues.begin(), pool_.PoolOutputs.size(), pool_.PoolOutputs.begin());
  pool_.PoolCount = table.NumInstances;
  pool_.numInputs = table.NumInputs;
  pool_.numOutputs = table.NumOutputs;
  if (Status s = CheckDrawReach(DataSetFileName(dataBase_), PartitionSize, pool_.PoolCount); !s)
    return s;
  // Within the reach, so within the pool: the table's blocks hold that many rows.
  table.NumInstances = static_cast<std::uint32_t>(TrainingPart(PartitionSize, pool_.PoolCount));
  // The rows above the training part are no longer part of the table.
  table.inputValues.resize(std::size_t{table.NumInstances} * table.NumInputs);
  table.radiusValues.resize(std::size_t{table.NumInstances} * table.NumInputs);
  table.outputValues.resize(std::size_t{table.NumInstances} * table.NumOutputs);
  return Status::Ok();
}

Status RandomTestRun::WriteTestPartFile(std::size_t job) {
  const std::string testFile = FilesOf(partitions_[job].run).testPart;
  return latest_.Put(testFile, [testFile, text = std::move(runs_[job].testPart)] {
    AtomicFile out(testFile);
    if (Status s = BeginExperimentFile(out, "partition test file", testFile); !s) return s;
    out.stream() << text;
    return out.Finish(Status::Ok(), "partition test file");
  });
}

// The report and the size table replace their earlier forms only when the
// whole test succeeded: a part of a table that declares all its sizes would
// mislead, and a failure or a kill leaves the earlier files as they were.
Status CheckAndRun(RandomTestRun& run) {
  if (Status s = run.CheckBeforeStart(); !s) return s;
  // On more than one thread the renames of every file are made durable
  // together at the end, however the test ends.
  const std::unique_ptr<PutOffFolderSyncs> folderSyncs = FolderSyncsAtTheEnd(run.threads());
  const FolderSyncsTo syncsHere(folderSyncs.get());
  AtomicFile report(run.reportFile());
  AtomicFile table(run.tableFile());
  if (Status s = BeginExperimentFile(report, "random testing report", run.reportFile()); !s) return s;
  if (Status s = BeginExperimentFile(table, "size table", run.tableFile()); !s) return s;
  if (Status s = run.StartReport(report.stream()); !s) return s;
  if (Status s = run.Run(report.stream(), table.stream()); !s) return s;
  return FinishInOrder({{&report, "random testing report"}, {&table, "size table"}}, run.filesSideBySide());
}

}  // namespace

Status RandomTest(Workbench& wb, const std::string& dataBase, const std::string& resultBase,
                  RandomTestFigures& figures) {
  figures = RandomTestFigures{};
  RandomTestRun run(wb, dataBase, resultBase, figures);
  return CheckAndRun(run);
}

Status RandomTest(Workbench& wb, const std::string& dataBase, const std::string& resultBase) {
  RandomTestFigures figures;
  return RandomTest(wb, dataBase, resultBase, figures);
}

Status RandomTest(Workbench& wb, const std::string& dataBase, const std::string& resultBase,
                  RandomTestFigures& figures, const PartitionRunner& runner) {
  figures = RandomTestFigures{};
  RandomTestRun run(wb, dataBase, resultBase, figures);
  run.SetRunner(&runner);
  return CheckAndRun(run);
}

Status CheckRandomTest(Workbench& wb, const std::string& dataBase, const std::string& resultBase) {
  RandomTestFigures figures;
  RandomTestRun run(wb, dataBase, resultBase, figures);
  return run.CheckBeforeStart();
}

std::vector<std::string> RandomTestWrites(const Settings& settings, const std::string& dataBase,
                                          const std::string& resultBase) {
  std::vector<std::string> writes = {WithExtension(resultBase, ".out"), WithExtension(resultBase, ".pac"),
                                     WithExtension(dataBase, ".log"), DirectoryOf(resultBase) + "Dummy.out"};
  for (int run = 0; run < settings.MAX_RUNS; ++run) {
    writes.push_back(DirectoryOf(resultBase) + "p" + std::to_string(run) + ".tes");
  }
  return writes;
}

}  // namespace velk
