// Example classification and the confidence factor, with the score rounding
// and tie rules that decide which instance predicts.
#include "learn/classification.h"

#include <cmath>

#include "learn/example_scores.h"
#include "store/learning_settings.h"

namespace velk {

using scores::BoxScores;
using scores::Choose;

std::optional<std::uint32_t> ClassifyExample(const Workbench& wb, const double* x) {
  return ClassifyExample(wb, x, KernelsFor(wb.settings.DistanceMeasure));
}

std::optional<std::uint32_t> ClassifyExample(const Workbench& wb, const double* x, const MeasureKernels& measure) {
  const InstanceTable& table = wb.table;
  if (wb.settings.LEARN_MODE == LearnMode::Velk2) return Choose<BoxScores>(table, x);
  // Without inputs a row has no radius to read; every distance is 0, so every
  // active instance contains the example and the first one wins.
  if (table.NumInputs == 0) {
    for (std::uint32_t i = 0; i < table.NumInstances; ++i) {
      if (table.activeFlags[i] != 0) return i;
    }
    return std::nullopt;
  }
  return measure.chooseByRadius(table, x);
}

float ExampleScore(const Workbench& wb, std::uint32_t at, const double* x) {
  return ExampleScore(wb, at, x, KernelsFor(wb.settings.DistanceMeasure));
}

float ExampleScore(const Workbench& wb, std::uint32_t at, const double* x, const MeasureKernels& measure) {
  const InstanceTable& t = wb.table;
  if (t.NumInputs == 0) return 0.0f;
  if (wb.settings.LEARN_MODE != LearnMode::Velk2) return measure.radiusScore(t, at, x);
  float score = 0.0f;
  BoxScores::Score<1>(t, at, x, &score);
  return score;
}

bool ScoresZero(const Workbench& wb, std::uint32_t at, const double* x) { return ExampleScore(wb, at, x) == 0.0f; }

bool ScoresZero(const Workbench& wb, std::uint32_t at, const double* x, const MeasureKernels& measure) {
  return ExampleScore(wb, at, x, measure) == 0.0f;
}

std::optional<std::uint32_t> ClassifyWithFallback(const Workbench& wb, const double* x) {
  return ClassifyWithFallback(wb, x, KernelsFor(wb.settings.DistanceMeasure));
}

std::optional<std::uint32_t> ClassifyWithFallback(const Workbench& wb, const double* x, const MeasureKernels& measure) {
  const std::optional<std::uint32_t> chosen = ClassifyExample(wb, x, measure);
  if (!chosen || wb.settings.FallbackVotes < 2 || ScoresZero(wb, *chosen, x, measure)) return chosen;
  return FallbackVote(wb, x, wb.settings.FallbackVotes, measure);
}

double ConfidenceFactor(const Workbench& wb, std::uint32_t a, const double* x) {
  return ConfidenceFactor(wb, a, x, KernelsFor(wb.settings.DistanceMeasure));
}

double ConfidenceFactor(const Workbench& wb, std::uint32_t a, const double* x, const MeasureKernels& measure) {
  const InstanceTable& table = wb.table;
  const double* p = table.inputs(a);
  const double* r = table.radii(a);
  const std::uint32_t n = table.NumInputs;
  // No feature constrains the neighbourhood: every example sits at its centre.
  if (n == 0) return 1.0;
  if (wb.settings.LEARN_MODE != LearnMode::Velk2) {
    const double d = measure.distance(p, x, n);
    return r[0] > 0.0 ? 1.0 - d / r[0] : 1.0;
  }
  double sum = 0.0;
  for (std::uint32_t f = 0; f < n; ++f) {
    const double diff = std::fabs(p[f] - x[f]);
    if (r[f] == 0.0) {
      // A zero-width feature: at the centre when the example matches it
      // (the value every positive radius gives there), else at best on the
      // border.
      sum += diff == 0.0 ? 1.0 : 0.0;
    } else {
      sum += 1.0 - diff / r[f];
    }
  }
  return sum / n;
}

}  // namespace velk
