// The data tab: a model over the instance table that formats only the cells
// a view shows, the kept/removed state, names in the headers, and the
// per-feature statistics with the class counts.
#include "shell/qt/data_tab.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QScrollBar>
#include <QTableView>
#include <QTableWidget>

#include "shell/qt/feature_statistics.h"
#include "tests/qt/plot/test_tables.h"

namespace velk {
namespace {

TEST(InstanceTableModel, ScrollsAHundredThousandRowsFormattingOnlyWhatIsShown) {
  InstanceTable table;
  table.Reshape(4, 1, 100000);
  ResetInstanceFlags(table);
  for (std::uint32_t k = 0; k < table.NumInstances; ++k) {
    // The first input holds the row's own number, so a cell read from model column 1 (column 0 is
    // the state) tells which row it came from.
    table.inputs(k)[0] = k;
    table.outputs(k)[0] = k % 2;
  }
  DataTab tab(table);
  tab.resize(800, 500);
  tab.show();
  QApplication::processEvents();
  QTableView& view = tab.tableView();
  ASSERT_EQ(tab.model().rowCount(), 100000);
  // Counted before the scrolling and compared after it: a view that made widgets for the cells it
  // shows would end with more of them.
  const std::size_t widgetsBefore = view.findChildren<QWidget*>().size();

  for (int step = 0; step < 20; ++step) {
    // Multiplying before the integer division spreads the steps evenly: step 0 gives 0 and step 19
    // gives exactly the maximum, so the last stop is the table's end.
    view.verticalScrollBar()->setValue(view.verticalScrollBar()->maximum() * step / 19);
    // Handling events at each stop lets the view lay out and paint there; otherwise the
    // intermediate positions might never ask the model for cells.
    QApplication::processEvents();
  }
  // The last row is reachable and right, and the cells formatted are a few
  // screens' worth, not the table's 600,000.
  const QModelIndex last = tab.model().index(99999, 1);
  EXPECT_EQ(tab.model().data(last).toString(), QStringLiteral("99999"));
  EXPECT_LT(tab.model().formattedCells(), 60000u);
  EXPECT_GT(tab.model().formattedCells(), 0u);
  EXPECT_EQ(view.findChildren<QWidget*>().size(), widgetsBefore);
  // rowAt gives -1 where no row lies, so this also fails if the bottom of the viewport is blank.
  EXPECT_GE(view.rowAt(view.viewport()->height() - 2), 99900);
}

TEST(InstanceTableModel, ShowsStateNamesAndNothingWhileDetached) {
  InstanceTable table;
  // Two inputs and one output, after the state column, make the four columns expected below.
  testing::FillTable(table, 2, 1, {{1.5, 2, 0}, {3, 4.25, 1}});
  table.active(1) = 0;
  InstanceTableModel model(table);
  EXPECT_EQ(model.columnCount(), 4);
  EXPECT_EQ(model.data(model.index(0, 0)).toString(), QStringLiteral("active"));
  // The same row with an unchanged flag reads "active" before this call and "kept" after it; the
  // argument makes the difference.
  model.Refresh(true);
  EXPECT_EQ(model.data(model.index(0, 0)).toString(), QStringLiteral("kept"));
  EXPECT_EQ(model.data(model.index(1, 0)).toString(), QStringLiteral("removed"));
  EXPECT_EQ(model.data(model.index(0, 1)).toString(), QStringLiteral("1.5"));
  EXPECT_EQ(model.data(model.index(1, 3)).toString(), QStringLiteral("1"));
  EXPECT_TRUE(model.data(model.index(1, 1), Qt::ForegroundRole).isValid());  // removed rows are grey

  EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("x1"));
  // Input names come first, then output names. The empty one falls back to the default header x1.
  model.SetNames({"", "width"}, {"species"});
  EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("x1"));
  EXPECT_EQ(model.headerData(2, Qt::Horizontal).toString(), QStringLiteral("width"));
  EXPECT_EQ(model.headerData(3, Qt::Horizontal).toString(), QStringLiteral("species"));
  EXPECT_EQ(model.headerData(0, Qt::Vertical).toInt(), 1);

  // Detaching has to come before the Reshape below, so that the model reports no cells while the
  // table changes.
  model.Detach();
  EXPECT_EQ(model.rowCount(), 0);
  EXPECT_EQ(model.columnCount(), 0);
  table.Reshape(2, 1, 0);  // the table may change meanwhile
  model.Refresh(false);
  EXPECT_EQ(model.rowCount(), 0);
}

TEST(TableStatistics, GivesEachFeaturesRangeAndMeanAndEachClassesCounts) {
  InstanceTable table;
  testing::FillTable(table, 2, 1, {{1, -2, 0}, {3, 4, 1}, {5, 1, 0}});
  // The removed row still counts in the range and mean: it alone supplies the maximum 5, and (1 +
  // 3 + 5) / 3 = 3. Only the class's active count drops, to 1 of 2.
  table.active(2) = 0;
  const TableStatistics s = StatisticsOf(table);
  ASSERT_EQ(s.inputs.size(), 2u);
  EXPECT_EQ(s.inputs[0].min, 1);
  EXPECT_EQ(s.inputs[0].max, 5);
  EXPECT_EQ(s.inputs[0].mean, 3);
  EXPECT_EQ(s.inputs[1].min, -2);
  EXPECT_EQ(s.inputs[1].mean, 1);
  ASSERT_EQ(s.classes.size(), 2u);
  EXPECT_EQ(s.classes[0].label, "0");
  EXPECT_EQ(s.classes[0].rows, 2u);
  EXPECT_EQ(s.classes[0].active, 1u);
  EXPECT_EQ(s.classes[1].rows, 1u);

  InstanceTable empty;
  EXPECT_TRUE(StatisticsOf(empty).classes.empty());
}

TEST(DataTab, FillsTheStatisticsAndClassTables) {
  InstanceTable table;
  // With two outputs a class is the pair of values: rows 0 and 2 share "1 0", row 1 is the other
  // class.
  testing::FillTable(table, 2, 2, {{1, 2, 1, 0}, {3, 4, 0, 1}, {5, 6, 1, 0}});
  DataTab tab(table);
  EXPECT_EQ(tab.statistics().rowCount(), 4);
  EXPECT_EQ(tab.statistics().item(0, 3)->text(), QStringLiteral("3"));
  ASSERT_EQ(tab.classCounts().rowCount(), 2);
  EXPECT_EQ(tab.classCounts().item(0, 0)->text(), QStringLiteral("1 0"));
  EXPECT_EQ(tab.classCounts().item(0, 1)->text(), QStringLiteral("2"));
}

}  // namespace
}  // namespace velk
