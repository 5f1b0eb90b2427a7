// The test part's lines; fixed-point text through std::to_chars, which
// rounds the exact binary value as printf does, padded on the left to the
// field width.
#include "experiments/test_part_writer.h"

#include <algorithm>
#include <charconv>

#include "store/text_format.h"

namespace velk {

void WriteTestPart(std::ostream& out, const RowBlocks& pool, const std::vector<int>& taken) {
  const auto drawn =
      static_cast<std::uint32_t>(std::count_if(taken.begin(), taken.end(), [](int t) { return t != 0; }));
  out << Format("NTestPatterns %u\n", pool.count - drawn);
  std::string line;
  for (std::uint32_t k = 0; k < pool.count; ++k) {
    if (taken[k]) continue;
    line.clear();
    const double* inputs = pool.inputs.data() + std::size_t{k} * pool.numInputs;
    const double* outputs = pool.outputs.data() + std::size_t{k} * pool.numOutputs;
    for (std::uint32_t j = 0; j < pool.numInputs; ++j) {
      if (j > 0) line += ' ';
      AppendTestValue(line, inputs[j]);
    }
    line += "  ";
    for (std::uint32_t j = 0; j < pool.numOutputs; ++j) {
      if (j > 0) line += ' ';
      AppendTestValue(line, outputs[j]);
    }
    line += '\n';
    out << line;
  }
}

void AppendTestValue(std::string& line, double value) {
  constexpr int kWidth = 6;
  char text[400];  // the largest double has 309 digits before the point
  const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 4);
  const auto length = static_cast<int>(result.ptr - text);
  if (length < kWidth) line.append(static_cast<std::size_t>(kWidth - length), ' ');
  line.append(text, static_cast<std::size_t>(length));
}

}  // namespace velk
