// Laying out the data tab and filling its statistics.
#include "shell/qt/data_tab.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QListWidget>
#include <QPushButton>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QSplitter>
#include <QTableView>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "shell/qt/feature_statistics.h"
#include "shell/plot/class_colours.h"
#include "store/instance_table.h"

namespace velk {
namespace {

// Lays out the loaded table beside a column chooser, the feature statistics and the class counts.
// The constructor creates the widgets first and ends with Refresh(false), which writes into them.
// SetNames and SetSchemaView store the names, class functions and units and pass what the model
// needs on to it; the statistics and counts follow at the next Refresh. Detach freezes the rows in
// sight before a command changes the table, and Refresh then reads the table anew. ShowColumns
// fills the chooser, whose button only emits columnsChosen and leaves the reading to the receiver.
QTableWidget* MakeSmallTable(QWidget* parent, const QStringList& titles) {
  auto* table = new QTableWidget(0, static_cast<int>(titles.size()), parent);
  table->setHorizontalHeaderLabels(titles);
  table->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table->verticalHeader()->setVisible(false);
  table->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
  return table;
}

// The item has no owner until setItem hands it to a table. Numbers are set to the right so that
// they can be compared down a column; names pass false.
QTableWidgetItem* Cell(const QString& text, bool number = true) {
  auto* item = new QTableWidgetItem(text);
  if (number) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
  return item;
}

/// A small picture of a feature's histogram, the tallest bar full height.
QPixmap HistogramPicture(const std::vector<std::uint32_t>& bars, int height) {
  // Each bar takes 5 pixels, 4 filled and 1 as a gap. The extra pixel in the width keeps the
  // picture from having no width when there are no bars.
  const int barWidth = 5;
  QPixmap picture(static_cast<int>(bars.size()) * barWidth + 1, height);
  picture.fill(Qt::transparent);
  // max_element returns the end iterator for an empty list, which must not be dereferenced.
  if (bars.empty()) return picture;
  const std::uint32_t most = *std::max_element(bars.begin(), bars.end());
  QPainter painter(&picture);
  for (std::size_t b = 0; b < bars.size(); ++b) {
    // Two pixels of the height stay free, one for the base line and one above the tallest bar. At
    // height 24 with a tallest count of 40, a count of 10 gives 10 / 40 * 22 = 5.5, drawn as 6.
    // The test for 0 avoids dividing by it when all the counts are 0.
    const int h = most == 0 ? 0 : static_cast<int>(std::lround(double(bars[b]) / most * (height - 2)));
    if (bars[b] > 0 && h == 0) continue;
    painter.fillRect(static_cast<int>(b) * barWidth, height - 1 - h, barWidth - 1, h, QColor(70, 110, 170));
  }
  painter.setPen(QColor(150, 150, 150));
  painter.drawLine(0, height - 1, picture.width(), height - 1);
  return picture;
}

QPixmap Swatch(const QColor& colour, int size) {
  QPixmap picture(size, size);
  picture.fill(colour);
  return picture;
}

}  // namespace

// The table is held by reference, not copied, so it must outlive the tab. The widgets are children
// of the tab and are deleted with it.
DataTab::DataTab(const InstanceTable& table, QWidget* parent) : QWidget(parent), table_(table) {
  setObjectName(QStringLiteral("dataTab"));
  model_ = new InstanceTableModel(table, this);
  view_ = new QTableView(this);
  view_->setObjectName(QStringLiteral("instanceTable"));
  view_->setModel(model_);
  // Fixed row heights: the view never measures rows it does not show.
  view_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  // Detach also uses this height, to estimate how many rows fit in the view.
  view_->verticalHeader()->setDefaultSectionSize(view_->fontMetrics().height() + 6);
  view_->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
  view_->setSelectionBehavior(QAbstractItemView::SelectRows);
  view_->setAlternatingRowColors(true);
  // Enabling sorting makes the view sort at once by the column the header's indicator names, so
  // the indicator has to be dealt with as well.
  view_->setSortingEnabled(true);
  // Nothing sorted until a header is clicked: the file's order.
  view_->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);

