// The two halves of one fold: the training table and the test file's text.
#include "experiments/fold_parts.h"

#include <algorithm>
#include <charconv>

#include "store/instance_table.h"
#include "store/text_format.h"

namespace velk {
namespace {

// Every value of the table came through single precision; its shortest
// single-precision text reads back to the very same value.
void AppendValue(std::string& text, double value) {
  char digits[64];
  const auto result = std::to_chars(digits, digits + sizeof digits, static_cast<float>(value));
  text.append(digits, result.ptr);
}

}  // namespace

// The fold's examples as a test file: the header word, the count, one line
// per example of inputs and expected outputs.
std::string FoldTestText(const InstanceTable& examples, const FoldAssignment& assignment, std::uint32_t fold) {
  std::uint32_t count = 0;
  for (const std::uint32_t f : assignment.foldOf) count += f == fold ? 1 : 0;
  std::string text = Format("NTestPatterns %u\n", count);
  for (std::uint32_t k = 0; k < examples.NumInstances; ++k) {
    if (assignment.foldOf[k] != fold) continue;
    for (std::uint32_t j = 0; j < examples.NumInputs; ++j) {
      AppendValue(text, examples.inputs(k)[j]);
      text += ' ';
    }
    for (std::uint32_t j = 0; j < examples.NumOutputs; ++j) {
      text += ' ';
      AppendValue(text, examples.outputs(k)[j]);
    }
    text += '\n';
  }
  return text;
}

// The examples outside the fold, in file order, as a freshly loaded table:
// every row active and unprocessed, radii zero.
void FillTrainingPart(const InstanceTable& examples, const FoldAssignment& assignment, std::uint32_t fold,
                      InstanceTable& table) {
  std::uint32_t count = 0;
  for (const std::uint32_t f : assignment.foldOf) count += f != fold ? 1 : 0;
  table.Reshape(examples.NumInputs, examples.NumOutputs, count);
  std::uint32_t t = 0;
  for (std::uint32_t k = 0; k < examples.NumInstances; ++k) {
    if (assignment.foldOf[k] == fold) continue;
    std::copy_n(examples.inputs(k), examples.NumInputs, table.inputs(t));
    std::copy_n(examples.outputs(k), examples.NumOutputs, table.outputs(t));
    ++t;
  }
  ResetInstanceFlags(table);
}

}  // namespace velk
