// Training from shared nearest conflicting distances.
#include "experiments/shared_radii.h"

#include <new>

#include "learn/neighbourhood_radii.h"
#include "learn/pruning.h"
#include "store/progress.h"
#include "store/text_format.h"

namespace velk {

bool SharesRadii(const LearningSettings& settings, const InstanceTable& table) {
  return settings.LEARN_MODE == LearnMode::Velk1 && table.NumInputs != 0;
}

std::vector<double> NearestConflictDistances(Workbench& wb) {
  const Settings kept = wb.settings;
  // (d - 0) * 1 is d exactly, whichever way the radii are computed.
  wb.settings.ALPHA = 1.0;
  wb.settings.EPSILON = 0.0;
  ComputeScalarRadii(wb);
  wb.settings = kept;
  std::vector<double> distances(wb.table.NumInstances);
  // Copied out because TrainFromDistances later writes its scaled radii into these same slots.
  for (std::uint32_t i = 0; i < wb.table.NumInstances; ++i) distances[i] = wb.table.radii(i)[0];
  return distances;
}

Status TrainFromDistances(Workbench& wb, const std::vector<double>& distances, std::ostream& out,
                          const std::string& logFile, TrainingFigures* figures) {
  InstanceTable& t = wb.table;
  // The size check keeps the loop below within `distances`. It can not tell which measure or DELTA
  // gave them; matching those is up to the caller.
  if (!SharesRadii(wb.settings, t) || distances.size() != t.NumInstances) {
    return Status::Fail("Can not train from shared distances: they are not this table's VELK-1 distances.");
  }
  std::string log;
  TrainingFigures done;
  // Reset before the work, so a failure further down does not leave an earlier training's figures
  // with the caller.
  if (figures != nullptr) *figures = done;
  log += "Calculating Instance Radii ...";
  try {
    // The radius as the radius computation writes it from its nearest distance.
    const double epsilon = wb.settings.EPSILON;
    const double alpha = wb.settings.ALPHA;
    // With a distance of 5, EPSILON 1 and ALPHA 0.5 the radius is 2. `distances` stays unchanged,
    // ready for the next setting.
    for (std::uint32_t i = 0; i < t.NumInstances; ++i) t.radii(i)[0] = (distances[i] - epsilon) * alpha;
    log += "End.\n";
    log += "Removing Instances: ";
    if (ShowsProgress(wb)) ShowTitle(wb);
    done.NumRemoved = PruneInstances(wb, log);
    // Handed over before the stop check, so a stopped training still reports its removals, though
    // its log is not written.
    if (figures != nullptr) *figures = done;
    if (wb.StopRequested()) return Status::Stopped();
  } catch (const std::bad_alloc&) {
    return Status::OutOfMemory("Not enough memory to train the instances.");
  }
  AppendFormat(log, "Instances Removed: %u\n", done.NumRemoved);
  const std::uint32_t n = t.NumInstances;
  // An empty table gives 0 instead of dividing by zero; 30 of 120 rows removed gives 25.
  const double savings = n == 0 ? 0.0 : 100.0 * done.NumRemoved / n;
  AppendFormat(log, "Savings: %f Percent\n", savings);
  out << log;
  out.flush();
  // Tested after the flush, so that a failure on buffered text is noticed too.
  if (!out) return Status::Fail(Format("Can not write the training log \"%s\".", logFile.c_str()));
  return Status::Ok();
}

}  // namespace velk
