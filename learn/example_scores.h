// How the classifier scores instances for an example, a few rows at a time,
// and the choice over the scores. Each row keeps its own accumulator, summed
// in feature order exactly as InputDistance sums, but the rows' independent
// sums overlap in the processor. The choice itself still runs row by row.
#pragma once

#include <cmath>
#include <cstdint>
#include <optional>

#include "learn/classification.h"
#include "store/instance_table.h"

namespace velk::scores {

/// Rows scored together.
inline constexpr std::uint32_t kBlock = 4;

/// VELK-1 scores of rows first .. first+kCount-1: 0 when the distance under
/// Measure is within the row's one radius (non-strictly), else the distance.
template <class Measure>
struct RadiusScores {
  template <std::uint32_t kCount>
  static void Score(const InstanceTable& table, std::uint32_t first, const double* x, float* score) {
    const std::uint32_t n = table.NumInputs;
    const double* p = table.inputs(first);
    double sum[kCount];
    for (std::uint32_t j = 0; j < kCount; ++j) sum[j] = Measure::Start();
    for (std::uint32_t f = 0; f < n; ++f) {
      for (std::uint32_t j = 0; j < kCount; ++j) sum[j] = Measure::Accumulate(sum[j], p[j * n + f], x[f]);
    }
    for (std::uint32_t j = 0; j < kCount; ++j) {
      const float d = Measure::Finish(sum[j]);
      score[j] = static_cast<double>(d) <= table.radii(first + j)[0] ? 0.0f : d;
    }
  }
};

/// VELK-2 scores: 0 when every feature lies within its radius (non-strictly),
/// else the city-block sum, whatever the distance measure. Testing every
/// feature instead of stopping at the first failure gives the same answer.
struct BoxScores {
  template <std::uint32_t kCount>
  static void Score(const InstanceTable& table, std::uint32_t first, const double* x, float* score) {
    const std::uint32_t n = table.NumInputs;
    const double* p = table.inputs(first);
    const double* r = table.radii(first);
    double sum[kCount] = {};
    unsigned outside[kCount] = {};
    for (std::uint32_t f = 0; f < n; ++f) {
      for (std::uint32_t j = 0; j < kCount; ++j) {
        const double diff = std::fabs(p[j * n + f] - x[f]);
        sum[j] += diff;
        outside[j] |= !(diff <= r[j * n + f]);
      }
    }
    for (std::uint32_t j = 0; j < kCount; ++j) score[j] = outside[j] ? static_cast<float>(sum[j]) : 0.0f;
  }
};

/// The choice: active rows in order, a strictly smaller score wins, so the
/// lowest-numbered of equal scores stays chosen.
template <class Scores>
std::optional<std::uint32_t> Choose(const InstanceTable& table, const double* x) {
  const std::uint32_t rows = table.NumInstances;
  const int* active = table.activeFlags.data();
  float best = kClassifyStartScore;
  std::optional<std::uint32_t> chosen;
  auto consider = [&](std::uint32_t i, float score) {
    if (active[i] == 0 || !(score < best)) return false;
    best = score;
    chosen = i;
    // Scores are never negative, so no later instance can beat a 0.
    return best == 0.0f;
  };
  std::uint32_t i = 0;
  for (; i + kBlock <= rows; i += kBlock) {
    // Pruning leaves many rows removed; a block without an active row is skipped.
    if ((active[i] | active[i + 1] | active[i + 2] | active[i + 3]) == 0) continue;
    float score[kBlock];
    Scores::template Score<kBlock>(table, i, x, score);
    for (std::uint32_t j = 0; j < kBlock; ++j) {
      if (consider(i + j, score[j])) return chosen;
    }
  }
  for (; i < rows; ++i) {
    if (active[i] == 0) continue;
    float score;
    Scores::template Score<1>(table, i, x, &score);
    if (consider(i, score)) return chosen;
  }
  return chosen;
}

}  // namespace velk::scores
