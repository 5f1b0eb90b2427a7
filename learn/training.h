// Training: neighbourhood radii for every instance, then pruning passes that
// keep the instances covering the most agreeing ones; writes NAME.log.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "learn/measure_kernels.h"
#include "learn/run_figures.h"
#include "store/atomic_file.h"
#include "store/status.h"
#include "store/workbench.h"

namespace velk {

/// Computes the radii of the current LEARN_MODE, runs the pruning passes
/// and writes base + ".log". When `figures` is given, it receives what the
/// training removed (also when it stops or fails after the pruning began).
Status TrainInstances(Workbench& wb, const std::string& base, TrainingFigures* figures = nullptr);
/// The same under the measure `measure` instead of the setting's.
Status TrainInstances(Workbench& wb, const std::string& base, const MeasureKernels& measure,
                      TrainingFigures* figures = nullptr);

/// The same training with its log written into `log` (not yet begun) but
/// not put in place: the caller finishes it, also with other files. A log
/// that can not be created fails after the training.
Status TrainInstancesInto(Workbench& wb, AtomicFile& log, TrainingFigures* figures = nullptr);
Status TrainInstancesInto(Workbench& wb, AtomicFile& log, const MeasureKernels& measure,
                          TrainingFigures* figures = nullptr);

/// The same training with its log written to `out`; `logFile` names it in
/// messages. A log that can not be written fails after the training.
Status RunTraining(Workbench& wb, std::ostream& out, const std::string& logFile, TrainingFigures* figures = nullptr);
Status RunTraining(Workbench& wb, std::ostream& out, const std::string& logFile, const MeasureKernels& measure,
                   TrainingFigures* figures = nullptr);

/// The refusal of a command that needs instances, on an empty table: "At
/// least one instance needs to be loaded!" (caption "Error", information
/// icon); success when the table holds at least one instance.
Status NeedsLoadedInstances(const Workbench& wb);

/// TrainInstances when the table holds at least one instance; otherwise the
/// failure of NeedsLoadedInstances.
Status TrainIfLoaded(Workbench& wb, const std::string& base, TrainingFigures* figures = nullptr);

/// The files a training of `base` writes: its log.
std::vector<std::string> TrainingWrites(const std::string& base);

}  // namespace velk
