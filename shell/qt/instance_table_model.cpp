// Answering the views from the instance table, cell by cell.
#include "shell/qt/instance_table_model.h"

#include <QBrush>
#include <QColor>

namespace velk {

// Serves the instance table to Qt's views by reference, so the table must outlive the model.
// Refresh copies only the dimensions, inside a model reset, and Detach sets them to zero so that
// the views ask for nothing while the table changes. data() reads the live values, after checking
// that the copied dimensions still hold.
InstanceTableModel::InstanceTableModel(const InstanceTable& table, QObject* parent)
    : QAbstractTableModel(parent), table_(table) {
  Refresh(false);
}

void InstanceTableModel::Refresh(bool trained) {
  beginResetModel();
  attached_ = true;
  trained_ = trained;
  rows_ = table_.NumInstances;
  inputs_ = table_.NumInputs;
  outputs_ = table_.NumOutputs;
  endResetModel();
}

void InstanceTableModel::Detach() {
  beginResetModel();
  // Zero dimensions alone would still leave the state column; this flag makes columnCount() return
  // 0.
  attached_ = false;
  rows_ = inputs_ = outputs_ = 0;
  endResetModel();
}

void InstanceTableModel::SetNames(std::vector<std::string> inputs, std::vector<std::string> outputs) {
  inputNames_ = std::move(inputs);
  outputNames_ = std::move(outputs);
  // Without columns the last section would be -1, which is no valid range to announce.
  if (columnCount() > 0) emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
}

int InstanceTableModel::rowCount(const QModelIndex& parent) const {
  // A valid parent is a cell, and the cells of a flat table have no children.
  return parent.isValid() ? 0 : static_cast<int>(rows_);
}

int InstanceTableModel::columnCount(const QModelIndex& parent) const {
  if (parent.isValid() || !attached_) return 0;
  return 1 + static_cast<int>(inputs_ + outputs_);
}

QVariant InstanceTableModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || !attached_ || static_cast<std::uint32_t>(index.row()) >= rows_) return {};
  // A command may have changed the table since the last Refresh (a box it
  // shows lets the view repaint): cells it no longer has show nothing.
  if (static_cast<std::uint32_t>(index.row()) >= table_.NumInstances || inputs_ != table_.NumInputs ||
      outputs_ != table_.NumOutputs) {
    return {};
  }
  const auto row = static_cast<std::size_t>(index.row());
  const auto column = static_cast<std::uint32_t>(index.column());
  const bool active = row < table_.activeFlags.size() && table_.active(row) != 0;
  if (role == Qt::ForegroundRole) return active ? QVariant() : QVariant(QBrush(QColor(140, 140, 140)));
  if (role == Qt::TextAlignmentRole && column > 0) return QVariant(Qt::AlignRight | Qt::AlignVCenter);
  if (role != Qt::DisplayRole) return {};
  // Colour and alignment requests have returned by now, so only display texts are counted.
  ++formatted_;
  if (column == 0) return active ? (trained_ ? QStringLiteral("kept") : QStringLiteral("active")) : QStringLiteral("removed");
  if (column <= inputs_) return QString::number(table_.inputs(row)[column - 1], 'g', 7);
  // With 2 inputs and 1 output, columns 1 and 2 read inputs 0 and 1, and column 3 reads output 3 -
  // 1 - 2 = 0.
  return QString::number(table_.outputs(row)[column - 1 - inputs_], 'g', 7);
}

QVariant InstanceTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role != Qt::DisplayRole) return QAbstractTableModel::headerData(section, orientation, role);
  if (orientation == Qt::Vertical) return section + 1;
  const auto column = static_cast<std::uint32_t>(section);
  auto named = [](const std::vector<std::string>& names, std::uint32_t k, QChar letter) {
    if (k < names.size() && !names[k].empty()) return QString::fromStdString(names[k]);
    // Fallback titles count from 1, so k = 0 gives "x1" or "y1".
    return QStringLiteral("%1%2").arg(letter).arg(k + 1);
  };
  if (column == 0) return QStringLiteral("State");
  if (column <= inputs_) return named(inputNames_, column - 1, QLatin1Char('x'));
  return named(outputNames_, column - 1 - inputs_, QLatin1Char('y'));
}

}  // namespace velk
