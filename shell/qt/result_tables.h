// The figures of one test, cross-validation or random test as the Results
// tab shows them in tables: the confusion matrix with cells shaded by their
// share of the row, each class's precision, recall, F1 and support, a
// cross-validation's folds, a random test's runs and partition sizes; and
// the name of its entry (time, data, kind, mode, accuracy).
#pragma once

#include <QColor>
#include <QString>
#include <QTime>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "experiments/result_figures.h"
#include "learn/confusion_matrix.h"
#include "store/settings.h"

class QStandardItemModel;

namespace velk {

/// What a test, a cross-validation or a random test measured, as its
/// tables show it: the session's figures of the result (ShownFiguresOf) and
/// when it ended.
struct ShownFigures {
  enum class Kind { Test, CrossValidation, RandomTest };
  Kind kind = Kind::Test;
  std::string data;  ///< the data set tested, as titles name it
  LearnMode mode = LearnMode::Velk1;
  /// Percent; a random test's: the average of its last partition size.
  double accuracy = 0.0;
  std::uint32_t tested = 0;
  std::uint32_t errors = 0;
  ConfusionMatrix matrix;  ///< rows actual, columns predicted, the last column unclassified
  PerClassFigures perClass;  ///< drawn from `matrix`
  /// Per class of the matrix, the key of its colour (ClassColour); empty:
  /// the class's rank.
  std::vector<std::uint32_t> colourKeys;
  std::vector<FoldFigures> folds;  ///< a cross-validation's, in fold order
  std::string folding;             ///< how its folds were made
  /// A random test's partition sizes in the order they ran, each with its
  /// runs, and per size the spread of its runs' accuracies.
  std::vector<PartitionSizeFigures> sizes;
  std::vector<AccuracySpread> spreads;
  QTime time;                      ///< when it ended
};

/// The tables' figures of a test, a cross-validation or a random test ended
/// at `time`; nothing for another result, a test whose predictions are not
/// known or a random test that ran no size.
std::optional<ShownFigures> ShownFiguresOf(const ResultFigures& result, QTime time);

/// "14:02:11  iris-test · Test · VELK-2 · 93.33 %": when, what data, which
/// kind, which mode, what accuracy.
QString EntryName(const ShownFigures& figures);

/// The shade of a matrix cell holding `share` (0..1) of its row: correct
/// predictions in blue, wrong ones and unclassified examples in red, the
/// larger the share the darker; white for none.
QColor CellShade(double share, bool correct);

/// The role under which the tables' models keep a cell's number, by which
/// their columns sort.
inline constexpr int kSortRole = Qt::UserRole + 1;

/// Rows the actual classes, columns the predicted ones and "unclassified",
/// each cell its count, shaded by CellShade, with a tooltip in words.
std::unique_ptr<QStandardItemModel> MatrixModel(const ShownFigures& figures);
/// Per class: precision, recall, F1 (three decimals) and support; then the
/// macro average (unweighted means over the classes) and the total support.
std::unique_ptr<QStandardItemModel> ClassFiguresModel(const ShownFigures& figures);
/// A random test's runs in the order its report lists them: each run's
/// partition size, number within the size, accuracy, instances kept,
/// examples tested and errors.
std::unique_ptr<QStandardItemModel> RunsModel(const ShownFigures& figures);
/// A random test's partition sizes as its size table lists them: the size,
/// its runs, their average accuracy (the size table's value), its standard
/// deviation, minimum and maximum, and the mean of the instances kept.
std::unique_ptr<QStandardItemModel> SizesModel(const ShownFigures& figures);
/// Per fold: examples tested, errors, accuracy and instances kept; then all
/// folds together.
std::unique_ptr<QStandardItemModel> FoldsModel(const ShownFigures& figures);

}  // namespace velk
