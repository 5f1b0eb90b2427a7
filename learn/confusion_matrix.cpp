// Tallying predictions, laying them out as a matrix and deriving the
// per-class figures and their text.
#include "learn/confusion_matrix.h"

#include <algorithm>
#include <charconv>
#include <compare>

#include "store/text_format.h"

namespace velk {
namespace {

// Compares value by value and lets length decide only when the shared part is equal, so {1} sorts
// before {1, 0}. The maps below rely on this order: with a plain less-than, a NaN would count as
// equivalent to every number and distinct classes could merge.
std::strong_ordering Compare(const ClassOutputs& a, const ClassOutputs& b) {
  const std::size_t n = std::min(a.size(), b.size());
  for (std::size_t k = 0; k < n; ++k) {
    if (const auto c = std::strong_order(a[k], b[k]); c != 0) return c;
  }
  return a.size() <=> b.size();
}

// Both counts are widened before dividing; as integers, 3 / 4 would give 0.
double Quotient(std::uint32_t a, std::uint32_t b) {
  return b == 0 ? 0.0 : static_cast<double>(a) / static_cast<double>(b);
}

// Widths count bytes, not displayed characters.
std::size_t WidestLabel(const ConfusionMatrix& matrix, std::size_t atLeast) {
  std::size_t width = atLeast;
  for (const std::string& label : matrix.labels) width = std::max(width, label.size());
  return width;
}

}  // namespace

bool ClassOrder::operator()(const ClassOutputs& a, const ClassOutputs& b) const {
  return Compare(a, b) < 0;
}

// Sorts by actual class first, then by predicted class.
bool ConfusionTally::CellOrder::operator()(const Cell& a, const Cell& b) const {
  if (const auto c = Compare(a.first, b.first); c != 0) return c < 0;
  // Unclassified sorts after every class.
  if (a.second.has_value() != b.second.has_value()) return a.second.has_value();
  // Two unclassified cells of the same actual class must compare as equivalent, so an empty
  // prediction returns false here instead of being read.
  return a.second && Compare(*a.second, *b.second) < 0;
}

void ConfusionTally::Record(std::span<const double> expected, const double* predicted, bool correct) {
  ClassOutputs actual(expected.begin(), expected.end());
  std::optional<ClassOutputs> predictedClass;
  // The verdict is tested first, so for a correct example the predicted outputs are not read at
  // all.
  if (correct) {
    // Copies, because the actual class is still needed for the cell. With expected {1} and an
    // accepted prediction of {0.9}, storing the expected outputs keeps 0.9 from becoming a class
    // of its own.
    predictedClass.emplace(actual);
  } else if (predicted != nullptr) {
    // The prediction must hold at least as many values as the expected outputs.
    predictedClass.emplace(predicted, predicted + expected.size());
  }
  ++cells_[Cell{std::move(actual), std::move(predictedClass)}];
}

void ConfusionTally::Merge(const ConfusionTally& other) {
  for (const auto& [cell, count] : other.cells_) cells_[cell] += count;
}

ConfusionMatrix BuildConfusionMatrix(const ConfusionTally& tally) {
  // Classes are collected before any is numbered, since a later cell may bring one that sorts
  // earlier.
  std::map<ClassOutputs, std::size_t, ClassOrder> index;
  for (const auto& [cell, count] : tally.cells()) {
    index.emplace(cell.first, 0);
    if (cell.second) index.emplace(*cell.second, 0);
  }
  ConfusionMatrix matrix;
  // The reference writes each class's position back into the map: classes {0} and {2} get 0 and 1.
  for (auto& [outputs, k] : index) {
    k = matrix.classes.size();
    matrix.classes.push_back(outputs);
    matrix.labels.push_back(ClassLabel(outputs));
  }
  // A class that was predicted but never expected still gets a row, all zeros.
  matrix.counts.assign(matrix.classes.size(), std::vector<std::uint32_t>(matrix.classes.size() + 1, 0));
  for (const auto& [cell, count] : tally.cells()) {
    const std::size_t column = cell.second ? index.at(*cell.second) : matrix.unclassifiedColumn();
    matrix.counts[index.at(cell.first)][column] += count;
  }
  return matrix;
}

void LabelClasses(ConfusionMatrix& matrix, const DataSchema& schema) {
  const std::vector<std::string>& names = schema.classAttribute.values;
  if (names.empty()) return;
  for (std::size_t c = 0; c < matrix.classes.size(); ++c) {
    const ClassOutputs& outputs = matrix.classes[c];
    // An index equal to the number of names means that no name was found.
    std::size_t index = names.size();
    if (schema.outputs == OutputEncoding::Index && outputs.size() == 1) {
      const double v = outputs[0];
      // The range is tested before the cast, because converting an out-of-range double to an
      // integer is undefined. NaN fails the first test, and 1.5 fails the last, since it truncates
      // to 1.
      if (v >= 0 && v < static_cast<double>(names.size()) && v == static_cast<double>(static_cast<std::size_t>(v))) {
        index = static_cast<std::size_t>(v);
      }
    } else if (schema.outputs == OutputEncoding::OneHot && outputs.size() == names.size()) {
      std::size_t ones = 0;
      bool onlyZerosAndOnes = true;
      for (std::size_t k = 0; k < outputs.size(); ++k) {
        if (outputs[k] == 1.0) {
          ++ones;
          index = k;
        } else if (outputs[k] != 0.0) {
          onlyZerosAndOnes = false;
        }
      }
      // {0, 1, 0} keeps index 1, while {1, 1, 0} and {0, 0, 0} name no single value.
      if (ones != 1 || !onlyZerosAndOnes) index = names.size();
    }
    if (index < names.size()) matrix.labels[c] = names[index];
  }
}

std::string ClassLabel(const ClassOutputs& outputs) {
  std::string label;
  for (const double value : outputs) {
    if (!label.empty()) label += ' ';
    char text[64];
    // Narrowing to float keeps labels short: a double widened from the float 0.1 prints as 0.1,
    // not 0.10000000149011612. Classes that differ only beyond float precision therefore share a
    // label. No terminator is written, so result.ptr marks the end.
    const auto result = std::to_chars(text, text + sizeof text, static_cast<float>(value));
    label.append(text, result.ptr);
  }
  return label;
}

PerClassFigures ComputeClassFigures(const ConfusionMatrix& matrix) {
  PerClassFigures figures;
  const std::size_t n = matrix.classes.size();
  for (std::size_t c = 0; c < n; ++c) {
    std::uint32_t predictedAsC = 0;
    for (std::size_t a = 0; a < n; ++a) predictedAsC += matrix.counts[a][c];
    std::uint32_t actualC = 0;
    // The row sum includes the unclassified column, which the column sum above cannot reach, so an
    // unclassified example lowers recall but not precision. A row of 3, 1 and 1 unclassified, with
    // nothing else predicted as the first class, gives it precision 3/3 and recall 3/5.
    for (const std::uint32_t count : matrix.counts[c]) actualC += count;
    ClassFigures f;
    f.label = matrix.labels[c];
    f.support = actualC;
    f.precision = Quotient(matrix.counts[c][c], predictedAsC);
    f.recall = Quotient(matrix.counts[c][c], actualC);
    // Without the test, two zeros would give 0/0, a NaN that would spread into the macro mean.
    f.f1 = f.precision + f.recall > 0.0 ? 2.0 * f.precision * f.recall / (f.precision + f.recall) : 0.0;
    figures.macroPrecision += f.precision;
    figures.macroRecall += f.recall;
    figures.macroF1 += f.f1;
    figures.classes.push_back(std::move(f));
  }
  // An empty tally has no classes, and its means stay 0. Otherwise classes without examples count
  // in the divisor too.
  if (n > 0) {
    figures.macroPrecision /= static_cast<double>(n);
    figures.macroRecall /= static_cast<double>(n);
    figures.macroF1 /= static_cast<double>(n);
  }
  return figures;
}

std::string ClassFiguresText(const ConfusionMatrix& matrix) {
  std::string text = "Confusion matrix (rows: actual class, columns: predicted class):\n";
  // 13 is the length of "macro average", the longest fixed text in this column.
  const int labelWidth = static_cast<int>(WidestLabel(matrix, 13));
  AppendFormat(text, "%-*s", labelWidth, "actual");
  std::vector<int> widths;
  for (const std::string& label : matrix.labels) {
    // The width is a minimum: a longer count shifts its line but is not cut.
    widths.push_back(static_cast<int>(std::max<std::size_t>(label.size(), 6)));
    AppendFormat(text, " %*s", widths.back(), label.c_str());
  }
  // This last width, the length of "unclassified", gives widths one entry per count in a row, as
  // the indexing by p below needs.
  widths.push_back(12);
  AppendFormat(text, " %*s\n", widths.back(), "unclassified");
  for (std::size_t a = 0; a < matrix.classes.size(); ++a) {
    AppendFormat(text, "%-*s", labelWidth, matrix.labels[a].c_str());
    for (std::size_t p = 0; p < matrix.counts[a].size(); ++p) AppendFormat(text, " %*u", widths[p], matrix.counts[a][p]);
    text += '\n';
  }
  const PerClassFigures figures = ComputeClassFigures(matrix);
  AppendFormat(text, "\n%-*s %9s %9s %9s %8s\n", labelWidth, "class", "precision", "recall", "F1", "support");
  for (const ClassFigures& f : figures.classes) {
    AppendFormat(text, "%-*s %9.6f %9.6f %9.6f %8u\n", labelWidth, f.label.c_str(), f.precision, f.recall, f.f1,
                 f.support);
  }
  AppendFormat(text, "%-*s %9.6f %9.6f %9.6f\n", labelWidth, "macro average", figures.macroPrecision,
               figures.macroRecall, figures.macroF1);
  return text;
}

}  // namespace velk
