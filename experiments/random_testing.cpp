// Random partition testing: for every training-set size, MAX_RUNS runs that
// draw a random training part from a pool of the whole data set, train on it
// and test on the rest. The run files p0.tes, p1.tes, ... and Dummy.out go to
// the folder of the result file. The runs are trained side by side; the
// replay writes their files in the order of a one-thread run.
#include "experiments/random_testing.h"

#include <memory>
#include <new>
#include <vector>

#include "experiments/random_test_checks.h"
#include "experiments/random_test_replay.h"
#include "experiments/random_test_report.h"
#include "learn/parallel.h"
#include "learn/parallel_jobs.h"
#include "store/atomic_file.h"
#include "store/files_in_order.h"
#include "store/folder_syncs.h"
#include "store/file_names.h"
#include "store/text_format.h"

namespace velk {
namespace {

class RandomTestRun {
 public:
  RandomTestRun(Workbench& wb, const std::string& dataBase, const std::string& resultBase,
                RandomTestFigures& figures)
      : wb_(wb),
        files_(dataBase, resultBase),
        figures_(figures),
        folderSyncs_(FolderSyncsAtTheEnd(threads())),
        replay_(wb, files_, dataSet_, steps_, partitions_, runs_, figures_, folderSyncs_.get()) {}

  const std::string& reportFile() const { return files_.report; }
  const std::string& tableFile() const { return files_.table; }
  unsigned threads() const { return TrainingThreads(wb_.training); }
  /// On more than one thread the renames of every file are made durable
  /// together at the end, however the test ends.
  PutOffFolderSyncs* folderSyncs() const { return folderSyncs_.get(); }
  ForEachIndex filesSideBySide() const { return FilesSideBySide(threads()); }

  Status CheckBeforeStart() { return CheckRandomTestStart(wb_, files_.dataBase, files_.report, dataSet_); }
  void SetRunner(const PartitionRunner* runner) { runner_ = runner; }
  Status StartReport(std::ostream& report);
  Status Run(std::ostream& report, std::ostream& table);

 private:
  void DrawEveryPartition();
  void RunJob(std::size_t job, unsigned trainingThreads);

  Workbench& wb_;
  const RandomTestFiles files_;
  RandomTestFigures& figures_;
  const PartitionRunner* runner_ = nullptr;  // null: the runs train here
  RandomTestDataSet dataSet_;                // the data set as loaded before the start
  Settings runSettings_;                     // the session's, as the test starts
  std::vector<RandomTestStep> steps_;
  std::vector<DrawnPartition> partitions_;
  std::vector<PartitionRun> runs_;
  const std::unique_ptr<PutOffFolderSyncs> folderSyncs_;
  RandomTestReplay replay_;
};

Status RandomTestRun::StartReport(std::ostream& report) {
  WriteReportHeader(report, BareName(files_.dataBase));
  report.flush();
  if (report) return Status::Ok();
  return Status::Fail(Format("Can not write the random testing report \"%s\".", files_.report.c_str()));
}

// Every partition of every size and run, in that order, from the session's
// generator: the same draws a one-thread run makes between its trainings.
void RandomTestRun::DrawEveryPartition() {
  const Settings& settings = wb_.settings;
  const std::uint32_t runs = RandomTestRunCount(settings);
  const std::uint32_t poolCount = dataSet_.rows.NumInstances;
  for (std::uint32_t s = settings.PartitionStart; s <= settings.PartitionEnd; s += settings.PartitionStep) {
    steps_.push_back({RandomTestStep::Kind::SizeStart, s, 0});
    const auto rows = static_cast<std::uint32_t>(TrainingPartRows(s, poolCount));
    if (rows > 0) {
      for (std::uint32_t i = 0; i < runs; ++i) {
        steps_.push_back({RandomTestStep::Kind::Run, s, partitions_.size()});
        partitions_.push_back(DrawPartition(wb_.RandomState, poolCount, rows));
        partitions_.back().partitionSize = s;
        partitions_.back().run = i;
      }
    }
    steps_.push_back({RandomTestStep::Kind::SizeEnd, s, 0});
    if (settings.PartitionEnd - s < settings.PartitionStep) break;
  }
}

void RandomTestRun::RunJob(std::size_t job, unsigned trainingThreads) {
  if (replay_.Stopped() || wb_.StopRequested()) return;
  const DrawnPartition& partition = partitions_[job];
  if (runner_ != nullptr) return (*runner_)(job, partition, runs_[job]);
  // A run that keeps radii it does not fix starts from the previous run's,
  // which the replay has put into the session's table (runs go one by one).
  const bool carry = RunsCarryRadii(runSettings_) && job > 0 &&
                     partitions_[job - 1].partitionSize == partition.partitionSize;
  RunPartition(dataSet_.rows, partition, runSettings_, trainingThreads, files_.OfRun(partition.run),
               carry ? &wb_.table.radiusValues : nullptr, runs_[job]);
}

Status RandomTestRun::Run(std::ostream& report, std::ostream& table) {
  const Settings& settings = wb_.settings;
  const std::uint32_t sizes = settings.PartitionEnd >= settings.PartitionStart
                                  ? (settings.PartitionEnd - settings.PartitionStart) / settings.PartitionStep + 1
                                  : 0;
  WriteSizeCount(table, sizes);
  table.flush();
  if (!table) return Status::Fail(Format("Can not write the size table \"%s\".", files_.table.c_str()));

  // The runs draw on displays of their own that show nothing.
  runSettings_ = settings;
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
      [&](std::size_t finished) { replay_.UpTo(finished, report, table); });
  return replay_.Finish(filesSideBySide());
}

// The report and the size table replace their earlier forms only when the
// whole test succeeded: a part of a table that declares all its sizes would
// mislead, and a failure or a kill leaves the earlier files as they were.
Status CheckAndRun(RandomTestRun& run) {
  if (Status s = run.CheckBeforeStart(); !s) return s;
  AtomicFile report(run.reportFile(), run.folderSyncs());
  AtomicFile table(run.tableFile(), run.folderSyncs());
  if (Status s = BeginReport(report, "random testing report"); !s) return s;
  if (Status s = BeginReport(table, "size table"); !s) return s;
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
