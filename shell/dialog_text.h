// The decimal texts of the parameter dialogs: reals shown with a truncated
// fraction, and the lenient reading of whatever the user typed back.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace velk {

/// `a` as "ip.fraction" with `digits` fraction digits, the fraction truncated
/// toward zero (4.35 gives "4.349999"); a zero fraction shows one "0".
std::string RealToText(double a, int digits);

/// A typed integer: leading blanks and a sign, digits up to the first other
/// character, no digits give 0; taken as unsigned 32-bit, so a negative entry
/// counts as very large.
std::uint32_t ParseDialogInteger(std::string_view text);

/// A typed real: leading blanks, then the longest decimal number (sign,
/// digits, point, fraction, exponent); no number gives 0.0.
double ParseDialogReal(std::string_view text);

/// Length of the longest decimal real at the start of `text` (no blanks
/// skipped); 0 when it does not start with one.
std::size_t DecimalRealPrefix(std::string_view text);

/// Length of the longest signed decimal integer at the start of `text`.
std::size_t DecimalIntegerPrefix(std::string_view text);

}  // namespace velk