  summary_ = new QLabel(this);
  summary_->setObjectName(QStringLiteral("dataSummary"));
  statistics_ = MakeSmallTable(this, {QStringLiteral("Feature"), QStringLiteral("Minimum"), QStringLiteral("Maximum"),
                                      QStringLiteral("Mean"), QStringLiteral("SD"), QStringLiteral("Missing"),
                                      QStringLiteral("Histogram")});
  // This call sets the mode of all the columns, so the exception for the name column has to come
  // after it.
  statistics_->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
  statistics_->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
  statistics_->setObjectName(QStringLiteral("featureStatistics"));
  classes_ = MakeSmallTable(this, {QStringLiteral("Class (outputs)"), QStringLiteral("Rows"), QStringLiteral("Kept")});
  classes_->setObjectName(QStringLiteral("classCounts"));

  // The file's columns: which is the class, which are left out.
  columns_ = new QGroupBox(QStringLiteral("Columns of the file"), this);
  columns_->setObjectName(QStringLiteral("columnChooser"));
  classChoice_ = new QComboBox(columns_);
  classChoice_->setObjectName(QStringLiteral("classChoice"));
  ignoreChoice_ = new QListWidget(columns_);
  ignoreChoice_->setObjectName(QStringLiteral("ignoreChoice"));
  ignoreChoice_->setToolTip(QStringLiteral("Checked columns become no input"));
  applyColumns_ = new QPushButton(QStringLiteral("&Apply and Read Again"), columns_);
  applyColumns_->setObjectName(QStringLiteral("applyColumns"));
  auto* columnsLayout = new QFormLayout(columns_);
  columnsLayout->addRow(QStringLiteral("C&lass:"), classChoice_);
  columnsLayout->addRow(QStringLiteral("&Ignore:"), ignoreChoice_);
  columnsLayout->addRow(applyColumns_);
  // Stays hidden until ShowColumns is given at least one column.
  columns_->hide();
  // The choices are read only at the click, so changing them beforehand has no effect outside the
  // chooser. Both the class and the ignored columns are sent by name, taken from the items' data.
  connect(applyColumns_, &QPushButton::clicked, this, [this] {
    QStringList ignore;
    for (int k = 0; k < ignoreChoice_->count(); ++k) {
      QListWidgetItem* item = ignoreChoice_->item(k);
      if (item->checkState() == Qt::Checked) ignore << item->data(Qt::UserRole).toString();
    }
    emit columnsChosen(classChoice_->currentData().toString(), ignore);
  });

  auto* side = new QWidget(this);
  auto* sideLayout = new QVBoxLayout(side);
  sideLayout->setContentsMargins(0, 0, 0, 0);
  sideLayout->addWidget(summary_);
  // The last arguments share out spare height as 2 : 3 : 1. While the chooser is hidden its part
  // goes to the two tables.
  sideLayout->addWidget(columns_, 2);
  sideLayout->addWidget(statistics_, 3);
  sideLayout->addWidget(classes_, 1);

  auto* splitter = new QSplitter(this);
  splitter->addWidget(view_);
  splitter->addWidget(side);
  splitter->setStretchFactor(0, 3);
  splitter->setStretchFactor(1, 2);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(splitter);
  // No names, units or class functions are set yet, so this first fill uses the x1 and y1 names
  // and shows the outputs as numbers.
  Refresh(false);
}

// The tab keeps its own copies for the statistics and gives the originals to the model. The copies
// must come first, since the lists are empty or unspecified once moved from.
void DataTab::SetNames(std::vector<std::string> inputs, std::vector<std::string> outputs) {
  inputNames_ = inputs;
  outputNames_ = outputs;
  model_->SetNames(std::move(inputs), std::move(outputs));
}

