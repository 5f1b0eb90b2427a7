// The value checks the CSV and ARFF readers share: a number that must be
// finite and read through single precision, as every data file's reals are.
#pragma once

#include <optional>
#include <string_view>

namespace velk {

/// The outcome of reading one field as a number.
enum class NumberText { Finite, NotANumber, NotFinite };

/// Reads `text` as a real through single precision into `value`.
NumberText ReadNamedNumber(std::string_view text, double& value);

/// Whether a field's text stands for a missing value: empty or "?".
inline bool IsMissingText(std::string_view text) { return text.empty() || text == "?"; }

}  // namespace velk
