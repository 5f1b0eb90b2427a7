// The steps of a random test in the order a one-thread run takes them: a
// size's start, each of its runs, its end. Runs are trained and tested
// beforehand, on any thread; the replay then writes every file and draws
// every bar from the calling thread, in this order, so any number of
// threads leaves the same files, display and session state.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "experiments/experiment_figures.h"
#include "store/latest_writes.h"
#include "experiments/random_test_checks.h"
#include "experiments/random_test_partitions.h"
#include "store/atomic_file.h"
#include "store/status.h"

namespace velk {

class PutOffFolderSyncs;
struct Workbench;

/// The names of a random test's files: its report and size table beside
/// RESULT, every run's files in RESULT's folder.
struct RandomTestFiles {
  RandomTestFiles(const std::string& dataSetBase, const std::string& resultBase);
  std::string dataBase;
  std::string report;
  std::string table;
  std::string runFolder;
  /// The files run `run` (0-based within its size) writes.
  PartitionFiles OfRun(std::uint32_t run) const;
};

struct RandomTestStep {
  enum class Kind { SizeStart, Run, SizeEnd } kind;
  std::uint32_t partitionSize = 0;
  std::size_t job = 0;  // for Run: the index of its partition
};

class RandomTestReplay {
 public:
  /// Replays `steps` onto `wb`; `runs[job]` must be finished before its step
  /// is replayed, and is emptied once it has been. The files' folder syncs
  /// go to `folderSyncs` when given.
  RandomTestReplay(Workbench& wb, const RandomTestFiles& files, const RandomTestDataSet& dataSet,
                   const std::vector<RandomTestStep>& steps, const std::vector<DrawnPartition>& partitions,
                   std::vector<PartitionRun>& runs, RandomTestFigures& figures, PutOffFolderSyncs* folderSyncs)
      : wb_(wb),
        files_(files),
        dataSet_(dataSet),
        steps_(steps),
        partitions_(partitions),
        runs_(runs),
        figures_(figures),
        folderSyncs_(folderSyncs) {}

  /// Replays the steps up to the first run not finished before `finished`.
  void UpTo(std::size_t finished, std::ostream& report, std::ostream& table);
  /// Puts the last of the files every run rewrites on the disk; the first
  /// failure of the replay, else of these writes.
  Status Finish(const ForEachIndex& each);
  /// True once a step has failed or a stop was asked for: later runs need
  /// not be trained.
  bool Stopped() const { return stopped_.load(std::memory_order_relaxed); }

 private:
  Status Step(const RandomTestStep& step, std::ostream& report, std::ostream& table);
  Status StartSize(std::uint32_t partitionSize, std::ostream& report);
  Status ReplayRun(std::size_t job, std::ostream& report);
  Status EndSize(std::ostream& report, std::ostream& table);
  Status InstallDataSet();
  Status ReservePool();
  Status CutToTrainingPart();
  Status WriteTestPartFile(std::size_t job);

  Status ReportFailure() const;
  Status TableFailure() const;

  Workbench& wb_;
  const RandomTestFiles& files_;
  const RandomTestDataSet& dataSet_;
  const std::vector<RandomTestStep>& steps_;
  const std::vector<DrawnPartition>& partitions_;
  std::vector<PartitionRun>& runs_;
  RandomTestFigures& figures_;
  PutOffFolderSyncs* const folderSyncs_;  // where the files' folder syncs go
  LatestWrites latest_;  // the files each run writes again
  std::size_t nextStep_ = 0;
  Status failure_ = Status::Ok();
  std::atomic<bool> stopped_{false};
  std::uint32_t PartitionSize = 0;
  double AccuracySum = 0.0;
  PartitionSizeFigures size_;
};

}  // namespace velk
