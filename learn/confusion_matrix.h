// The confusion matrix of a test (actual class × predicted class, with an
// "unclassified" column) and the per-class precision, recall and F1 drawn
// from it. A class is an output vector; it is labelled by its values.
#pragma once

#include <compare>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "store/data_schema.h"

namespace velk {

/// The outputs that name one class.
using ClassOutputs = std::vector<double>;

/// Ascending order of classes by their outputs (IEEE total order, so NaN and
/// both zeros each have one place).
struct ClassOrder {
  bool operator()(const ClassOutputs& a, const ClassOutputs& b) const;
};

/// The counts of a test's (actual class, predicted class) pairs, gathered
/// example by example; tallies of separate tests (the folds of a
/// cross-validation) add up with Merge.
class ConfusionTally {
 public:
  /// Records one example: its expected outputs, the outputs of the instance
  /// that classified it (nullptr when none did) and the test's verdict. A
  /// correct example counts on its own class's diagonal, since the verdict
  /// allows the outputs to differ by less than DELTA.
  void Record(std::span<const double> expected, const double* predicted, bool correct);
  void Merge(const ConfusionTally& other);
  bool empty() const { return cells_.empty(); }

  // Predicted class nullopt: unclassified.
  using Cell = std::pair<ClassOutputs, std::optional<ClassOutputs>>;
  struct CellOrder {
    bool operator()(const Cell& a, const Cell& b) const;
  };
  const std::map<Cell, std::uint32_t, CellOrder>& cells() const { return cells_; }

 private:
  std::map<Cell, std::uint32_t, CellOrder> cells_;
};

/// The matrix: every class that was expected or predicted, in ascending
/// order of its outputs; counts[actual][predicted], and the last column
/// (index classes.size()) counts the unclassified examples.
struct ConfusionMatrix {
  std::vector<ClassOutputs> classes;
  std::vector<std::string> labels;
  std::vector<std::vector<std::uint32_t>> counts;

  std::size_t unclassifiedColumn() const { return classes.size(); }
};

ConfusionMatrix BuildConfusionMatrix(const ConfusionTally& tally);

/// Gives the classes the names of a nominal class attribute where the
/// schema knows them: an index output k, or a one-hot output set at k, is
/// the k-th value. Other classes keep their labels by value.
void LabelClasses(ConfusionMatrix& matrix, const DataSchema& schema);

/// A class's label from its outputs: each value in the shortest text that
/// reads back to the same single-precision number, blank-separated.
std::string ClassLabel(const ClassOutputs& outputs);

/// Precision, recall and F1 of one class, as fractions; a quotient whose
/// divisor is 0 (no prediction of the class, no example of it) counts as 0.
struct ClassFigures {
  std::string label;
  double precision = 0.0;
  double recall = 0.0;
  double f1 = 0.0;
  std::uint32_t support = 0;  ///< examples whose actual class it is
};

/// Every class's figures and their unweighted means over the classes.
struct PerClassFigures {
  std::vector<ClassFigures> classes;
  double macroPrecision = 0.0;
  double macroRecall = 0.0;
  double macroF1 = 0.0;
};

PerClassFigures ComputeClassFigures(const ConfusionMatrix& matrix);

/// The matrix and the per-class figures as readable lines, each ending in a
/// line end: the block a report or a result message shows.
std::string ClassFiguresText(const ConfusionMatrix& matrix);

}  // namespace velk
