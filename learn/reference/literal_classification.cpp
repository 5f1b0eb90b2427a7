// The literal classification choice.
#include "learn/reference/literal_classification.h"

#include <cmath>

#include "learn/classification.h"
#include "learn/distance.h"
#include "store/learning_settings.h"

namespace velk::reference {

// Reads the distance measure from the workbench's settings once, then hands over to the overload
// below.
std::optional<std::uint32_t> LiteralClassify(const Workbench& wb, const double* x) {
  return LiteralClassify(wb, x, SettingsDistance(wb));
}

// Scans the rows in ascending order and keeps the lowest score. The strict comparison leaves a tie
// with the lower row: scores 0.5, 0, 0 choose row 1. Returns nothing when no active row scores
// below kClassifyStartScore, as with an empty table.
std::optional<std::uint32_t> LiteralClassify(const Workbench& wb, const double* x, const Distance& distance) {
  const InstanceTable& t = wb.table;
  float best = kClassifyStartScore;
  std::optional<std::uint32_t> chosen;
  for (std::uint32_t i = 0; i < t.NumInstances; ++i) {
    if (t.active(i) == 0) continue;
    float score = 0.0f;
    if (wb.settings.LEARN_MODE == LearnMode::Velk1 && t.NumInputs == 0) {
      score = 0.0f;  // no radius to read: every distance 0 is contained
    } else if (wb.settings.LEARN_MODE == LearnMode::Velk1) {
      const float d = distance(t.inputs(i), x, t.NumInputs);
      // A containing row scores 0, however far its centre: with radius 2, distance 1.5 scores 0
      // and distance 3 scores 3.
      score = d <= t.radii(i)[0] ? 0.0f : d;
    } else {
      bool inside = true;
      for (std::uint32_t f = 0; f < t.NumInputs && inside; ++f) {
        inside = std::fabs(t.inputs(i)[f] - x[f]) <= t.radii(i)[f];
      }
      if (!inside) {
        // Outside the box the score is the sum of absolute differences, whatever `distance` is; it
        // is added up in double and narrowed once.
        double sum = 0.0;
        for (std::uint32_t f = 0; f < t.NumInputs; ++f) sum += std::fabs(t.inputs(i)[f] - x[f]);
        score = static_cast<float>(sum);
      }
    }
    if (score < best) {
      best = score;
      chosen = i;
    }
  }
  return chosen;
}

}  // namespace velk::reference
