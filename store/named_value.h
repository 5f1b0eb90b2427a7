// The value checks the CSV and ARFF readers share: a number that must be
// finite and read through single precision, as every data file's reals are.
// What counts as a number is what Python's float() and Weka take: decimal
// forms and the spellings of infinity and NaN, never hexadecimal.
#pragma once

#include <optional>
#include <string_view>

namespace velk {

/// The outcome of reading one field as a number: a finite one; no number;
/// a spelling of infinity or NaN ("nan", "inf", "Infinity", ...), which is a
/// name where names are allowed; a decimal number beyond single precision.
enum class NumberText { Finite, NotANumber, NotFinite, OutOfRange };

/// Reads `text` as a real through single precision into `value`.
NumberText ReadNamedNumber(std::string_view text, double& value);

/// Whether a field's text stands for a missing value: empty or "?".
inline bool IsMissingText(std::string_view text) { return text.empty() || text == "?"; }

/// Whether `text` looks like a number written with a decimal comma: digits,
/// one comma, digits ("1,5", "-0,25").
bool LooksLikeDecimalComma(std::string_view text);

}  // namespace velk
