// Real-number text for the dialogs and the lenient parsing of typed values.
#include "shell/dialog_text.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "store/c_number.h"
#include "store/text_format.h"

namespace velk {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

std::string_view SkipBlanks(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
  return text.substr(i);
}

// Truncation toward zero. The integer part is held in 64 bits so that values
// beyond the 32-bit range still show their own integer part; values beyond
// even that (and not-a-number) are held at the limits instead of overflowing.
std::int64_t TruncateToInt64(double v) {
  if (std::isnan(v)) return 0;
  if (v >= 9223372036854775807.0) return std::numeric_limits<std::int64_t>::max();
  if (v <= -9223372036854775808.0) return std::numeric_limits<std::int64_t>::min() + 1;
  return static_cast<std::int64_t>(v);
}

}  // namespace

std::string RealToText(double a, int digits) {
  std::int64_t scale = 1;
  for (int i = 0; i < digits; ++i) scale *= 10;
  const std::int64_t ip = TruncateToInt64(a);
  const std::int64_t f = TruncateToInt64((a - static_cast<double>(ip)) * static_cast<double>(scale));
  const long long absIp = ip < 0 ? -ip : ip;
  std::string text = Format(a < 0 ? "-%lld." : "%lld.", absIp);
  if (f == 0) {
    text += "0";
    return text;
  }
  const long long absF = f < 0 ? -f : f;
  for (long long m = absF; m * 10 < scale; m *= 10) text += "0";
  text += Format("%lld", absF);
  return text;
}

std::size_t DecimalIntegerPrefix(std::string_view text) {
  std::size_t i = 0;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  const std::size_t digitsAt = i;
  while (i < text.size() && IsDigit(text[i])) ++i;
  return i == digitsAt ? 0 : i;
}

std::size_t DecimalRealPrefix(std::string_view text) {
  std::size_t i = 0;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  std::size_t digits = 0;
  while (i < text.size() && IsDigit(text[i])) ++i, ++digits;
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (i < text.size() && IsDigit(text[i])) ++i, ++digits;
  }
  if (digits == 0) return 0;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    std::size_t j = i + 1;
    if (j < text.size() && (text[j] == '+' || text[j] == '-')) ++j;
    const std::size_t expDigitsAt = j;
    while (j < text.size() && IsDigit(text[j])) ++j;
    if (j > expDigitsAt) i = j;
  }
  return i;
}

std::uint32_t ParseDialogInteger(std::string_view text) {
  text = SkipBlanks(text);
  const std::size_t n = DecimalIntegerPrefix(text);
  if (n == 0) return 0;
  const bool negative = text[0] == '-';
  std::size_t i = (text[0] == '+' || text[0] == '-') ? 1 : 0;
  // Accumulate with saturation: anything beyond 32 bits is "very large".
  std::uint64_t magnitude = 0;
  for (; i < n; ++i) {
    magnitude = magnitude * 10 + static_cast<std::uint64_t>(text[i] - '0');
    if (magnitude > 0xFFFFFFFFull) return 0xFFFFFFFFu;
  }
  if (!negative) return static_cast<std::uint32_t>(magnitude);
  if (magnitude == 0) return 0;
  // A negative entry is read as its 32-bit two's complement: very large.
  if (magnitude > 0x80000000ull) return 0xFFFFFFFFu;
  return static_cast<std::uint32_t>(0x100000000ull - magnitude);
}

double ParseDialogReal(std::string_view text) {
  text = SkipBlanks(text);
  const std::size_t n = DecimalRealPrefix(text);
  if (n == 0) return 0.0;
  // The "C" locale whatever the front end set: the point is always ".".
  const std::string number(text.substr(0, n));
  return StringToDouble(number.c_str(), nullptr);
}

}  // namespace velk
