// Number fields of the named readers.
#include "store/named_value.h"

#include <cmath>

#include "store/field_reader.h"

namespace velk {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

NumberText ReadNamedNumber(std::string_view text, double& value) {
  // The C library reads hexadecimal reals ("0x10", "0x1p3"); data files
  // mean them as text.
  if (text.find_first_of("xX") != std::string_view::npos) return NumberText::NotANumber;
  const std::optional<float> real = ParseReal(text);
  if (!real) return NumberText::NotANumber;
  if (!std::isfinite(*real)) {
    // Without a digit it is a spelling of infinity or NaN; with one a
    // number too large for single precision.
    for (char c : text) {
      if (IsDigit(c)) return NumberText::OutOfRange;
    }
    return NumberText::NotFinite;
  }
  value = *real;
  return NumberText::Finite;
}

bool LooksLikeDecimalComma(std::string_view text) {
  std::size_t i = 0;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  const std::size_t first = i;
  while (i < text.size() && IsDigit(text[i])) ++i;
  if (i == first || i >= text.size() || text[i] != ',') return false;
  const std::size_t afterComma = ++i;
  while (i < text.size() && IsDigit(text[i])) ++i;
  return i > afterComma && i == text.size();
}

}  // namespace velk
