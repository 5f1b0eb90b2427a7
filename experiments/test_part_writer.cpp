// Fixed-point text through std::to_chars, which rounds the exact binary value
// as printf does, padded on the left to the field width.
#include "experiments/test_part_writer.h"

#include <charconv>

namespace velk {

void AppendTestValue(std::string& line, double value) {
  constexpr int kWidth = 6;
  char text[400];  // the largest double has 309 digits before the point
  const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 4);
  const auto length = static_cast<int>(result.ptr - text);
  if (length < kWidth) line.append(static_cast<std::size_t>(kWidth - length), ' ');
  line.append(text, static_cast<std::size_t>(length));
}

}  // namespace velk
