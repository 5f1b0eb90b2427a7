// Answering the views from the instance table, cell by cell.
#include "shell/qt/instance_table_model.h"

#include <QBrush>
#include <QColor>

#include <algorithm>
#include <numeric>

namespace velk {

// Serves an instance table to Qt views in one of three states: live, frozen or detached. Refresh
// copies the table's dimensions and rebuilds the sort permutation order_, after which data() reads
// cells through TableRow and Cell as views ask. The model holds only a reference, so the table
// must outlive it, and a command that changes the table should be preceded by Freeze or Detach and
// followed by Refresh. Frozen cells come from stored text, while a detached model has no rows or
// columns.
InstanceTableModel::InstanceTableModel(const InstanceTable& table, QObject* parent)
    : QAbstractTableModel(parent), table_(table) {
  Refresh(false);
}

void InstanceTableModel::Refresh(bool trained) {
  beginResetModel();
  attached_ = true;
  frozen_ = false;
  frozenRows_.clear();
  trained_ = trained;
  rows_ = table_.NumInstances;
  inputs_ = table_.NumInputs;
  outputs_ = table_.NumOutputs;
  // Units made for another number of inputs are dropped, since Cell looks them up by input index.
  // New units must therefore match the table as it is when Refresh runs.
  if (units_.offset.size() != inputs_) units_ = {};
  Order();
  endResetModel();
}

// The sort column and direction are left alone, so the next Refresh can sort the new rows the same
// way.
void InstanceTableModel::Detach() {
  beginResetModel();
  attached_ = false;
  frozen_ = false;
  frozenRows_.clear();
  rows_ = inputs_ = outputs_ = 0;
  order_.clear();
  endResetModel();
}

void InstanceTableModel::Freeze(int first, int last) {
  if (!attached_ || frozen_) return;
  frozenRows_.clear();
  // The range is clipped to the rows there are: with 100 rows, -2 to 120 becomes 0 to 99.
  first = std::max(first, 0);
  last = std::min(last, static_cast<int>(rows_) - 1);
  const auto columns = static_cast<std::uint32_t>(columnCount());
  for (int row = first; row <= last; ++row) {
    // Keyed by view row, so the stored cells are right only while the order stands; sort() refuses
    // to run when frozen for this reason.
    std::vector<QString>& cells = frozenRows_[row];
    for (std::uint32_t c = 0; c < columns; ++c) cells.push_back(Cell(TableRow(row), c));
  }
  frozen_ = true;
  // Makes the views ask again, now getting the stored text; rows outside the range turn blank.
  emit dataChanged(index(0, 0), index(std::max(0, rowCount() - 1), std::max(0, columnCount() - 1)));
}

void InstanceTableModel::SetNames(std::vector<std::string> inputs, std::vector<std::string> outputs) {
  inputNames_ = std::move(inputs);
  outputNames_ = std::move(outputs);
  // Without columns the last section would be -1, which is no valid range.
  if (columnCount() > 0) emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
}

// A reset is needed because the number of columns changes. With 4 inputs and 3 outputs there are 8
// columns, but only 6 with a namer, so a sort by column 7 is given up.
void InstanceTableModel::SetClassNamer(ClassNamer namer, std::string title) {
  beginResetModel();
  namer_ = std::move(namer);
  classTitle_ = std::move(title);
  if (sortColumn_ >= columnCount()) sortColumn_ = -1;
  endResetModel();
}

int InstanceTableModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(rows_);
}

int InstanceTableModel::columnCount(const QModelIndex& parent) const {
  if (parent.isValid() || !attached_) return 0;
  return 1 + static_cast<int>(inputs_ + outputColumns());
}

// An empty order_ means the table's own order. With order_ {2, 0, 1}, view row 0 shows table row
// 2.
std::uint32_t InstanceTableModel::TableRow(int row) const {
  const auto r = static_cast<std::size_t>(row);
  return r < order_.size() ? order_[r] : static_cast<std::uint32_t>(row);
}

// Column 0 is the state, 1 to inputs_ are the inputs and the rest the outputs: with 4 inputs,
// column 6 reads output 1, counted from 0. A row without an active flag reads as removed.
QString InstanceTableModel::Cell(std::uint32_t row, std::uint32_t column) const {
  ++formatted_;
  const bool active = row < table_.activeFlags.size() && table_.active(row) != 0;
  if (column == 0) return active ? (trained_ ? QStringLiteral("kept") : QStringLiteral("active")) : QStringLiteral("removed");
  // Single precision holds every value; six digits show it without the
  // noise that undoing the scaling leaves in the seventh.
  if (column <= inputs_) {
    const double v = table_.inputs(row)[column - 1];
    return units_.empty() ? QString::number(v, 'g', 7) : QString::number(units_.Shown(column - 1, v), 'g', 6);
  }
  if (namer_) return QString::fromStdString(namer_(table_.outputs(row)));
  return QString::number(table_.outputs(row)[column - 1 - inputs_], 'g', 7);
}

