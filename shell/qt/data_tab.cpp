// Laying out the data tab and filling its statistics.
#include "shell/qt/data_tab.h"

#include <QHeaderView>
#include <QLabel>
#include <QSplitter>
#include <QTableView>
#include <QTableWidget>
#include <QVBoxLayout>

#include "shell/qt/feature_statistics.h"
#include "store/instance_table.h"

namespace velk {
namespace {

// Shows the loaded table beside its feature statistics and class counts. The constructor builds
// the widgets once and ends with a first Refresh, which later calls repeat whenever the table has
// changed. The big view reads the rows through the model, while the two small tables hold copied
// texts. Around a command that may change the table, Detach comes first and Refresh afterwards.
// Names given through SetNames reach the statistics at the next Refresh.
QTableWidget* MakeSmallTable(QWidget* parent, const QStringList& titles) {
  auto* table = new QTableWidget(0, static_cast<int>(titles.size()), parent);
  table->setHorizontalHeaderLabels(titles);
  table->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table->verticalHeader()->setVisible(false);
  table->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
  return table;
}

// The caller hands the item to setItem, which makes the table its owner. Numbers are set to the
// right so that their digits line up; names pass false.
QTableWidgetItem* Cell(const QString& text, bool number = true) {
  auto* item = new QTableWidgetItem(text);
  if (number) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
  return item;
}

}  // namespace

// The tab keeps a reference to the table, not a copy, so the table must outlive it.
DataTab::DataTab(const InstanceTable& table, QWidget* parent) : QWidget(parent), table_(table) {
  setObjectName(QStringLiteral("dataTab"));
  model_ = new InstanceTableModel(table, this);
  view_ = new QTableView(this);
  view_->setObjectName(QStringLiteral("instanceTable"));
  view_->setModel(model_);
  // Fixed row heights: the view never measures rows it does not show.
  view_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  // The height comes from the view's font plus 6 pixels, so rows still fit their text when the
  // font is larger.
  view_->verticalHeader()->setDefaultSectionSize(view_->fontMetrics().height() + 6);
  view_->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
  view_->setSelectionBehavior(QAbstractItemView::SelectRows);
  view_->setAlternatingRowColors(true);

  summary_ = new QLabel(this);
  summary_->setObjectName(QStringLiteral("dataSummary"));
  statistics_ = MakeSmallTable(this, {QStringLiteral("Feature"), QStringLiteral("Minimum"), QStringLiteral("Maximum"),
                                      QStringLiteral("Mean")});
  statistics_->setObjectName(QStringLiteral("featureStatistics"));
  classes_ = MakeSmallTable(this, {QStringLiteral("Class (outputs)"), QStringLiteral("Rows"), QStringLiteral("Kept")});
  classes_->setObjectName(QStringLiteral("classCounts"));

  auto* side = new QWidget(this);
  auto* sideLayout = new QVBoxLayout(side);
  sideLayout->setContentsMargins(0, 0, 0, 0);
  sideLayout->addWidget(summary_);
  sideLayout->addWidget(statistics_, 3);
  sideLayout->addWidget(classes_, 1);

  auto* splitter = new QSplitter(this);
  splitter->addWidget(view_);
  splitter->addWidget(side);
  // Extra width is shared 3 to 2 between the rows and the statistics: of 100 more pixels the view
  // gets about 60.
  splitter->setStretchFactor(0, 3);
  splitter->setStretchFactor(1, 2);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(splitter);
  // Has to come last, since Refresh uses the model, the summary label and both small tables. No
  // names or class namer are set yet.
  Refresh(false);
}

void DataTab::SetNames(std::vector<std::string> inputs, std::vector<std::string> outputs) {
  // Copied before the move below, which may leave the parameters empty; both the tab and the model
  // need the names.
  inputNames_ = inputs;
  outputNames_ = outputs;
  model_->SetNames(std::move(inputs), std::move(outputs));
}

void DataTab::Detach() {
  // Only the model lets go of the table. The statistics and class counts are copies, so they keep
  // their last figures until Refresh.
  model_->Detach();
  summary_->setText(QStringLiteral("Working…"));
}

void DataTab::Refresh(bool trained) {
  // The model is brought up to date first, as it may still be detached.
  model_->Refresh(trained);
  const TableStatistics s = StatisticsOf(table_, classNamer_);
  const std::uint32_t active = CountActive(table_);
  // The flag changes only the last word: the same active count reads "kept" after training and
  // "active" before it.
  summary_->setText(table_.NumInstances == 0
                        ? QStringLiteral("No instances loaded.")
                        : QStringLiteral("%1 instances, %2 inputs, %3 outputs; %4 %5")
                              .arg(table_.NumInstances)
                              .arg(table_.NumInputs)
                              .arg(table_.NumOutputs)
                              .arg(active)
                              .arg(trained ? QStringLiteral("kept") : QStringLiteral("active")));

  statistics_->setRowCount(static_cast<int>(s.inputs.size() + s.outputs.size()));
  int r = 0;
  // r lives outside the lambda and runs on across both calls, so outputs follow inputs. With 4
  // inputs and 3 outputs, the inputs fill rows 0 to 3 and the outputs rows 4 to 6.
  auto put = [&](const std::vector<FeatureSummary>& features, const std::vector<std::string>& names, QChar letter) {
    for (std::size_t f = 0; f < features.size(); ++f, ++r) {
      // A missing or empty name falls back on the letter and a position counted from 1, so the
      // first input is x1 and the second output y2.
      const QString name = f < names.size() && !names[f].empty() ? QString::fromStdString(names[f])
                                                                 : QStringLiteral("%1%2").arg(letter).arg(f + 1);
      statistics_->setItem(r, 0, Cell(name, false));
      statistics_->setItem(r, 1, Cell(QString::number(features[f].min, 'g', 6)));
      statistics_->setItem(r, 2, Cell(QString::number(features[f].max, 'g', 6)));
      statistics_->setItem(r, 3, Cell(QString::number(features[f].mean, 'g', 6)));
    }
  };
  put(s.inputs, inputNames_, QLatin1Char('x'));
  put(s.outputs, outputNames_, QLatin1Char('y'));

  // Shrinking the row count drops rows left from an earlier table; setItem below replaces and
  // deletes the old items of the rest.
  classes_->setRowCount(static_cast<int>(s.classes.size()));
  for (std::size_t c = 0; c < s.classes.size(); ++c) {
    const int row = static_cast<int>(c);
    classes_->setItem(row, 0, Cell(QString::fromStdString(s.classes[c].label), false));
    classes_->setItem(row, 1, Cell(QString::number(s.classes[c].rows)));
    classes_->setItem(row, 2, Cell(QString::number(s.classes[c].active)));
  }
}

}  // namespace velk
