// The two picture tabs: the 2-D view follows its feature lists and zooms;
// the learning-curve tab swaps in the chart of a new curve.
#include <gtest/gtest.h>

#include <QAreaSeries>
#include <QChart>
#include <QComboBox>
#include <QValueAxis>

#include "shell/qt/feature_view.h"
#include "shell/qt/learning_curve_view.h"
#include "tests/qt/plot/test_tables.h"
#include "tests/support/test_support.h"

namespace velk {
namespace {

// Drives the two chart widgets as a window would and reads the outcome from their charts. The
// feature view gets a plane over a trained table, then a changed list selection, the same plane
// again and a zoom; axis titles and ranges tell what was drawn. The curve view goes from an empty
// chart to one curve and then another. Axis gives null when there is no axis in that direction or
// it is not a value axis.
QValueAxis* Axis(QChart* chart, Qt::Orientation orientation) {
  return qobject_cast<QValueAxis*>(chart->axes(orientation).value(0));
}

TEST(FeatureView, FollowsTheFeatureListsAndZooms) {
  velk::testing::TempDir dir;
  Workbench wb;
  testing::TrainIris(wb, LearnMode::Velk1, Metric::Euclidean, dir.path().string());
  FeatureView view;
  view.resize(700, 500);
  view.show();
  FeaturePlane plane;
  plane.table = &wb.table;
  plane.learnMode = LearnMode::Velk1;
  plane.measure = Metric::Euclidean;
  // Only two names for four features, so the third must fall back to x3.
  plane.featureNames = {"sepal length", "sepal width"};
  view.ShowPlane(plane);
  ASSERT_EQ(view.featureXList().count(), 4);
  EXPECT_EQ(view.featureXList().itemText(0), QStringLiteral("sepal length"));
  EXPECT_EQ(view.featureXList().itemText(2), QStringLiteral("x3"));
  EXPECT_EQ(Axis(view.chart(), Qt::Horizontal)->titleText(), QStringLiteral("sepal length"));
  EXPECT_EQ(Axis(view.chart(), Qt::Vertical)->titleText(), QStringLiteral("sepal width"));

  // Changing the list is enough to redraw; ShowPlane is not called in between.
  view.featureXList().setCurrentIndex(2);
  EXPECT_EQ(Axis(view.chart(), Qt::Horizontal)->titleText(), QStringLiteral("x3"));
  // Another table keeps the chosen features while it has them.
  view.ShowPlane(plane);
  EXPECT_EQ(view.featureXList().currentIndex(), 2);

  // Fetched after the last ShowPlane, and kept across the zoom and the reset, which change the
  // range of this same axis.
  QValueAxis* x = Axis(view.chart(), Qt::Horizontal);
  const double span = x->max() - x->min();
  view.ZoomBy(2.0);
  // Zooming by 2 halves the visible span, give or take 2 % of the full one.
  EXPECT_NEAR(x->max() - x->min(), span / 2, span * 0.02);
  view.chart()->zoomReset();
  EXPECT_NEAR(x->max() - x->min(), span, span * 1e-9);
}

TEST(LearningCurveView, ShowsTheBandOfANewCurve) {
  LearningCurveView view;
  EXPECT_TRUE(view.chart()->series().isEmpty());
  view.ShowCurve({"iris", {SummariseRuns(10, {80, 90}), SummariseRuns(20, {90, 92})}});
  ASSERT_NE(view.chart()->findChild<QAreaSeries*>(QStringLiteral("band")), nullptr);
  // The second curve has one size with two runs; its title must replace the first one's.
  view.ShowCurve({"wine", {SummariseRuns(10, {70, 75})}});
  EXPECT_TRUE(view.chart()->title().contains(QStringLiteral("wine")));
}

}  // namespace
}  // namespace velk
