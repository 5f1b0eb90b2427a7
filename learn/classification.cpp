// Example classification and the confidence factor, with the score rounding
// and tie rules that decide which instance predicts.
#include "learn/classification.h"

#include <cmath>

#include "learn/distance.h"
#include "store/settings.h"

namespace velk {
namespace {

// The search starts at 1e8 in single precision, so an instance scoring that
// much or more is never chosen.
constexpr float kStartScore = 100000000.0f;

// VELK-1: contained (score 0) when the distance is within the instance's one
// radius, non-strictly; otherwise the distance is the score.
std::optional<std::uint32_t> ClassifyByRadius(const Workbench& wb, const double* x) {
  const InstanceTable& table = wb.table;
  // Without inputs a row has no radius to read; every distance is 0, so every
  // active instance contains the example and the first one wins.
  if (table.NumInputs == 0) {
    for (std::uint32_t i = 0; i < table.NumInstances; ++i) {
      if (table.activeFlags[i] != 0) return i;
    }
    return std::nullopt;
  }
  float best = kStartScore;
  std::optional<std::uint32_t> chosen;
  for (std::uint32_t i = 0; i < table.NumInstances; ++i) {
    if (table.activeFlags[i] == 0) continue;
    const float d = InputDistance(wb, table.inputs(i), x);
    const float score = static_cast<double>(d) <= table.radii(i)[0] ? 0.0f : d;
    if (score < best) {
      best = score;
      chosen = i;
      // Scores are never negative, so no later instance can beat a 0.
      if (best == 0.0f) break;
    }
  }
  return chosen;
}

// VELK-2: contained when every feature lies within its radius; otherwise the
// city-block sum is the score, whatever the distance measure.
std::optional<std::uint32_t> ClassifyByBox(const Workbench& wb, const double* x) {
  const InstanceTable& table = wb.table;
  const std::uint32_t n = table.NumInputs;
  float best = kStartScore;
  std::optional<std::uint32_t> chosen;
  for (std::uint32_t i = 0; i < table.NumInstances; ++i) {
    if (table.activeFlags[i] == 0) continue;
    const double* p = table.inputs(i);
    const double* r = table.radii(i);
    std::uint32_t f = 0;
    while (f < n && std::fabs(p[f] - x[f]) <= r[f]) ++f;
    float score = 0.0f;
    if (f < n) {
      // The sum of non-negative terms only grows and rounding to single
      // precision keeps order, so once a partial sum rounds to `best` or
      // more the full score cannot be less than `best`.
      double sum = 0.0;
      for (f = 0; f < n; ++f) {
        sum += std::fabs(p[f] - x[f]);
        if (!(static_cast<float>(sum) < best)) break;
      }
      if (f < n) continue;
      score = static_cast<float>(sum);
    }
    if (score < best) {
      best = score;
      chosen = i;
      // Scores are never negative, so no later instance can beat a 0.
      if (best == 0.0f) break;
    }
  }
  return chosen;
}

}  // namespace

std::optional<std::uint32_t> ClassifyExample(const Workbench& wb, const double* x) {
  return wb.settings.LEARN_MODE == kVelk2 ? ClassifyByBox(wb, x) : ClassifyByRadius(wb, x);
}

double ConfidenceFactor(const Workbench& wb, std::uint32_t a, const double* x) {
  const InstanceTable& table = wb.table;
  const double* p = table.inputs(a);
  const double* r = table.radii(a);
  const std::uint32_t n = table.NumInputs;
  // No feature constrains the neighbourhood: every example sits at its centre.
  if (n == 0) return 1.0;
  if (wb.settings.LEARN_MODE != kVelk2) {
    const double d = InputDistance(wb, p, x);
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
