// Training: the radii of the current mode, the pruning passes, and the
// training log NAME.log with the removed rows and the savings.
#include "learn/training.h"

#include <fstream>
#include <new>
#include <sstream>

#include "learn/neighbourhood_radii.h"
#include "learn/pruning.h"
#include "store/atomic_file.h"
#include "store/file_names.h"
#include "store/progress.h"
#include "store/text_format.h"

namespace velk {

Status RunTraining(Workbench& wb, std::ostream& out, const std::string& logFile, TrainingFigures* figures) {
  return RunTraining(wb, out, logFile, KernelsFor(wb.settings.DistanceMeasure), figures);
}

Status RunTraining(Workbench& wb, std::ostream& out, const std::string& logFile, const MeasureKernels& measure,
                   TrainingFigures* figures) {
  std::string log;
  TrainingFigures done;
  if (figures != nullptr) *figures = done;
  log += "Calculating Instance Radii ...";
  try {
    // The sweeps copy the rows column by column and keep the coverage; each
    // phase allocates before it changes anything in the table.
    if (wb.settings.LEARN_MODE == LearnMode::Velk1) {
      ComputeScalarRadii(wb, measure);
    } else {
      ComputeFeatureRadii(wb);
    }
    if (wb.StopRequested()) return Status::Stopped();
    log += "End.\n";
    log += "Removing Instances: ";
    if (ShowsProgress(wb)) ShowTitle(wb);
    done.NumRemoved = PruneInstances(wb, log, measure);
    if (figures != nullptr) *figures = done;
    if (wb.StopRequested()) return Status::Stopped();
  } catch (const std::bad_alloc&) {
    return Status::OutOfMemory("Not enough memory to train the instances.");
  }
  AppendFormat(log, "Instances Removed: %u\n", done.NumRemoved);
  // An empty table (a batch entry without examples) saves nothing.
  const std::uint32_t n = wb.table.NumInstances;
  const double savings = n == 0 ? 0.0 : 100.0 * done.NumRemoved / n;
  AppendFormat(log, "Savings: %f Percent\n", savings);

  out << log;
  out.flush();
  if (!out) return Status::Fail(Format("Can not write the training log \"%s\".", logFile.c_str()));
  return Status::Ok();
}

Status TrainInstancesInto(Workbench& wb, AtomicFile& log, TrainingFigures* figures) {
  return TrainInstancesInto(wb, log, KernelsFor(wb.settings.DistanceMeasure), figures);
}

Status TrainInstancesInto(Workbench& wb, AtomicFile& log, const MeasureKernels& measure, TrainingFigures* figures) {
  if (const Status opened = log.Begin("training log"); !opened) {
    // The training needs nothing from its log: when the log can not be
    // created the table is still trained and the failure is reported after.
    std::ostringstream unwritten;
    const Status trained = RunTraining(wb, unwritten, log.target(), measure, figures);
    if (!trained) return trained;
    return opened;
  }
  // A write the disk refused says why.
  return RunTraining(wb, log.stream(), log.target(), measure, figures).WithReason(log.WriteError());
}

Status TrainInstances(Workbench& wb, const std::string& base, TrainingFigures* figures) {
  return TrainInstances(wb, base, KernelsFor(wb.settings.DistanceMeasure), figures);
}

Status TrainInstances(Workbench& wb, const std::string& base, const MeasureKernels& measure,
                      TrainingFigures* figures) {
  AtomicFile log(WithExtension(base, ".log"));
  // A training that stops or fails leaves the earlier log as it was.
  if (Status s = TrainInstancesInto(wb, log, measure, figures); !s) return s;
  return log.Finish(Status::Ok(), "training log");
}

Status NeedsLoadedInstances(const Workbench& wb) {
  if (wb.table.NumInstances != 0) return Status::Ok();
  return Status::Fail("At least one instance needs to be loaded!", "Error", MessageIcon::Information);
}

Status TrainIfLoaded(Workbench& wb, const std::string& base, TrainingFigures* figures) {
  if (Status s = NeedsLoadedInstances(wb); !s) return s;
  return TrainInstances(wb, base, figures);
}

std::vector<std::string> TrainingWrites(const std::string& base) { return {WithExtension(base, ".log")}; }

}  // namespace velk
