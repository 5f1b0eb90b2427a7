// The "Data" tab: the loaded table in a view over its model, beside the
// per-feature statistics and the class counts.
#pragma once

#include <QWidget>

#include <functional>
#include <string>
#include <vector>

#include "shell/qt/instance_table_model.h"
#include "store/column_profile.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QListWidget;
class QPushButton;
class QTableView;
class QTableWidget;

namespace velk {

class DataTab final : public QWidget {
  Q_OBJECT

 public:
  DataTab(const InstanceTable& table, QWidget* parent = nullptr);

  /// Shows the table and its statistics as they are now.
  void Refresh(bool trained);
  /// Keeps the rows in sight while a command may change the table (the
  /// view does not read it again until Refresh).
  void Detach();
  void SetNames(std::vector<std::string> inputs, std::vector<std::string> outputs);
  /// Names the classes in the class counts (null: by their outputs).
  void SetClassNamer(std::function<std::string(const double* outputs)> namer) { classNamer_ = std::move(namer); }
  /// Shows the classes by their label in one column `title`, coloured by `index`,
  /// and the inputs in `units`; from the next Refresh.
  void SetSchemaView(ClassNamer namer, ClassIndexer index, std::string title, InputUnits units);

  /// The columns of the named file last read, to choose the class and the
  /// columns to ignore from (none: the chooser is hidden).
  void ShowColumns(const std::vector<ColumnProfile>& columns, const std::string& className,
                   const std::vector<std::string>& ignore);

  InstanceTableModel& model() { return *model_; }
  QComboBox& classChoice() { return *classChoice_; }
  QListWidget& ignoreChoice() { return *ignoreChoice_; }
  QPushButton& applyColumns() { return *applyColumns_; }

 signals:
  /// "Apply": read the file again with this class (empty: the last column)
  /// and without these columns.
  void columnsChosen(const QString& className, const QStringList& ignore);

 public:
  QTableView& tableView() { return *view_; }
  QTableWidget& statistics() { return *statistics_; }
  QTableWidget& classCounts() { return *classes_; }

 private:
  const InstanceTable& table_;
  InstanceTableModel* model_;
  QTableView* view_;
  QLabel* summary_;
  QTableWidget* statistics_;
  QTableWidget* classes_;
  QGroupBox* columns_;
  QComboBox* classChoice_;
  QListWidget* ignoreChoice_;
  QPushButton* applyColumns_;
  std::vector<std::string> inputNames_, outputNames_;
  std::function<std::string(const double* outputs)> classNamer_;
  ClassIndexer classIndex_;
  InputUnits units_;
};

}  // namespace velk
