// The typed values of the parameter dialogs checked against their ranges
// (experiments/parameter_limits.h), and stored settings put back in range.
#pragma once

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "experiments/parameter_limits.h"
#include "store/settings.h"

namespace velk {

/// `value` as help shows a default: the shortest form that reads back the
/// same ("0.001", "0.05", "1").
std::string ValueText(double value);

/// Empty when `word` is, in full, a number within `range` (a real in the
/// decimal notation the dialogs read, a whole number in decimal digits);
/// otherwise why not, as "must be a number from 0 to 1, not '0,05'".
std::string CheckTypedValue(std::string_view word, const ValueRange& range);

/// Puts the fallback in place of every stored setting the dialogs would
/// never keep — and of every real that is not finite, which no dialog can
/// give — and an out-of-range LEARN_MODE or DistanceMeasure back to its
/// default. Returns one entry per replaced value, as
/// "LEARN_MODE 2 (now 0)"; empty when everything was kept.
std::vector<std::string> ApplyParameterFallbacks(Settings& settings);

}  // namespace velk
