// Classifying one example against the current table: an instance whose
// neighbourhood contains the example wins (the lowest-numbered one among
// several), otherwise the nearest; and the confidence factor of that choice.
// Each function reads the measure of the settings, or takes the measure
// `measure` instead.
#pragma once

#include <cstdint>
#include <optional>

#include "learn/measure_kernels.h"
#include "store/workbench.h"

namespace velk {

/// The score the choice starts from, in single precision: an instance that
/// scores this much or more is never chosen.
inline constexpr float kClassifyStartScore = 100000000.0f;

/// Whether instance `at` scores 0 for the example `x`, where the choice
/// stops: its neighbourhood contains the example, or the example lies at a
/// distance (VELK-2: city-block sum, rounded) of 0.
bool ScoresZero(const Workbench& wb, std::uint32_t at, const double* x);
bool ScoresZero(const Workbench& wb, std::uint32_t at, const double* x, const MeasureKernels& measure);

/// Instance `at`'s score for the example `x`: 0 when its neighbourhood
/// contains the example, else its distance (VELK-2: the city-block sum),
/// in single precision.
float ExampleScore(const Workbench& wb, std::uint32_t at, const double* x);
float ExampleScore(const Workbench& wb, std::uint32_t at, const double* x, const MeasureKernels& measure);

/// The active instance whose outputs become the prediction for the example
/// whose first NumInputs values are `x`; nullopt when no instance is active or
/// every active one scores 1e8 or more. One pass over the table, no allocation.
/// Without inputs every active instance contains every example.
std::optional<std::uint32_t> ClassifyExample(const Workbench& wb, const double* x);
std::optional<std::uint32_t> ClassifyExample(const Workbench& wb, const double* x, const MeasureKernels& measure);

/// ClassifyExample, then, when the instance chosen does not contain the
/// example and settings.FallbackVotes is 2 or more, the vote of the
/// FallbackVotes nearest active instances (FallbackVote).
std::optional<std::uint32_t> ClassifyWithFallback(const Workbench& wb, const double* x);
std::optional<std::uint32_t> ClassifyWithFallback(const Workbench& wb, const double* x, const MeasureKernels& measure);

/// The nearest of the `votes` nearest active instances (by score, lowest row
/// on ties) whose class — outputs equal bit for bit — has the largest sum of
/// inverse distances among them; a class with an instance at distance 0
/// wins outright; equal sums go to the class of the nearer instance. With
/// one vote, the nearest instance; nullopt when none scores below 1e8.
std::optional<std::uint32_t> FallbackVote(const Workbench& wb, const double* x, std::uint32_t votes);
std::optional<std::uint32_t> FallbackVote(const Workbench& wb, const double* x, std::uint32_t votes,
                                          const MeasureKernels& measure);

/// The confidence factor of instance `a` for the example `x`: 1 at the
/// instance's own inputs, 0 on the border of its neighbourhood, negative
/// outside it. Always finite for finite inputs: a VELK-1 radius of 0 or less
/// gives 1; in VELK-2 a feature whose radius is exactly 0 adds 1 when the
/// example has exactly the instance's value there and 0 otherwise; a table
/// without inputs (whose rows hold no radius) gives 1 in both modes.
double ConfidenceFactor(const Workbench& wb, std::uint32_t a, const double* x);
double ConfidenceFactor(const Workbench& wb, std::uint32_t a, const double* x, const MeasureKernels& measure);

}  // namespace velk
