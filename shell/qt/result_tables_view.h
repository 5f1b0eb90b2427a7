// The tables of the result entry selected in the Results tab: a summary
// line, then in pages the confusion matrix, the per-class figures and, for a
// cross-validation, its folds; for a random test its runs and partition
// sizes. Hidden while the entry has no figures.
#pragma once

#include <QWidget>

#include <memory>

#include "shell/qt/result_tables.h"

class QLabel;
class QStandardItemModel;
class QTabWidget;
class QTableView;

namespace velk {

class ResultTablesView final : public QWidget {
  Q_OBJECT

 public:
  explicit ResultTablesView(QWidget* parent = nullptr);
  ~ResultTablesView() override;

  /// Shows `figures` in the tables; null: nothing (the view hides).
  void Show(const ShownFigures* figures);

  QTableView& matrixTable() { return *matrix_; }
  QTableView& classTable() { return *classes_; }
  QTableView& foldTable() { return *folds_; }
  QTableView& runTable() { return *runs_; }
  QTableView& sizeTable() { return *sizes_; }
  QTabWidget& pages() { return *pages_; }
  QString summary() const;

 private:
  QLabel* summary_;
  QTabWidget* pages_;
  QTableView* matrix_;
  QTableView* classes_;
  QTableView* folds_;
  QTableView* runs_;
  QTableView* sizes_;
  std::unique_ptr<QStandardItemModel> matrixModel_, classModel_, foldModel_, runModel_, sizeModel_;
};

}  // namespace velk