// The namer and units are needed by both the tab and the model, so they are copied before being
// moved on; the index is used by the tab alone. A null namer makes Refresh list the outputs as
// numeric features again.
void DataTab::SetSchemaView(ClassNamer namer, ClassIndexer index, std::string title, InputUnits units) {
  classNamer_ = namer;
  classIndex_ = std::move(index);
  units_ = units;
  model_->SetUnits(std::move(units));
  model_->SetClassNamer(std::move(namer), std::move(title));
}

void DataTab::ShowColumns(const std::vector<ColumnProfile>& columns, const std::string& className,
                          const std::vector<std::string>& ignore) {
  columns_->setVisible(!columns.empty());
  classChoice_->clear();
  ignoreChoice_->clear();
  // Both lists are cleared before this return, so columns of an earlier file do not linger in the
  // hidden chooser.
  if (columns.empty()) return;
  // Also the result when className is empty or matches no column: with five columns, index 4. If
  // several columns carry the name, the last of them is chosen.
  int chosen = static_cast<int>(columns.size()) - 1;  // the last column, unless named
  for (std::size_t c = 0; c < columns.size(); ++c) {
    const ColumnProfile& p = columns[c];
    const QString name = QString::fromStdString(p.name);
    if (p.name == className) chosen = static_cast<int>(c);
    classChoice_->addItem(name, name);
    QString text = QStringLiteral("%1 — %2, %3 distinct").arg(name, p.kind == AttributeKind::Nominal ? "nominal" : "numeric")
                       .arg(p.distinct);
    if (p.missing > 0) text += QStringLiteral(", %1 missing").arg(p.missing);
    if (p.likelyIdentifier) text += QStringLiteral(" — every value its own: likely an identifier");
    auto* item = new QListWidgetItem(text, ignoreChoice_);
    // The visible text also holds the kind and counts, so the bare name is stored apart for the
    // Apply button to read.
    item->setData(Qt::UserRole, name);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    const bool ignored = std::find(ignore.begin(), ignore.end(), p.name) != ignore.end();
    item->setCheckState(ignored ? Qt::Checked : Qt::Unchecked);
    if (p.likelyIdentifier) item->setForeground(QColor(170, 60, 0));
  }
  // A combo box makes its first item current when it is filled from empty, so the choice is set
  // after all the items are in.
  classChoice_->setCurrentIndex(chosen);
}

void DataTab::Detach() {
  // A second call while the model is frozen does nothing; otherwise the summary would gain its
  // "working" suffix again.
  if (model_->frozen()) return;
  // The view cannot scroll while a command works (the window takes no
  // input): the rows in sight, with a screen's margin, are all it needs.
  const int height = view_->viewport()->height();
  // rowAt returns -1 where no row lies. That happens at the bottom when the rows end above the
  // viewport's edge, and the last row is then estimated from the height: 300 pixels at 20 a row
  // gives first + 15.
  int first = view_->rowAt(0);
  int last = view_->rowAt(height - 1);
  if (first < 0) first = 0;
  if (last < 0) last = first + std::max(1, height / std::max(1, view_->verticalHeader()->defaultSectionSize()));
  // The margin is as many rows as are in sight: rows 40 to 59 freeze 20 to 79. The bounds are not
  // clipped to the table here, so near its ends they can be negative or pass the last row.
  const int margin = last - first + 1;
  model_->Freeze(first - margin, last + margin);
  summary_->setText(summary_->text() + QStringLiteral(" — working…"));
}

