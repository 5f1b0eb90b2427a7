// Random partition testing: accuracy over a range of training-set sizes with
// repeated random draws; writes RESULT.out and RESULT.pac and returns the
// figures of every run.
#pragma once

#include <string>

#include "experiments/experiment_figures.h"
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

/// What a random test checks before it writes any file (the step, the
/// report's name, the data set and every size's draw): refused here, the
/// test would be refused with the same message.
Status CheckRandomTest(Workbench& wb, const std::string& dataBase, const std::string& resultBase);

}  // namespace velk
