// The literal training: every distance recomputed, every candidate rescanned
// in every pass, one progress call per row.
#include "learn/reference/literal_training.h"

#include <cmath>
#include <fstream>
#include <vector>

#include "learn/distance.h"
#include "store/progress.h"
#include "store/text_format.h"

namespace velk::reference {

namespace {

// Compares each row with all rows, whatever their active and processed flags. A row without a
// conflicting row starts from UnboundedRadius, and EPSILON and ALPHA are applied to that as well.
void ScalarRadii(Workbench& wb, const Distance& distance) {
  InstanceTable& t = wb.table;
  const std::uint32_t n = t.NumInstances;
  for (std::uint32_t i = 0; i < n; ++i) {
    if (wb.settings.DisplayInfo) ShowProgress(wb, Bar::One, Colour::Green, i + 1, n);
    double m = UnboundedRadius;
    for (std::uint32_t j = 0; j < n; ++j) {
      if (OutputsAgree(wb, i, j) == 0) {
        const double d = distance(t.inputs(i), t.inputs(j), t.NumInputs);
        if (d < m) m = d;
      }
    }
    // A table without inputs has no element to hold the radius.
    if (t.NumInputs != 0) t.radii(i)[0] = (m - wb.settings.EPSILON) * wb.settings.ALPHA;
  }
}

}  // namespace

void LiteralComputeScalarRadii(Workbench& wb) { ScalarRadii(wb, SettingsDistance(wb)); }

// For each row, fixes one feature per round until every conflicting row is separated or no feature
// is left. Features never chosen keep the radius they had before the first round.
void LiteralComputeFeatureRadii(Workbench& wb) {
  InstanceTable& t = wb.table;
  const Settings& s = wb.settings;
  const std::uint32_t n = t.NumInstances;
  const std::uint32_t numInputs = t.NumInputs;
  std::vector<int> separated(n);
  std::vector<std::uint32_t> featureCounts(numInputs);
  std::vector<int> featureFixed(numInputs);
  std::vector<double> featureDistances(numInputs);
  for (std::uint32_t i = 0; i < n; ++i) {
    const double* xi = t.inputs(i);
    double* ri = t.radii(i);
    // After a rule import, rows from InstancesBeforeImport on keep their present radii as the
    // starting point; the rounds below still overwrite the features they choose.
    if (s.RulesImported == 0 || i < s.InstancesBeforeImport) {
      for (std::uint32_t f = 0; f < numInputs; ++f) ri[f] = UnboundedRadius;
    }
    for (std::uint32_t j = 0; j < n; ++j) separated[j] = OutputsAgree(wb, i, j);
    for (std::uint32_t f = 0; f < numInputs; ++f) featureFixed[f] = 0;
    if (s.DisplayInfo) ShowProgress(wb, Bar::One, Colour::Green, i + 1, n);
    auto allSeparated = [&] {
      for (std::uint32_t j = 0; j < n; ++j) {
        if (separated[j] == 0) return false;
      }
      return true;
    };
    // The smallest positive gap along f to a row not yet separated, already scaled by ALPHA. Gaps
    // of 0 are skipped, as they give no width: with ALPHA 0.5, gaps 0, 4 and 6 give 2. Without a
    // positive gap the result is UnboundedRadius.
    auto nearestGap = [&](std::uint32_t f) {
      double d = UnboundedRadius;
      for (std::uint32_t j = 0; j < n; ++j) {
        if (separated[j] != 0) continue;
        const double g = s.ALPHA * std::fabs(t.inputs(j)[f] - xi[f]);
        if (g > 0 && g <= d) d = g;
      }
      return d;
    };
    while (!allSeparated()) {
      for (std::uint32_t f = 0; f < numInputs; ++f) featureCounts[f] = 0;
      for (std::uint32_t j = 0; j < n; ++j) {
        if (separated[j] != 0) continue;
        for (std::uint32_t f = 0; f < numInputs; ++f) {
          if (featureFixed[f] == 0 && std::fabs(xi[f] - t.inputs(j)[f]) > s.DELTA) ++featureCounts[f];
        }
      }
      // Starting below 0 lets a feature that separates no row still be chosen, so each round fixes
      // one feature and the loop ends after at most numInputs rounds.
      long long bestCount = -1;
      int chosen = -1;
      double bestDistance = -1.0;
      for (std::uint32_t f = 0; f < numInputs; ++f) {
        if (featureFixed[f] != 0) continue;
        if (static_cast<long long>(featureCounts[f]) > bestCount) {
          bestCount = featureCounts[f];
          chosen = static_cast<int>(f);
          bestDistance = nearestGap(f);
        } else if (static_cast<long long>(featureCounts[f]) == bestCount) {
          // On equal counts the wider gap wins, and an equal gap leaves the lower feature in
          // place. Counts 3, 5, 5 with gaps 9, 1, 2 choose feature 2.
          const double d = nearestGap(f);
          if (d > bestDistance) {
            chosen = static_cast<int>(f);
            bestDistance = d;
          }
        }
      }
      // Every feature is fixed, yet some conflicting rows differ by no more than DELTA in each of
      // them; they stay unseparated.
      if (chosen < 0) break;
      const auto fs = static_cast<std::uint32_t>(chosen);
      featureDistances[fs] = bestDistance;
      // Marked only after the gap was measured, since nearestGap looks at unseparated rows alone.
      // Later rounds then count and measure only what remains.
      for (std::uint32_t j = 0; j < n; ++j) {
        if (separated[j] == 0 && std::fabs(t.inputs(j)[fs] - xi[fs]) > s.DELTA) separated[j] = 1;
      }
      // The gap already contains ALPHA, so here EPSILON comes off after the scaling, unlike in the
      // scalar radius: gap 2 less EPSILON 0.1 gives 1.9.
      ri[fs] = featureDistances[fs] - s.EPSILON;
      featureFixed[fs] = 1;
    }
  }
}

namespace {

// Tests row j against the radii of row i, so the relation need not hold the other way round. Only
// j's flags are checked; callers decide whether i may be a keeper.
int Covers(const Workbench& wb, std::uint32_t i, std::uint32_t j, const Distance& distance) {
  const InstanceTable& t = wb.table;
  if (j == i || t.active(j) != 1 || t.processed(j) != 0) return 0;
  if (OutputsAgree(wb, j, i) != 1) return 0;
  if (wb.settings.LEARN_MODE == LearnMode::Velk1) {
    if (t.NumInputs == 0) return 1;  // every distance is 0 and no radius is kept
    return static_cast<double>(distance(t.inputs(j), t.inputs(i), t.NumInputs)) <= t.radii(i)[0] ? 1 : 0;
  }
  for (std::uint32_t f = 0; f < t.NumInputs; ++f) {
    // Written as a negated comparison so that a NaN difference counts as outside the box.
    if (!(std::fabs(t.inputs(i)[f] - t.inputs(j)[f]) <= t.radii(i)[f])) return 0;
  }
  return 1;
}

std::uint32_t CountCovered(const Workbench& wb, std::uint32_t i, const Distance& distance) {
  std::uint32_t count = 0;
  for (std::uint32_t j = 0; j < wb.table.NumInstances; ++j) count += static_cast<std::uint32_t>(Covers(wb, i, j, distance));
  return count;
}

// Clearing flags during the walk does not alter later answers, because Covers reads only the flags
// of the j it is asked about. Row i itself is never removed. `removed` is added to, not reset, so
// it runs on over the passes.
void RemoveCovered(Workbench& wb, std::uint32_t i, std::string& log, const Distance& distance,
                   std::uint32_t& removed) {
  for (std::uint32_t j = 0; j < wb.table.NumInstances; ++j) {
    if (Covers(wb, i, j, distance)) {
      wb.table.active(j) = 0;
      ++removed;
      AppendFormat(log, " %u ", j);
    }
  }
}

// Recounts every candidate against the current flags, then removes with the same Covers test, so
// exactly `best` rows go. Returns 0 with the table unchanged when no candidate covers another.
int PruningPass(Workbench& wb, std::uint32_t k, std::string& log, const Distance& distance, std::uint32_t& removed) {
  InstanceTable& t = wb.table;
  const std::uint32_t n = t.NumInstances;
  SetDisplayColour(wb, Colour::Blue);
  if (wb.settings.DisplayInfo) {
    ShowCaption(wb, Bar::One, Format("Processing Instances at Iteration %4d.", static_cast<int>(k)));
    ShowCaption(wb, Bar::Two, "Instance Storage Savings");
  }
  std::uint32_t best = 0;
  bool found = false;
  std::uint32_t chosen = 0;
  for (std::uint32_t i = 0; i < n; ++i) {
    if (wb.settings.DisplayInfo) {
      ShowProgress(wb, Bar::One, Colour::Red, i + 1, n);
      ShowProgress(wb, Bar::Two, Colour::Green, removed, n);
    }
    if (t.active(i) == 1 && t.processed(i) == 0) {
      const std::uint32_t covered = CountCovered(wb, i, distance);
      // With `best` starting at 0 and a strict comparison, a row that covers nothing is never a
      // keeper and ties go to the lower row: counts 0, 3, 3 choose row 1.
      if (covered > best) {
        best = covered;
        chosen = i;
        found = true;
      }
    }
  }
  if (!found) return 0;
  RemoveCovered(wb, chosen, log, distance, removed);
  // The keeper stays active but is no longer a candidate, nor can a later keeper remove it. Each
  // successful pass thus takes at least two rows out of the candidates, which is why the passes
  // end.
  t.processed(chosen) = 1;
  return 1;
}

}  // namespace

int LiteralCovers(const Workbench& wb, std::uint32_t i, std::uint32_t j) { return Covers(wb, i, j, SettingsDistance(wb)); }

std::uint32_t LiteralCountCovered(const Workbench& wb, std::uint32_t i) {
  return CountCovered(wb, i, SettingsDistance(wb));
}

void LiteralRemoveCovered(Workbench& wb, std::uint32_t i, std::string& log, std::uint32_t& removed) {
  RemoveCovered(wb, i, log, SettingsDistance(wb), removed);
}

int LiteralPruningPass(Workbench& wb, std::uint32_t k, std::string& log, std::uint32_t& removed) {
  return PruningPass(wb, k, log, SettingsDistance(wb), removed);
}

std::string LiteralTrainingLog(Workbench& wb, TrainingFigures* figures) {
  return LiteralTrainingLog(wb, SettingsDistance(wb), figures);
}

// The radii must be complete before the first pass, because Covers reads them.
std::string LiteralTrainingLog(Workbench& wb, const Distance& distance, TrainingFigures* figures) {
  std::string log;
  std::uint32_t removed = 0;
  log += "Calculating Instance Radii ...";
  if (wb.settings.LEARN_MODE == LearnMode::Velk1) {
    ScalarRadii(wb, distance);
  } else {
    // `distance` has no effect in this mode: both the radii and the box test work on single
    // feature differences.
    LiteralComputeFeatureRadii(wb);
  }
  log += "End.\n";
  log += "Removing Instances: ";
  if (wb.settings.DisplayInfo) ShowTitle(wb);
  // The pass does all the work in the condition; k only feeds its caption.
  for (std::uint32_t k = 0; PruningPass(wb, k, log, distance, removed) != 0; ++k) {
  }
  if (figures != nullptr) figures->NumRemoved = removed;
  AppendFormat(log, "Instances Removed: %u\n", removed);
  const std::uint32_t n = wb.table.NumInstances;
  // The share is of all rows in the table, and an empty table gives 0 instead of a division by
  // zero: 30 of 120 removed is 25 percent.
  const double savings = n == 0 ? 0.0 : 100.0 * removed / n;
  AppendFormat(log, "Savings: %f Percent\n", savings);
  return log;
}

Status LiteralTrainInstances(Workbench& wb, const std::string& base, TrainingFigures* figures) {
  return LiteralTrainInstances(wb, base, SettingsDistance(wb), figures);
}

// The training runs before the stream is checked, so the table is trained and `figures` is filled
// even when a failure is returned.
Status LiteralTrainInstances(Workbench& wb, const std::string& base, const Distance& distance,
                             TrainingFigures* figures) {
  const std::string file = base + ".log";
  std::ofstream out(file, std::ios::trunc);
  const std::string log = LiteralTrainingLog(wb, distance, figures);
  if (!out) return Status::Fail("Can not create the training log \"" + file + "\".");
  out << log;
  // Closing flushes the buffered text, so a write error shows up in the check that follows.
  out.close();
  if (!out) return Status::Fail("Can not write the training log \"" + file + "\".");
  return Status::Ok();
}

}  // namespace velk::reference
