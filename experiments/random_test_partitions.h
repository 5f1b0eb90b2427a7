// The two separable steps of a random test's runs: every partition is drawn
// first, in the order of the sizes and runs, from the one generator; then
// each run trains and tests on its own, in memory, independent of the others
// (so runs may go to any thread, or be handed out as jobs).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "experiments/experiment_figures.h"
#include "learn/run_figures.h"
#include "store/instance_table.h"
#include "store/settings.h"
#include "store/status.h"
#include "store/workbench.h"

namespace velk {

/// One run as drawn before any training.
struct DrawnPartition {
  std::uint32_t partitionSize = 0;    ///< percent
  std::uint32_t run = 0;              ///< 0-based within its size: the N of pN.tes
  std::vector<std::uint32_t> drawn;   ///< pool rows in the order drawn: training rows 0, 1, ...
  std::uint32_t stateBefore = 0;      ///< the generator's state before the draw
};

/// Draws `trainingRows` distinct rows of a pool of `poolCount` rows by
/// rejection sampling from `state` (a row already taken spends its number).
/// Every row asked for must lie within the draw's reach.
DrawnPartition DrawPartition(std::uint32_t& state, std::uint32_t poolCount, std::uint32_t trainingRows);

/// What one run leaves: the texts of its files and its trained table.
struct PartitionRun {
  Status status = Status::Ok();
  bool trainingFailed = false;  ///< the status comes from the training
  RunFigures figures;
  std::string testPart;         ///< the run's pN.tes
  std::string log;              ///< its training log
  std::string report;           ///< its test report (Dummy.out)
  InstanceTable table;          ///< the training part after training
  ResultValues results;         ///< its training's and test's figures
};

/// The names a run's messages give its files.
struct PartitionFiles {
  std::string log;
  std::string testPart;
  std::string report;
};

/// Copies the drawn rows of `pool` into a fresh table, trains it under
/// `settings` on `trainingThreads` threads and tests it on the rows not
/// drawn, exactly as a run does, with every file kept in memory. The rows
/// start with the radii of `startRadii` (rows × NumInputs) when given, else 0:
/// only VELK-2 training after a rule import keeps radii it does not fix.
void RunPartition(const InstanceTable& pool, const DrawnPartition& partition, const Settings& settings,
                  unsigned trainingThreads, const PartitionFiles& files, const std::vector<double>* startRadii,
                  PartitionRun& out);

/// True when a run's training depends on the radii the previous run left:
/// VELK-2 after a rule import. Such runs must go one after the other.
bool RunsCarryRadii(const Settings& settings);

}  // namespace velk
