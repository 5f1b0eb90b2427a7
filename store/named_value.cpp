// Number fields of the named readers.
#include "store/named_value.h"

#include <cmath>

#include "store/field_reader.h"

namespace velk {

NumberText ReadNamedNumber(std::string_view text, double& value) {
  const std::optional<float> real = ParseReal(text);
  if (!real) return NumberText::NotANumber;
  if (!std::isfinite(*real)) return NumberText::NotFinite;
  value = *real;
  return NumberText::Finite;
}

}  // namespace velk
