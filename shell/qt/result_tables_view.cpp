// Laying out the result tables.
#include "shell/qt/result_tables_view.h"

#include <QHeaderView>
#include <QLabel>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

namespace velk {
namespace {

// Builds the result tables once, as pages of a tab widget under a summary line, and refills them
// from one set of figures at a time. The constructor makes every table and starts hidden; each
// call of Show builds five new models, hands them to the tables, then picks the visible pages and
// the wording of the summary by the kind of result. The tables only point at their models, which
// the view's unique_ptr members own, so a model has to outlive its use by a table.
QTableView* MakeTable(QWidget* parent, const QString& name, bool sortable) {
  auto* table = new QTableView(parent);
  table->setObjectName(name);
  table->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table->setSelectionMode(QAbstractItemView::ContiguousSelection);
  table->setAlternatingRowColors(false);
  table->setSortingEnabled(sortable);
  table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
  table->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
  return table;
}

}  // namespace

ResultTablesView::ResultTablesView(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("resultTables"));
  summary_ = new QLabel(this);
  summary_->setObjectName(QStringLiteral("resultSummary"));
  summary_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  summary_->setWordWrap(true);
  pages_ = new QTabWidget(this);
  pages_->setObjectName(QStringLiteral("resultTablePages"));
  pages_->setDocumentMode(true);
  matrix_ = MakeTable(this, QStringLiteral("matrixTable"), false);
  matrix_->setToolTip(QStringLiteral("Rows: the actual class; columns: the class predicted"));
  classes_ = MakeTable(this, QStringLiteral("classTable"), true);
  folds_ = MakeTable(this, QStringLiteral("foldTable"), true);
  // Only the matrix keeps its row header, since its rows stand for the actual classes.
  folds_->verticalHeader()->hide();
  classes_->verticalHeader()->hide();
  pages_->addTab(matrix_, QStringLiteral("Confusion Matrix"));
  pages_->addTab(classes_, QStringLiteral("Per Class"));
  pages_->addTab(folds_, QStringLiteral("Folds"));
  runs_ = MakeTable(this, QStringLiteral("runTable"), true);
  sizes_ = MakeTable(this, QStringLiteral("sizeTable"), true);
  for (QTableView* table : {runs_, sizes_}) table->verticalHeader()->hide();
  pages_->addTab(runs_, QStringLiteral("Runs"));
  pages_->addTab(sizes_, QStringLiteral("Partition Sizes"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(summary_);
  layout->addWidget(pages_, 1);
  hide();
}

// Defined here because the header only declares QStandardItemModel, and the unique_ptr members
// need the full type to delete it.
ResultTablesView::~ResultTablesView() = default;

QString ResultTablesView::summary() const { return summary_->text(); }

// The old models move into locals that live until the call returns, so they are deleted only after
// the tables have been given new models or none.
void ResultTablesView::Show(const ShownFigures* figures) {
  // The views let go of the old models before they are replaced.
  std::unique_ptr<QStandardItemModel> oldMatrix = std::move(matrixModel_), oldClasses = std::move(classModel_),
                                      oldFolds = std::move(foldModel_), oldRuns = std::move(runModel_),
                                      oldSizes = std::move(sizeModel_);
  if (!figures) {
    for (QTableView* table : {matrix_, classes_, folds_, runs_, sizes_}) table->setModel(nullptr);
    hide();
    return;
  }
  matrixModel_ = MatrixModel(*figures);
  classModel_ = ClassFiguresModel(*figures);
  foldModel_ = FoldsModel(*figures);
  runModel_ = RunsModel(*figures);
  sizeModel_ = SizesModel(*figures);
  // Without this role the models would sort by what a cell displays, and as text "10" comes before
  // "9". The matrix is left out because its table does not sort.
  for (QStandardItemModel* model : {classModel_.get(), foldModel_.get(), runModel_.get(), sizeModel_.get()}) {
    model->setSortRole(kSortRole);
  }
  matrix_->setModel(matrixModel_.get());
  classes_->setModel(classModel_.get());
  folds_->setModel(foldModel_.get());
  runs_->setModel(runModel_.get());
  sizes_->setModel(sizeModel_.get());
  // Column -1 clears a sort the user chose for the previous result, so the new rows appear in the
  // order their model was built, such as folds in fold order.
  for (QTableView* table : {classes_, folds_, runs_, sizes_}) table->sortByColumn(-1, Qt::AscendingOrder);
  const bool crossValidation = figures->kind == ShownFigures::Kind::CrossValidation;
  const bool randomTest = figures->kind == ShownFigures::Kind::RandomTest;
  pages_->setTabVisible(pages_->indexOf(matrix_), !randomTest);
  pages_->setTabVisible(pages_->indexOf(classes_), !randomTest);
  pages_->setTabVisible(pages_->indexOf(folds_), crossValidation && !figures->folds.empty());
  pages_->setTabVisible(pages_->indexOf(runs_), randomTest);
  pages_->setTabVisible(pages_->indexOf(sizes_), randomTest);
  // Needs at least one partition size, because the text reads sizes.back(); ShownFiguresOf gives
  // nothing for a random test that ran none. With three sizes of ten runs each the text starts "30
  // runs at 3 partition sizes".
  if (randomTest) {
    std::size_t runs = 0;
    for (const PartitionSizeFigures& size : figures->sizes) runs += size.runs.size();
    const auto counted = [](std::size_t n, const char* one, const char* many) {
      return QStringLiteral("%1 %2").arg(n).arg(QLatin1String(n == 1 ? one : many));
    };
    summary_->setText(QStringLiteral("%1 at %2, %3 examples tested, %4 errors; "
                                     "average accuracy %5 % at the last size (%6 %).")
                          .arg(counted(runs, "run", "runs"))
                          .arg(counted(figures->sizes.size(), "partition size", "partition sizes"))
                          .arg(figures->tested)
                          .arg(figures->errors)
                          .arg(QString::number(figures->accuracy, 'f', 3))
                          .arg(figures->sizes.back().partitionSize));
    // A page that is still visible stays in front when another entry is selected; Runs is opened
    // only when the current page is hidden for this kind.
    if (!pages_->isTabVisible(pages_->currentIndex())) pages_->setCurrentWidget(runs_);
    show();
    return;
  }
  if (!pages_->isTabVisible(pages_->currentIndex())) pages_->setCurrentWidget(matrix_);
  // The counts are unsigned, so min keeps the subtraction from wrapping: errors above tested give
  // 0 right. With 150 tested, 10 errors and an accuracy of 93.333 the text is "140 of 150 examples
  // right (93.33 %), 10 errors".
  QString text = QStringLiteral("%1 of %2 examples right (%3 %), %4 errors")
                     .arg(figures->tested - std::min(figures->errors, figures->tested))
                     .arg(figures->tested)
                     .arg(QString::number(figures->accuracy, 'f', 2))
                     .arg(figures->errors);
  if (crossValidation && !figures->folding.empty()) text += QStringLiteral("; ") + QString::fromStdString(figures->folding);
  summary_->setText(text + QLatin1Char('.'));
  show();
}

}  // namespace velk
