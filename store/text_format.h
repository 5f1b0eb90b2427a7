// printf-style formatting into a std::string: the file formats are given as
// C formats ("%f", "%8.6f ", " %u "), so they are written with them. The
// process runs with the "C" numeric locale, so "%f" always prints a point.
#pragma once

#include <string>

namespace velk {

/// The text `format` produces with the arguments, of any length.
[[gnu::format(printf, 1, 2)]] std::string Format(const char* format, ...);

/// Appends the text `format` produces to `text`; allocates nothing while
/// `text` has the capacity, so a reused line buffer costs no allocation.
[[gnu::format(printf, 2, 3)]] void AppendFormat(std::string& text, const char* format, ...);

}  // namespace velk