// The model is refreshed first, then the summary, statistics and counts are rebuilt from the
// table. In the summary, trained only chooses between the words "kept" and "active".
void DataTab::Refresh(bool trained) {
  model_->Refresh(trained);
  const TableStatistics s = StatisticsOf(table_, classNamer_, units_, classIndex_);
  const std::uint32_t active = CountActive(table_);
  summary_->setText(table_.NumInstances == 0
                        ? QStringLiteral("No instances loaded.")
                        : QStringLiteral("%1 instance%2, %3 input%4, %5 output%6; %7 %8")
                              .arg(table_.NumInstances)
                              .arg(table_.NumInstances == 1 ? "" : "s")
                              .arg(table_.NumInputs)
                              .arg(table_.NumInputs == 1 ? "" : "s")
                              .arg(table_.NumOutputs)
                              .arg(table_.NumOutputs == 1 ? "" : "s")
                              .arg(active)
                              .arg(trained ? QStringLiteral("kept") : QStringLiteral("active")));

  // A named class is shown by its counts, not as a number.
  const bool outputsAsNumbers = !classNamer_;
  // The rows must exist before they are filled, because setItem does not add any. Four inputs and
  // three outputs take 7 rows, or 4 when a namer is set.
  statistics_->setRowCount(static_cast<int>(s.inputs.size() + (outputsAsNumbers ? s.outputs.size() : 0)));
  const int barHeight = statistics_->verticalHeader()->defaultSectionSize() - 6;
  int r = 0;
  // The row counter r is captured by reference and runs on across calls, so the outputs land below
  // the inputs. setItem deletes the item it replaces, so repeated refreshes do not pile up items.
  auto put = [&](const std::vector<FeatureSummary>& features, const std::vector<std::string>& names, QChar letter) {
    for (std::size_t f = 0; f < features.size(); ++f, ++r) {
      // A missing or empty name falls back to the letter and a number counted from 1, so the first
      // input is x1.
      const QString name = f < names.size() && !names[f].empty() ? QString::fromStdString(names[f])
                                                                 : QStringLiteral("%1%2").arg(letter).arg(f + 1);
      statistics_->setItem(r, 0, Cell(name, false));
      statistics_->setItem(r, 1, Cell(QString::number(features[f].min, 'g', 6)));
      statistics_->setItem(r, 2, Cell(QString::number(features[f].max, 'g', 6)));
      statistics_->setItem(r, 3, Cell(QString::number(features[f].mean, 'g', 6)));
      statistics_->setItem(r, 4, Cell(QString::number(features[f].sd, 'g', 4)));
      statistics_->setItem(r, 5, Cell(QString::number(features[f].missing)));
      auto* bars = new QTableWidgetItem;
      bars->setData(Qt::DecorationRole, HistogramPicture(features[f].bars, std::max(8, barHeight)));
      bars->setToolTip(QStringLiteral("%1 bars of equal width from the minimum to the maximum").arg(kHistogramBars));
      statistics_->setItem(r, 6, bars);
    }
  };
  put(s.inputs, inputNames_, QLatin1Char('x'));
  if (outputsAsNumbers) put(s.outputs, outputNames_, QLatin1Char('y'));

  classes_->setRowCount(static_cast<int>(s.classes.size()));
  for (std::size_t c = 0; c < s.classes.size(); ++c) {
    const int row = static_cast<int>(c);
    QTableWidgetItem* label = Cell(QString::fromStdString(s.classes[c].label), false);
    label->setData(Qt::DecorationRole, Swatch(ClassColour(s.classes[c].colourKey), 10));
    classes_->setItem(row, 0, label);
    classes_->setItem(row, 1, Cell(QString::number(s.classes[c].rows)));
    classes_->setItem(row, 2, Cell(QString::number(s.classes[c].active)));
  }
  // Up to six classes show without scrolling; the statistics give the room.
  int height = classes_->horizontalHeader()->sizeHint().height() + 2 * classes_->frameWidth();
  for (int row = 0; row < std::min(classes_->rowCount(), 6); ++row) height += classes_->rowHeight(row);
  // Set anew at each refresh, so a table with fewer classes gives the room back.
  classes_->setMinimumHeight(height);
}

}  // namespace velk
