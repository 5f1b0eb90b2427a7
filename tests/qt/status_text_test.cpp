// The status bar's line before and after a data set is loaded.
#include "shell/qt/status_text.h"

#include <gtest/gtest.h>

#include "tests/qt/plot/test_tables.h"

namespace velk {
namespace {

// Compares the whole status line, separators included, for an empty workbench and for small
// hand-made tables. The second argument of StatusBarText decides whether the count of kept
// instances is shown.
TEST(StatusBarText, NamesTheDataSetItsSizeModeMeasureParametersAndRuns) {
  Workbench wb;
  EXPECT_EQ(StatusBarText(wb, false),
            "No data set │ VELK-1 │ Hamming │ α 1  δ 0.05  ε 0.001 │ runs 1");
  testing::FillTable(wb.table, 4, 3, {{1, 2, 3, 4, 1, 0, 0}, {1, 2, 3, 5, 0, 1, 0}});
  // One of the two rows is switched off, which gives 1 kept.
  wb.table.active(1) = 0;
  // Only the last part of the path is shown, and the dot in the folder name must not cut it short.
  wb.DataSetName = "/tmp/data.d/iris";
  wb.settings.LEARN_MODE = LearnMode::Velk2;
  wb.settings.DistanceMeasure = Metric::Chebyshev;
  wb.settings.ALPHA = 0.5;
  wb.settings.MAX_RUNS = 10;
  EXPECT_EQ(StatusBarText(wb, true),
            "iris — 2 instances (1 kept), 4 inputs, 3 outputs │ VELK-2 │ Square │ α 0.5  δ 0.05  ε 0.001 │ runs 10");
  EXPECT_EQ(StatusBarText(wb, false).find("kept"), std::string::npos);
}

TEST(StatusBarText, CountsOfOneAreSingular) {
  Workbench wb;
  testing::FillTable(wb.table, 1, 1, {{0.5, 1}});
  wb.DataSetName = "one";
  // Only the text before the first separator is compared, so the settings do not matter here.
  EXPECT_EQ(StatusBarText(wb, false).substr(0, StatusBarText(wb, false).find(" │")), "one — 1 instance, 1 input, 1 output");
}

}  // namespace
}  // namespace velk
