// The instance table as a Qt item model: one row per instance, a state
// column, then the inputs and the outputs. Cells are formatted only when a
// view asks for them, so a table of a million rows costs nothing until shown.
#pragma once

#include <QAbstractTableModel>

#include <string>
#include <vector>

#include "store/instance_table.h"

namespace velk {

class InstanceTableModel final : public QAbstractTableModel {
  Q_OBJECT

 public:
  explicit InstanceTableModel(const InstanceTable& table, QObject* parent = nullptr);

  /// Shows the table as it is now (after a command changed it). With
  /// `trained`, active rows read "kept" instead of "active".
  void Refresh(bool trained);
  /// Shows no rows until the next Refresh: the table may change meanwhile.
  void Detach();
  /// Column titles; missing or empty names fall back to x1.., y1...
  void SetNames(std::vector<std::string> inputs, std::vector<std::string> outputs);

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

  /// How many cells data() has formatted; a view shows only what is visible.
  std::size_t formattedCells() const { return formatted_; }

 private:
  const InstanceTable& table_;
  bool attached_ = true;
  bool trained_ = false;
  std::uint32_t rows_ = 0, inputs_ = 0, outputs_ = 0;
  std::vector<std::string> inputNames_, outputNames_;
  mutable std::size_t formatted_ = 0;
};

}  // namespace velk
