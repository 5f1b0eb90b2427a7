// Building the result tables' models from a figures value.
#include "shell/qt/result_tables.h"

#include <QFont>
#include <QIcon>
#include <QPixmap>
#include <QStandardItemModel>

#include <algorithm>
#include <numeric>
#include <variant>

#include "shell/plot/class_colours.h"

namespace velk {
namespace {

// Flattens a command's result into one ShownFigures value and builds the tables' item models from
// it. ShownFiguresOf copies what the tables need out of the result variant, and the model builders
// read nothing but that copy, so they do not depend on the session afterwards. Body cells come
// from the small helpers below, which store a sortable value under kSortRole next to the formatted
// text. Each builder returns a new model that belongs to the caller and owns its items.
QString Label(const ShownFigures& f, std::size_t c) {
  return c < f.matrix.labels.size() ? QString::fromStdString(f.matrix.labels[c]) : QStringLiteral("?");
}

// The unrounded value goes under kSortRole because the shown text sorts wrongly: as text "10.00 %"
// comes before "9.50 %", as numbers it comes after. The item has no owner until it is put in a
// model.
QStandardItem* Number(double value, const QString& shown) {
  auto* item = new QStandardItem(shown);
  item->setData(value, kSortRole);
  item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
  item->setEditable(false);
  return item;
}

QStandardItem* Count(std::uint64_t value) { return Number(static_cast<double>(value), QString::number(value)); }
QStandardItem* Fraction(double value) { return Number(value, QString::number(value, 'f', 3)); }
QStandardItem* Percent(double value) { return Number(value, QString::number(value, 'f', 2) + QStringLiteral(" %")); }

QStandardItem* Text(const QString& text) {
  auto* item = new QStandardItem(text);
  item->setData(text, kSortRole);
  item->setEditable(false);
  return item;
}

// Blends each channel on its own: share 0 gives `from`, share 1 gives `to`. Adding 0.5 before the
// cast, which cuts off decimals, rounds to the nearest value. From 255 to 33 at share 0.5 the sum
// is 144.5, which becomes 144.
QColor Mix(const QColor& from, const QColor& to, double share) {
  const auto mix = [share](int a, int b) { return static_cast<int>(a + (b - a) * share + 0.5); };
  return QColor(mix(from.red(), to.red()), mix(from.green(), to.green()), mix(from.blue(), to.blue()));
}

/// A swatch of the class's colour for its header.
QIcon HeaderColour(const ShownFigures& f, std::size_t c) {
  QPixmap swatch(10, 10);
  // Without a key for the class its position serves as one, so headers still get a colour when
  // colourKeys is empty.
  swatch.fill(ClassColour(c < f.colourKeys.size() ? f.colourKeys[c] : static_cast<std::uint32_t>(c)));
  return QIcon(swatch);
}

}  // namespace

// Tries the three result types in turn and gives nothing for any other, or for one whose matrix,
// folds or sizes are empty. The colour keys are not set here; the caller adds them when it has a
// matrix.
std::optional<ShownFigures> ShownFiguresOf(const ResultFigures& result, QTime time) {
  ShownFigures f;
  f.time = time;
  if (const auto* test = std::get_if<TestResult>(&result)) {
    if (test->matrix.counts.empty()) return std::nullopt;
    f.kind = ShownFigures::Kind::Test;
    f.data = test->heading.dataName;
    f.mode = test->heading.mode;
    f.accuracy = test->accuracy;
    f.tested = test->tested;
    f.errors = test->errors;
    f.matrix = test->matrix;
    f.perClass = test->perClass;
    return f;
  }
  if (const auto* cv = std::get_if<CrossValidationResult>(&result)) {
    if (cv->figures.folds.empty()) return std::nullopt;
    f.kind = ShownFigures::Kind::CrossValidation;
    f.data = cv->heading.dataName;
    f.mode = cv->heading.mode;
    f.accuracy = cv->pooledAccuracy;
    f.tested = cv->tested;
    f.errors = cv->errors;
    f.matrix = cv->matrix;
    f.perClass = cv->perClass;
    f.folds = cv->figures.folds;
    for (FoldFigures& fold : f.folds) fold.predictions.clear();  // the tables need only the counts
    f.folding = cv->figures.folding;
    return f;
  }
  if (const auto* random = std::get_if<RandomTestResult>(&result)) {
    if (random->figures.sizes.empty()) return std::nullopt;
    f.kind = ShownFigures::Kind::RandomTest;
    f.data = random->heading.dataName;
    f.mode = random->heading.mode;
    f.sizes = random->figures.sizes;
    f.spreads = random->spreads;
    // The sizes were checked above, so back() is valid. The accuracy in the entry's name is thus
    // the average of the last size, not one over all sizes.
    f.accuracy = f.sizes.back().averageAccuracy;
    for (const PartitionSizeFigures& size : f.sizes) {
      for (const RunFigures& run : size.runs) {
        // Adds up every run of every size: 2 sizes with 3 runs of 50 tested examples add 300.
        f.tested += run.tested;
        f.errors += run.errors;
      }
    }
    return f;
  }
  return std::nullopt;
}

QString EntryName(const ShownFigures& f) {
  const QString kind = f.kind == ShownFigures::Kind::Test              ? QStringLiteral("Test")
                       : f.kind == ShownFigures::Kind::CrossValidation ? QStringLiteral("Cross-validation")
                                                                       : QStringLiteral("Random test");
  // Passing all texts in a single arg call replaces the markers in one pass, so a data name that
  // itself contains "%3" stays as it is. A result reads like "10:15:00  iris · Test · VELK-2 ·
  // 95.33 %".
  return QStringLiteral("%1  %2 · %3 · %4 · %5 %")
      .arg(f.time.toString(QStringLiteral("HH:mm:ss")), QString::fromStdString(f.data), kind,
           f.mode == LearnMode::Velk2 ? QStringLiteral("VELK-2") : QStringLiteral("VELK-1"),
           QString::number(f.accuracy, 'f', 2));
}

QColor CellShade(double share, bool correct) {
  share = std::clamp(share, 0.0, 1.0);
  // Blue marks correct cells and red marks wrong ones. A correct cell with share 0.5 is mixed at
  // 0.12 + 0.44 = 0.56, giving the colour (131, 169, 209); share 1 gives the full colour.
  const QColor full = correct ? QColor(33, 102, 172) : QColor(178, 24, 43);
  // Even a single example shows: the lightest shade of a filled cell is a tint.
  return share == 0 ? QColor(Qt::white) : Mix(QColor(Qt::white), full, 0.12 + 0.88 * share);
}

// Rows are the actual classes and columns the predicted ones, with one more column at the end for
// examples left unclassified.
std::unique_ptr<QStandardItemModel> MatrixModel(const ShownFigures& f) {
  const ConfusionMatrix& m = f.matrix;
  const int classes = static_cast<int>(m.labels.size());
  auto model = std::make_unique<QStandardItemModel>(classes, classes + 1);
  for (int c = 0; c < classes; ++c) {
    auto* predicted = new QStandardItem(Label(f, static_cast<std::size_t>(c)));
    predicted->setData(HeaderColour(f, static_cast<std::size_t>(c)), Qt::DecorationRole);
    model->setHorizontalHeaderItem(c, predicted);
    auto* actual = new QStandardItem(Label(f, static_cast<std::size_t>(c)));
    actual->setData(HeaderColour(f, static_cast<std::size_t>(c)), Qt::DecorationRole);
    model->setVerticalHeaderItem(c, actual);
  }
  model->setHorizontalHeaderItem(classes, new QStandardItem(QStringLiteral("unclassified")));
  // Both loops also stop at the end of the counts, so a matrix with fewer counts than labels
  // leaves cells empty instead of reading past the end.
  for (int r = 0; r < classes && r < static_cast<int>(m.counts.size()); ++r) {
    const std::vector<std::uint32_t>& row = m.counts[static_cast<std::size_t>(r)];
    // The 64-bit start value makes the whole sum 64-bit; a plain 0 would add up in int.
    const std::uint64_t total = std::accumulate(row.begin(), row.end(), std::uint64_t{0});
    for (int c = 0; c <= classes && c < static_cast<int>(row.size()); ++c) {
      const std::uint32_t count = row[static_cast<std::size_t>(c)];
      // The share is taken of the row, that is of the actual class: 45 of 50 examples give 0.9. A
      // class without examples gets 0 and so white cells, not a division by zero.
      const double share = total == 0 ? 0.0 : static_cast<double>(count) / static_cast<double>(total);
      QStandardItem* cell = Count(count);
      // Replaces the right alignment that Count has set.
      cell->setTextAlignment(Qt::AlignCenter);
      const QColor shade = CellShade(share, r == c);
      cell->setBackground(shade);
      // Keeps the count readable on its shade: the full blue has a lightness of about 102 and gets
      // white text, the half-share blue about 170 and gets black.
      cell->setForeground(shade.lightness() < 140 ? QColor(Qt::white) : QColor(Qt::black));
      const QString predicted = c == classes ? QStringLiteral("left unclassified")
                                             : QStringLiteral("predicted %1").arg(Label(f, static_cast<std::size_t>(c)));
      cell->setToolTip(QStringLiteral("%1 of %2 examples of %3 (%4 %) %5")
                           .arg(count)
                           .arg(total)
                           .arg(Label(f, static_cast<std::size_t>(r)))
                           .arg(QString::number(share * 100, 'f', 1), predicted));
      model->setItem(r, c, cell);
    }
  }
  return model;
}

std::unique_ptr<QStandardItemModel> ClassFiguresModel(const ShownFigures& f) {
  const PerClassFigures& figures = f.perClass;
  // Starts with no rows because appendRow adds after existing ones; preset rows would stay blank
  // at the top.
  auto model = std::make_unique<QStandardItemModel>(0, 5);
  model->setHorizontalHeaderLabels({QStringLiteral("Class"), QStringLiteral("Precision"), QStringLiteral("Recall"),
                                    QStringLiteral("F1"), QStringLiteral("Support")});
  std::uint64_t support = 0;
  for (std::size_t c = 0; c < figures.classes.size(); ++c) {
    const ClassFigures& k = figures.classes[c];
    QStandardItem* name = Text(QString::fromStdString(k.label));
    // The colour is looked up by position, so the per-class figures must be in the same order as
    // the matrix's classes.
    name->setData(HeaderColour(f, c), Qt::DecorationRole);
    model->appendRow({name, Fraction(k.precision), Fraction(k.recall), Fraction(k.f1), Count(k.support)});
    support += k.support;
  }
  if (!figures.classes.empty()) {
    // The averages are taken ready from the figures; only the support is summed here, so the last
    // column shows a total and not a mean.
    QList<QStandardItem*> mean = {Text(QStringLiteral("macro average")), Fraction(figures.macroPrecision),
                                  Fraction(figures.macroRecall), Fraction(figures.macroF1), Count(support)};
    for (QStandardItem* item : mean) {
      QFont font = item->font();
      font.setBold(true);
      item->setFont(font);
    }
    model->appendRow(mean);
  }
  return model;
}

std::unique_ptr<QStandardItemModel> FoldsModel(const ShownFigures& f) {
  auto model = std::make_unique<QStandardItemModel>(0, 5);
  model->setHorizontalHeaderLabels({QStringLiteral("Fold"), QStringLiteral("Tested"), QStringLiteral("Errors"),
                                    QStringLiteral("Accuracy"), QStringLiteral("Kept")});
  std::uint64_t tested = 0, errors = 0, kept = 0;
  for (const FoldFigures& fold : f.folds) {
    model->appendRow({Count(fold.fold), Count(fold.tested), Count(fold.errors), Percent(fold.accuracy), Count(fold.kept)});
    tested += fold.tested;
    errors += fold.errors;
    kept += fold.kept;
  }
  if (!f.folds.empty()) {
    // Pools the examples instead of averaging the folds' percentages: 0 errors of 10 and 6 of 30
    // give 34 of 40, or 85 %, where the mean of 100 % and 80 % would be 90 %. The subtraction is
    // unsigned, so errors must not exceed tested.
    const double accuracy = tested == 0 ? 0.0 : 100.0 * static_cast<double>(tested - errors) / static_cast<double>(tested);
    // Every fold counts the same here, whatever its size; the division is valid because there is
    // at least one fold.
    const double meanKept = static_cast<double>(kept) / static_cast<double>(f.folds.size());
    QList<QStandardItem*> all = {Text(QStringLiteral("all")), Count(tested), Count(errors), Percent(accuracy),
                                 Number(meanKept, QString::number(meanKept, 'f', 1) + QStringLiteral(" (mean)"))};
    for (QStandardItem* item : all) {
      QFont font = item->font();
      font.setBold(true);
      item->setFont(font);
    }
    model->appendRow(all);
  }
  return model;
}

std::unique_ptr<QStandardItemModel> RunsModel(const ShownFigures& f) {
  auto model = std::make_unique<QStandardItemModel>(0, 6);
  model->setHorizontalHeaderLabels({QStringLiteral("Size"), QStringLiteral("Run"), QStringLiteral("Accuracy"),
                                    QStringLiteral("Kept"), QStringLiteral("Tested"), QStringLiteral("Errors")});
  for (const PartitionSizeFigures& size : f.sizes) {
    for (std::size_t run = 0; run < size.runs.size(); ++run) {
      const RunFigures& r = size.runs[run];
      // Runs are numbered from 1 again within each size, so only size and run together identify a
      // row.
      model->appendRow({Number(size.partitionSize, QStringLiteral("%1 %").arg(size.partitionSize)), Count(run + 1),
                        Number(r.accuracy, QString::number(r.accuracy, 'f', 3) + QStringLiteral(" %")), Count(r.kept),
                        Count(r.tested), Count(r.errors)});
    }
  }
  return model;
}

std::unique_ptr<QStandardItemModel> SizesModel(const ShownFigures& f) {
  auto model = std::make_unique<QStandardItemModel>(0, 7);
  model->setHorizontalHeaderLabels({QStringLiteral("Size"), QStringLiteral("Runs"), QStringLiteral("Average"),
                                    QStringLiteral("SD"), QStringLiteral("Min"), QStringLiteral("Max"),
                                    QStringLiteral("Kept (mean)")});
  const auto accuracy = [](double value) { return Number(value, QString::number(value, 'f', 3) + QStringLiteral(" %")); };
  for (std::size_t k = 0; k < f.sizes.size(); ++k) {
    const PartitionSizeFigures& size = f.sizes[k];
    // A size without a matching spread shows the default values of AccuracySpread instead of
    // reading past the end of the list.
    const AccuracySpread spread = k < f.spreads.size() ? f.spreads[k] : AccuracySpread{};
    std::uint64_t kept = 0;
    for (const RunFigures& run : size.runs) kept += run.kept;
    // Runs that kept 12, 13 and 15 give 40 / 3, shown as 13.3 but sorted by the unrounded value; a
    // size without runs gives 0.
    const double meanKept = size.runs.empty() ? 0.0 : static_cast<double>(kept) / static_cast<double>(size.runs.size());
    model->appendRow({Number(size.partitionSize, QStringLiteral("%1 %").arg(size.partitionSize)),
                      Count(size.runs.size()), accuracy(size.averageAccuracy), Number(spread.sd, QString::number(spread.sd, 'f', 3)),
                      accuracy(spread.min), accuracy(spread.max), Number(meanKept, QString::number(meanKept, 'f', 1))});
  }
  return model;
}

}  // namespace velk
