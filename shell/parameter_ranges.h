// The values the parameter dialogs keep, and the value each puts in place of
// one it does not keep: the one statement of these ranges for the dialogs,
// the setup file reader and the headless front end.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "learn/measure_table.h"
#include "store/settings.h"

namespace velk {

inline constexpr double kEpsilonFallback = 0.001;  ///< EPSILON kept from 0 to 1
inline constexpr double kDeltaFallback = 0.05;     ///< DELTA kept from 0 up
inline constexpr double kAlphaFallback = 1.0;      ///< ALPHA kept from 0 to 1
inline constexpr int kMaxRunsFallback = 1;         ///< MAX_RUNS kept from 1 to 9999
inline constexpr std::uint32_t kMaxRunsLimit = 9999;

inline bool EpsilonKept(double value) { return value >= 0 && value <= 1; }
inline bool DeltaKept(double value) { return value >= 0; }
inline bool AlphaKept(double value) { return value >= 0 && value <= 1; }
inline bool MaxRunsKept(std::uint32_t value) { return value >= 1 && value <= kMaxRunsLimit; }
inline bool LearnModeKept(int value) { return value == kVelk1 || value == kVelk2; }
inline bool DistanceMeasureKept(int value) { return FindMeasure(value) != nullptr; }

/// Puts the fallback in place of every stored setting the dialogs would
/// never keep — and of every real that is not finite, which no dialog can
/// give — and an out-of-range LEARN_MODE or DistanceMeasure back to its
/// default. Returns one entry per replaced value, as
/// "LEARN_MODE 2 (now 0)"; empty when everything was kept.
std::vector<std::string> ApplyParameterFallbacks(Settings& settings);

}  // namespace velk
