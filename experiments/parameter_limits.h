// The values the parameter dialogs keep, and the value each puts in place of
// one it does not keep: the one statement of these ranges for the dialogs,
// the setup file reader, the headless front end and the job and tuning files.
#pragma once

#include <cstdint>
#include <limits>
#include <string_view>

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
inline bool LearnModeKept(LearnMode value) { return value == LearnMode::Velk1 || value == LearnMode::Velk2; }
inline bool DistanceMeasureKept(Metric value) { return FindMeasure(value) != nullptr; }
/// FallbackVotes: 0 (or 1), the nearest instance; 2 to 99, a vote of as many.
inline constexpr std::uint32_t kMaxFallbackVotes = 99;
inline bool FallbackVotesKept(std::uint32_t value) { return value <= kMaxFallbackVotes; }

/// What a dialog keeps of one typed value, stated for the headless front
/// end, which refuses the rest instead of falling back.
struct ValueRange {
  bool whole;              ///< a whole number; otherwise a real
  double low;
  double high;             ///< infinity: no upper bound
  std::string_view text;   ///< "a number from 0 to 1"
};

inline constexpr double kNoUpperBound = std::numeric_limits<double>::infinity();
inline constexpr ValueRange kAlphaRange{false, 0, 1, "a number from 0 to 1"};
inline constexpr ValueRange kDeltaRange{false, 0, kNoUpperBound, "a finite number from 0 up"};
inline constexpr ValueRange kEpsilonRange{false, 0, 1, "a number from 0 to 1"};
inline constexpr ValueRange kMaxRunsRange{true, 1, kMaxRunsLimit, "a whole number from 1 to 9999"};
inline constexpr ValueRange kPartitionBoundRange{true, 0, 100, "a whole number from 0 to 100"};
inline constexpr ValueRange kPartitionStepRange{true, 1, 99, "a whole number from 1 to 99"};
inline constexpr ValueRange kFallbackVotesRange{true, 1, kMaxFallbackVotes, "a whole number from 1 to 99"};
inline constexpr ValueRange kThreadsRange{true, 0, 1024, "a whole number from 0 (every processor) to 1024"};

}  // namespace velk
