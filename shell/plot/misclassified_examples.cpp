// Classifying a test file's examples to find the wrong ones; a CSV or ARFF
// test file is read by the table's schema, as the accuracy test reads it.
#include "shell/plot/misclassified_examples.h"

#include <cmath>
#include <fstream>
#include <sstream>

#include "learn/classification.h"
#include "learn/example_file.h"
#include "learn/named_runs.h"
#include "store/data_file_kind.h"
#include "store/named_table.h"

namespace velk {
namespace {

// Runs the examples of a test file through the classifier and collects the inputs of those it gets
// wrong. Named files, and positional ones that need scaling, are first turned into example text in
// memory, so that one loop over an ExampleReader judges every kind of file. A failed read gives
// nullopt instead of a partial list, while an empty list means that no example was wrong.
std::optional<std::vector<std::vector<double>>> Misclassified(const Workbench& wb, std::istream& in,
                                                              const std::string& testFile) {
  ExampleReader reader(in, testFile, "test file");
  std::uint32_t count = 0;
  if (!reader.ReadCount(count)) return std::nullopt;
  const std::uint32_t numInputs = wb.table.NumInputs;
  const std::uint32_t numOutputs = wb.table.NumOutputs;
  std::vector<double> example(std::size_t{numInputs} + numOutputs);
  std::vector<std::vector<double>> wrong;
  for (std::uint32_t k = 0; k < count; ++k) {
    // The buffer is reused for each example: the inputs come first, the expected outputs start at
    // numInputs.
    if (!reader.ReadExample(k + 1, count, example.data(), numInputs + numOutputs)) return std::nullopt;
    const std::optional<std::uint32_t> chosen = ClassifyExample(wb, example.data());
    // With no instance chosen, correct starts false and the loop below never runs, so chosen is
    // not dereferenced while empty.
    bool correct = chosen.has_value();
    for (std::uint32_t o = 0; correct && o < numOutputs; ++o) {
      // The difference must be strictly below DELTA: with a DELTA of 0.5, an expected 1 against a
      // held 0.5 is wrong.
      correct = std::fabs(example[numInputs + o] - wb.table.outputs(*chosen)[o]) < wb.settings.DELTA;
    }
    if (!correct) wrong.emplace_back(example.begin(), example.begin() + numInputs);
  }
  return wrong;
}

}  // namespace

std::optional<std::vector<std::vector<double>>> MisclassifiedExamples(const Workbench& wb,
                                                                      const std::string& testFile) {
  if (DataFileKindOf(testFile) != DataFileKind::Native) {
    // Without a schema there is nothing to match the file's columns against.
    if (!wb.named.schema) return std::nullopt;
    NamedDataSet data;
    if (!ReadNamedDataPath(testFile, data, &*wb.named.schema)) return std::nullopt;
    NamedExamples examples;
    std::size_t dropped = 0;
    if (!MatchNamedExamples(data, testFile, "test file", *wb.named.schema, wb.named.options.missing, true, examples,
                            dropped)) {
      return std::nullopt;
    }
    std::istringstream text(ExampleFileText(examples, true, wb.table.NumInputs, wb.table.NumOutputs));
    return Misclassified(wb, text, testFile);
  }
  // Positional values against a scaled model are scaled as the test run scales them.
  if (ScalesPositionalFiles(wb)) {
    NamedExamples examples;
    if (!ReadPositionalScaled(wb, testFile, true, examples)) return std::nullopt;
    std::istringstream text(ExampleFileText(examples, true, wb.table.NumInputs, wb.table.NumOutputs));
    return Misclassified(wb, text, testFile);
  }
  std::ifstream in;
  if (!OpenExampleFile(in, testFile, "test file")) return std::nullopt;
  return Misclassified(wb, in, testFile);
}

}  // namespace velk