QVariant InstanceTableModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || !attached_ || static_cast<std::uint32_t>(index.row()) >= rows_) return {};
  const auto column = static_cast<std::uint32_t>(index.column());
  // This branch must not touch table_, which a running command may be changing.
  if (frozen_) {
    const auto it = frozenRows_.find(index.row());
    if (it == frozenRows_.end() || column >= it->second.size()) return {};
    if (role == Qt::TextAlignmentRole && column > 0) return QVariant(Qt::AlignRight | Qt::AlignVCenter);
    // The state is recovered from the stored text of column 0, so this word must stay the same as
    // the one Cell writes.
    if (role == Qt::ForegroundRole && it->second[0] == QLatin1String("removed")) return QBrush(QColor(140, 140, 140));
    return role == Qt::DisplayRole ? QVariant(it->second[column]) : QVariant();
  }
  // A command may have changed the table since the last Refresh (a box it
  // shows lets the view repaint): cells it no longer has show nothing.
  const std::uint32_t row = TableRow(index.row());
  if (row >= table_.NumInstances || inputs_ != table_.NumInputs || outputs_ != table_.NumOutputs) return {};
  const bool active = row < table_.activeFlags.size() && table_.active(row) != 0;
  if (role == Qt::ForegroundRole) return active ? QVariant() : QVariant(QBrush(QColor(140, 140, 140)));
  if (role == Qt::TextAlignmentRole && column > 0) {
    if (namer_ && column > inputs_) return QVariant(Qt::AlignLeft | Qt::AlignVCenter);
    return QVariant(Qt::AlignRight | Qt::AlignVCenter);
  }
  if (role != Qt::DisplayRole) return {};
  return Cell(row, column);
}

QVariant InstanceTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role != Qt::DisplayRole) return QAbstractTableModel::headerData(section, orientation, role);
  // Rows keep the numbers of the file's order when sorted.
  if (orientation == Qt::Vertical) return static_cast<qlonglong>(TableRow(section)) + 1;
  const auto column = static_cast<std::uint32_t>(section);
  // Titles count from 1: an input at index 2 without a name becomes "x3".
  auto named = [](const std::vector<std::string>& names, std::uint32_t k, QChar letter) {
    if (k < names.size() && !names[k].empty()) return QString::fromStdString(names[k]);
    return QStringLiteral("%1%2").arg(letter).arg(k + 1);
  };
  if (column == 0) return QStringLiteral("State");
  if (column <= inputs_) return named(inputNames_, column - 1, QLatin1Char('x'));
  if (namer_) return classTitle_.empty() ? QStringLiteral("class") : QString::fromStdString(classTitle_);
  return named(outputNames_, column - 1 - inputs_, QLatin1Char('y'));
}

void InstanceTableModel::sort(int column, Qt::SortOrder order) {
  if (frozen_ || !attached_) return;
  emit layoutAboutToBeChanged();
  // Remembered so that Refresh can repeat the sort on new rows.
  sortColumn_ = column;
  sortOrder_ = order;
  Order();
  emit layoutChanged();
}

void InstanceTableModel::Order() {
  order_.clear();
  if (sortColumn_ < 0 || sortColumn_ >= columnCount() || rows_ == 0) return;
  order_.resize(rows_);
  std::iota(order_.begin(), order_.end(), 0u);
  const auto column = static_cast<std::uint32_t>(sortColumn_);
  // One key per row.
  std::vector<double> key(rows_);
  std::vector<std::string> labels;
  for (std::uint32_t k = 0; k < rows_; ++k) {
    if (column == 0) {
      // Active rows get the smaller key and so come first in ascending order.
      key[k] = k < table_.activeFlags.size() && table_.active(k) ? 0 : 1;
    } else if (column <= inputs_) {
      key[k] = table_.inputs(k)[column - 1];
    } else if (namer_) {
      labels.push_back(namer_(table_.outputs(k)));
    } else {
      key[k] = table_.outputs(k)[column - 1 - inputs_];
    }
  }
  // Scaling keeps the order of a column (its factor is positive).
  const bool byLabel = !labels.empty();
  // Ties keep the file's order in either direction.
  const bool descending = sortOrder_ == Qt::DescendingOrder;
  std::stable_sort(order_.begin(), order_.end(), [&](std::uint32_t a, std::uint32_t b) {
    // Swapping the arguments reverses the order but leaves equal keys equal, which reversing the
    // finished list would not: keys 5, 7, 5 give rows 1, 0, 2, not 1, 2, 0.
    if (descending) std::swap(a, b);
    return byLabel ? labels[a] < labels[b] : key[a] < key[b];
  });
}

}  // namespace velk
