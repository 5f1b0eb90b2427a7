// The instance table as a Qt item model: one row per instance, a state
// column, then the inputs (in the file's own units when the table has a
// schema) and the outputs, or the class by its label. Cells are formatted
// only when a view asks for them, so a table of a million rows costs nothing
// until shown. Any column sorts, through a permutation of the rows.
#pragma once

#include <QAbstractTableModel>

#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "shell/plot/table_names.h"
#include "store/instance_table.h"

namespace velk {

class InstanceTableModel final : public QAbstractTableModel {
  Q_OBJECT

 public:
  explicit InstanceTableModel(const InstanceTable& table, QObject* parent = nullptr);

  /// Shows the table as it is now (after a command changed it). With
  /// `trained`, active rows read "kept" instead of "active". A sort stays.
  void Refresh(bool trained);
  /// Shows no rows until the next Refresh: the table may change meanwhile.
  void Detach();
  /// Keeps showing rows `first`..`last` (in the view's order) as they are
  /// now, without reading the table again until the next Refresh: the table
  /// may change meanwhile, and the view cannot scroll while it does.
  void Freeze(int first, int last);
  bool frozen() const { return frozen_; }
  /// Column titles; missing or empty names fall back to x1.., y1...
  void SetNames(std::vector<std::string> inputs, std::vector<std::string> outputs);
  /// Inputs shown in these units from the next Refresh (empty: as held).
  void SetUnits(InputUnits units) { units_ = std::move(units); }
  /// With a namer, the outputs show as one column `title`: the row's class.
  void SetClassNamer(ClassNamer namer, std::string title);

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
  void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

  /// The table row shown as view row `row`.
  std::uint32_t TableRow(int row) const;
  /// How many cells data() has formatted; a view shows only what is visible.
  std::size_t formattedCells() const { return formatted_; }

 private:
  QString Cell(std::uint32_t row, std::uint32_t column) const;
  std::uint32_t outputColumns() const { return namer_ ? 1 : outputs_; }
  void Order();

  const InstanceTable& table_;
  bool attached_ = true;
  bool trained_ = false;
  std::uint32_t rows_ = 0, inputs_ = 0, outputs_ = 0;
  std::vector<std::string> inputNames_, outputNames_;
  InputUnits units_;
  ClassNamer namer_;
  std::string classTitle_;
  int sortColumn_ = -1;
  Qt::SortOrder sortOrder_ = Qt::AscendingOrder;
  std::vector<std::uint32_t> order_;  ///< view row -> table row; empty: the same
  bool frozen_ = false;
  std::unordered_map<int, std::vector<QString>> frozenRows_;  ///< view row -> its cells
  std::vector<bool> frozenActive_;
  mutable std::size_t formatted_ = 0;
};

}  // namespace velk
