// Classifying a test file's examples to find the wrong ones.
#include "shell/qt/plot/misclassified_examples.h"

#include <cmath>
#include <fstream>

#include "learn/classification.h"
#include "learn/example_file.h"

namespace velk {

// Reads a test file example by example, classifies each with the workbench's table, and returns
// the inputs of those whose outputs miss the chosen row's. A failed open, count or example gives
// no result at all, not a partial list.
std::optional<std::vector<std::vector<double>>> MisclassifiedExamples(const Workbench& wb,
                                                                      const std::string& testFile) {
  std::ifstream in;
  if (!OpenExampleFile(in, testFile, "test file")) return std::nullopt;
  ExampleReader reader(in, testFile, "test file");
  std::uint32_t count = 0;
  if (!reader.ReadCount(count)) return std::nullopt;
  const std::uint32_t numInputs = wb.table.NumInputs;
  const std::uint32_t numOutputs = wb.table.NumOutputs;
  std::vector<double> example(std::size_t{numInputs} + numOutputs);
  std::vector<std::vector<double>> wrong;
  for (std::uint32_t k = 0; k < count; ++k) {
    if (!reader.ReadExample(k + 1, count, example.data(), numInputs + numOutputs)) return std::nullopt;
    const std::optional<std::uint32_t> chosen = ClassifyExample(wb, example.data());
    // No chosen row counts as wrong, and the loop is then skipped, so the empty optional is not
    // dereferenced.
    bool correct = chosen.has_value();
    for (std::uint32_t o = 0; correct && o < numOutputs; ++o) {
      // A gap equal to DELTA is already a miss.
      correct = std::fabs(example[numInputs + o] - wb.table.outputs(*chosen)[o]) < wb.settings.DELTA;
    }
    if (!correct) wrong.emplace_back(example.begin(), example.begin() + numInputs);
  }
  return wrong;
}

}  // namespace velk
