// Random partition testing: accuracy over a range of training-set sizes with
// repeated random draws; writes RESULT.out and RESULT.pac and returns the
// figures of every run.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "experiments/experiment_figures.h"
#include "experiments/random_test_partitions.h"
#include "store/status.h"
#include "store/workbench.h"

namespace velk {

/// Runs the sizes PartitionStart..PartitionEnd of `dataBase` + ".net",
/// writing resultBase + ".out" and ".pac"; `figures` receives the sizes
/// that finished, even when the test stops with a failure.
Status RandomTest(Workbench& wb, const std::string& dataBase, const std::string& resultBase,
                  RandomTestFigures& figures);

/// The same, for a caller that reads only the files.
Status RandomTest(Workbench& wb, const std::string& dataBase, const std::string& resultBase);

/// Carries out drawn run `job` (0-based, in the order drawn) into `run`, as
/// RunPartition does; a runner may read back what a job elsewhere left.
using PartitionRunner = std::function<void(std::size_t job, const DrawnPartition& partition, PartitionRun& run)>;

/// The same test with its runs carried out by `runner`: every file, the
/// figures and the session's state as when the runs are trained here.
Status RandomTest(Workbench& wb, const std::string& dataBase, const std::string& resultBase,
                  RandomTestFigures& figures, const PartitionRunner& runner);

/// Every file RandomTest may write with `settings`: the report, the size
/// table, the data set's log, the scratch report and each run's test part.
std::vector<std::string> RandomTestWrites(const Settings& settings, const std::string& dataBase,
                                          const std::string& resultBase);

/// What a random test checks before it writes any file (the step, the
/// report's name, the data set and every size's draw): refused here, the
/// test would be refused with the same message.
Status CheckRandomTest(Workbench& wb, const std::string& dataBase, const std::string& resultBase);

}  // namespace velk
