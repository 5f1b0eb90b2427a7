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
  folds_->verticalHeader()->hide();
  classes_->verticalHeader()->hide();
  pages_->addTab(matrix_, QStringLiteral("Confusion Matrix"));
  pages_->addTab(classes_, QStringLiteral("Per Class"));
  pages_->addTab(folds_, QStringLiteral("Folds"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(summary_);
  layout->addWidget(pages_, 1);
  hide();
}

ResultTablesView::~ResultTablesView() = default;

QString ResultTablesView::summary() const { return summary_->text(); }

void ResultTablesView::Show(const ShownFigures* figures) {
  // The views let go of the old models before they are replaced.
  std::unique_ptr<QStandardItemModel> oldMatrix = std::move(matrixModel_), oldClasses = std::move(classModel_),
                                      oldFolds = std::move(foldModel_);
  if (!figures) {
    matrix_->setModel(nullptr);
    classes_->setModel(nullptr);
    folds_->setModel(nullptr);
    hide();
    return;
  }
  matrixModel_ = MatrixModel(*figures);
  classModel_ = ClassFiguresModel(*figures);
  foldModel_ = FoldsModel(*figures);
  for (QStandardItemModel* model : {classModel_.get(), foldModel_.get()}) model->setSortRole(kSortRole);
  matrix_->setModel(matrixModel_.get());
  classes_->setModel(classModel_.get());
  folds_->setModel(foldModel_.get());
  classes_->sortByColumn(-1, Qt::AscendingOrder);
  folds_->sortByColumn(-1, Qt::AscendingOrder);
  const bool crossValidation = figures->kind == ShownFigures::Kind::CrossValidation;
  pages_->setTabVisible(pages_->indexOf(folds_), crossValidation && !figures->folds.empty());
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
