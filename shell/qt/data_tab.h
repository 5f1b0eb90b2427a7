// The "Data" tab: the loaded table in a view over its model, beside the
// per-feature statistics and the class counts.
#pragma once

#include <QWidget>

#include <functional>
#include <string>
#include <vector>

#include "shell/qt/instance_table_model.h"

class QLabel;
class QTableView;
class QTableWidget;

namespace velk {

class DataTab final : public QWidget {
  Q_OBJECT

 public:
  DataTab(const InstanceTable& table, QWidget* parent = nullptr);

  /// Shows the table and its statistics as they are now.
  void Refresh(bool trained);
  /// Shows nothing of the table while a command may change it.
  void Detach();
  void SetNames(std::vector<std::string> inputs, std::vector<std::string> outputs);
  /// Names the classes in the class counts (null: by their outputs).
  void SetClassNamer(std::function<std::string(const double* outputs)> namer) { classNamer_ = std::move(namer); }

  InstanceTableModel& model() { return *model_; }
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
  std::vector<std::string> inputNames_, outputNames_;
  std::function<std::string(const double* outputs)> classNamer_;
};

}  // namespace velk
