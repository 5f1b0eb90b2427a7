// The learning curve: summaries of runs, the curve of a random test's
// figures, reading a random test's report, and
// the chart's band of ± one standard deviation around the mean.
#include "shell/plot/learning_curve_chart.h"

#include <gtest/gtest.h>

#include <QAreaSeries>
#include <QChart>
#include <QLineSeries>

#include <sstream>

namespace velk {
namespace {

// Checks the figures behind a learning curve and the chart drawn from them. SummariseRuns turns
// the accuracies of one partition size into a CurvePoint; LearningCurveOf builds such points from
// figures in memory and ReadRandomTestReport from printed text. MakeLearningCurveChart then turns
// the curve into series that are looked up by object name.
TEST(SummariseRuns, GivesMeanSampleDeviationAndExtremes) {
  const CurvePoint p = SummariseRuns(30, {90.0, 94.0, 92.0, 96.0});
  EXPECT_EQ(p.size, 30);
  EXPECT_EQ(p.runs, 4u);
  EXPECT_DOUBLE_EQ(p.mean, 93.0);
  // The deviations from 93 are -3, 1, -1 and 3, whose squares add to 20; dividing by 3, one less
  // than the runs, makes this the sample deviation.
  EXPECT_DOUBLE_EQ(p.sd, std::sqrt(20.0 / 3.0));
  EXPECT_EQ(p.min, 90.0);
  EXPECT_EQ(p.max, 96.0);
  // A single run leaves nothing to divide by (n - 1 is 0), so the spread must come out as 0 and
  // not as NaN.
  const CurvePoint one = SummariseRuns(10, {88.5});
  EXPECT_EQ(one.sd, 0.0);
  EXPECT_EQ(one.min, 88.5);
}

// The window's curve comes from the figures the test returned: a point per
// size that ran, with the spread the figures carry; a size cut short before
// its first run is left out, as the report's reader leaves it out.
TEST(LearningCurveOf, TakesEachSizeThatRanFromTheFigures) {
  RandomTestFigures figures;
  figures.sizes.push_back({10, {{80.0, 5, 9, 2}, {90.0, 6, 9, 1}}, 85.0});
  // No runs here, so the curve goes straight from size 10 to size 30 and has two points.
  figures.sizes.push_back({20, {}, 0.0});
  figures.sizes.push_back({30, {{95.0, 7, 8, 0}}, 95.0});
  const LearningCurve curve = LearningCurveOf(RandomTestResultOf({"iris", LearnMode::Velk2, 3}, figures));
  EXPECT_EQ(curve.dataSet, "iris");
  ASSERT_EQ(curve.points.size(), 2u);
  EXPECT_EQ(curve.points[0].size, 10);
  EXPECT_EQ(curve.points[0].runs, 2u);
  EXPECT_DOUBLE_EQ(curve.points[0].mean, 85.0);
  EXPECT_DOUBLE_EQ(curve.points[0].sd, SummariseRuns(10, {80.0, 90.0}).sd);
  EXPECT_EQ(curve.points[0].min, 80.0);
  EXPECT_EQ(curve.points[0].max, 90.0);
  EXPECT_EQ(curve.points[1].size, 30);
  EXPECT_EQ(curve.points[1].sd, 0.0);
}

TEST(ReadRandomTestReport, TakesEachSizesRunsFromTheReport) {
  std::istringstream report(
      "Batch Results for data set sample:\n\n"
      "Partition Size 10 %:\n\nRun 1 Accuracy = 93.333\n"
      "Partition Size 10 %:\n\nRun 2 Accuracy = 90.370\n\nAverage Accuracy for 2 runs: 91.852\n\n"
      "Partition Size 20 %:\n\nRun 1 Accuracy = 95.833\n"
      "Partition Size 20 %:\n\nRun 2 Accuracy = 96.667\n\nAverage Accuracy for 2 runs: 96.250\n\n");
  const auto curve = ReadRandomTestReport(report);
  ASSERT_TRUE(curve);
  EXPECT_EQ(curve->dataSet, "sample");
  ASSERT_EQ(curve->points.size(), 2u);
  EXPECT_EQ(curve->points[0].size, 10);
  // The mean is worked out from the run lines: (93.333 + 90.370) / 2 = 91.8515. The report's own
  // rounded average, 91.852, would miss this tolerance.
  EXPECT_NEAR(curve->points[0].mean, 91.8515, 1e-9);
  EXPECT_EQ(curve->points[0].min, 90.370);
  EXPECT_EQ(curve->points[1].max, 96.667);
  EXPECT_EQ(curve->points[1].runs, 2u);

  std::istringstream accuracyReport("Example 1:\nCorrectly Classified.\n");
  EXPECT_FALSE(ReadRandomTestReport(accuracyReport));
  // The batch heading alone makes a report, even with no sizes under it; the accuracy report above
  // lacks that heading and is refused.
  std::istringstream empty("Batch Results for data set x:\n\n");
  ASSERT_TRUE(ReadRandomTestReport(empty));
  EXPECT_FALSE(ReadRandomTestReportFile("/nonexistent/run.out"));
}

TEST(LearningCurveChart, HasTheBandAroundTheMeanAndTheExtremes) {
  LearningCurve curve{"iris", {SummariseRuns(10, {80, 90}), SummariseRuns(50, {94, 96, 95})}};
  auto chart = MakeLearningCurveChart(curve);
  auto* band = chart->findChild<QAreaSeries*>(QStringLiteral("band"));
  ASSERT_NE(band, nullptr);
  ASSERT_NE(band->upperSeries(), nullptr);
  ASSERT_NE(band->lowerSeries(), nullptr);
  const QList<QPointF> upper = band->upperSeries()->points();
  const QList<QPointF> lower = band->lowerSeries()->points();
  ASSERT_EQ(upper.size(), 2);
  ASSERT_EQ(lower.size(), 2);
  // Both edges hold one point per size, in the curve's order. For size 10 the mean is 85 and the
  // deviation about 7.07, so the band runs from about 77.93 to 92.07, wider than the extremes 80
  // and 90.
  for (int k = 0; k < 2; ++k) {
    const CurvePoint& p = curve.points[static_cast<std::size_t>(k)];
    EXPECT_EQ(upper[k], QPointF(p.size, p.mean + p.sd));
    EXPECT_EQ(lower[k], QPointF(p.size, p.mean - p.sd));
  }
  EXPECT_GT(upper[0].y(), lower[0].y());
  for (const char* name : {"mean", "min", "max"}) {
    auto* line = chart->findChild<QLineSeries*>(QString::fromLatin1(name));
    ASSERT_NE(line, nullptr) << name;
    EXPECT_EQ(line->count(), 2) << name;
  }
  EXPECT_EQ(chart->findChild<QLineSeries*>(QStringLiteral("min"))->at(0).y(), 80);
  EXPECT_EQ(chart->findChild<QLineSeries*>(QStringLiteral("max"))->at(1).y(), 96);
  EXPECT_TRUE(chart->title().contains(QStringLiteral("iris")));
}

}  // namespace
}  // namespace velk
