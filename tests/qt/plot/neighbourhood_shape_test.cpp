// Neighbourhoods in a feature plane: the shape each mode and measure gives,
// empty and unbounded neighbourhoods, outlines, and the boxes of a trained
// iris model drawn at their instances' coordinates.
#include "shell/plot/neighbourhood_shape.h"

#include <gtest/gtest.h>

#include <QChart>
#include <QLineSeries>

#include "shell/plot/feature_plane_chart.h"
#include "tests/qt/plot/test_tables.h"
#include "tests/support/test_support.h"

namespace velk {
namespace {

// Checks how an instance's radii become a shape in the plane of two features, and how that shape
// becomes an outline and then a chart series. NeighbourhoodInPlane picks the kind, centre and half
// sizes, or gives nothing; ShapeOutline turns a shape into a closed list of points, using the
// view's limits where a side is unbounded. The last test follows a trained iris table through
// MakeFeaturePlaneChart and compares each bounded box with the table's own inputs and radii.
struct ShapeCase {
  const char* name;
  LearnMode mode;
  Metric measure;
  ShapeKind kind;
  double halfWidth, halfHeight;
};

TEST(NeighbourhoodInPlane, TakesItsShapeFromTheModeAndTheMeasure) {
  InstanceTable table;
  testing::FillTable(table, 3, 1, {{1.0, 2.0, 3.0, 0.0}});
  // Three different radii show which one was used. Velk1 takes radius 0 for both half sizes,
  // whichever features are shown; Velk2 takes the radius of each shown feature, so x (feature 2)
  // gets 0.75 and y (feature 1) gets 0.25.
  table.radii(0)[0] = 0.5;
  table.radii(0)[1] = 0.25;
  table.radii(0)[2] = 0.75;
  const ShapeCase cases[] = {
      {"velk1_hamming_diamond", LearnMode::Velk1, Metric::CityBlock, ShapeKind::Diamond, 0.5, 0.5},
      {"velk1_euclidian_circle", LearnMode::Velk1, Metric::Euclidean, ShapeKind::Circle, 0.5, 0.5},
      {"velk1_square_square", LearnMode::Velk1, Metric::Chebyshev, ShapeKind::Square, 0.5, 0.5},
      {"velk2_box_of_its_features", LearnMode::Velk2, Metric::Euclidean, ShapeKind::Rectangle, 0.75, 0.25},
  };
  for (const ShapeCase& c : cases) {
    SCOPED_TRACE(c.name);
    const auto shape = NeighbourhoodInPlane(table, 0, 2, 1, c.mode, c.measure);
    ASSERT_TRUE(shape.has_value());
    EXPECT_EQ(shape->kind, c.kind);
    EXPECT_EQ(shape->centreX, 3.0);
    EXPECT_EQ(shape->centreY, 2.0);
    EXPECT_EQ(shape->halfWidth, c.halfWidth);
    EXPECT_EQ(shape->halfHeight, c.halfHeight);
    EXPECT_FALSE(shape->unboundedX || shape->unboundedY);
  }
}

TEST(NeighbourhoodInPlane, NegativeRadiiAreEmptyAndHugeOnesUnbounded) {
  InstanceTable table;
  testing::FillTable(table, 2, 1, {{0.0, 0.0, 1.0}});
  // Velk1 has only this radius to go by, and for Velk2 one negative side empties the whole box
  // although the other side is 1.0.
  table.radii(0)[0] = -0.001;
  table.radii(0)[1] = 1.0;
  EXPECT_FALSE(NeighbourhoodInPlane(table, 0, 0, 1, LearnMode::Velk1, Metric::CityBlock));
  EXPECT_FALSE(NeighbourhoodInPlane(table, 0, 0, 1, LearnMode::Velk2, Metric::CityBlock));
  EXPECT_FALSE(NeighbourhoodInPlane(table, 0, 0, 2, LearnMode::Velk2, Metric::CityBlock));  // no feature 2
  EXPECT_FALSE(NeighbourhoodInPlane(table, 1, 0, 1, LearnMode::Velk2, Metric::CityBlock));  // no row 1

  table.radii(0)[0] = UnboundedRadius;
  const auto box = NeighbourhoodInPlane(table, 0, 0, 1, LearnMode::Velk2, Metric::CityBlock);
  ASSERT_TRUE(box);
  EXPECT_TRUE(box->unboundedX);
  EXPECT_FALSE(box->unboundedY);
  // The unbounded side spans the view; the bounded one keeps its radius.
  const std::vector<PlanePoint> outline = ShapeOutline(*box, -5, 5, -3, 3);
  // Four corners and the first one again. With centre 0 and radius 1 in y, the box runs from (-5,
  // -1) to (5, 1).
  ASSERT_EQ(outline.size(), 5u);
  EXPECT_EQ(outline[0].x, -5);
  EXPECT_EQ(outline[1].x, 5);
  EXPECT_EQ(outline[0].y, -1);
  EXPECT_EQ(outline[2].y, 1);
}

TEST(ShapeOutline, DiamondAndCircleAreClosedAroundTheCentre) {
  NeighbourhoodShape diamond{ShapeKind::Diamond, 1, 2, 0.5, 0.5, false, false};
  const std::vector<PlanePoint> d = ShapeOutline(diamond, -10, 10, -10, 10);
  ASSERT_EQ(d.size(), 5u);
  // The outline starts at the right tip, centre x 1 plus 0.5, and goes on to the top tip, centre y
  // 2 plus 0.5.
  EXPECT_EQ(d[0].x, 1.5);
  EXPECT_EQ(d[0].y, 2);
  EXPECT_EQ(d[1].x, 1);
  EXPECT_EQ(d[1].y, 2.5);
  EXPECT_EQ(d.front().x, d.back().x);

  NeighbourhoodShape circle{ShapeKind::Circle, 1, 2, 0.5, 0.5, false, false};
  const std::vector<PlanePoint> c = ShapeOutline(circle, -10, 10, -10, 10, 36);
  // 36 steps give 37 points because the first is repeated to close the circle.
  ASSERT_EQ(c.size(), 37u);
  for (const PlanePoint& p : c) EXPECT_NEAR(std::hypot(p.x - 1, p.y - 2), 0.5, 1e-12);
  EXPECT_EQ(c.front().x, c.back().x);
  EXPECT_EQ(c.front().y, c.back().y);
}

TEST(FeaturePlaneChart, DrawsEveryKeptIrisBoxAtItsInstancesCoordinates) {
  velk::testing::TempDir dir;
  Workbench wb;
  testing::TrainIris(wb, LearnMode::Velk2, Metric::Euclidean, dir.path().string());
  // Training must have dropped some instances, or the branch below for inactive rows would never
  // run.
  ASSERT_LT(CountActive(wb.table), wb.table.NumInstances);
  FeaturePlane plane;
  plane.table = &wb.table;
  plane.featureX = 2;  // petal length
  plane.featureY = 3;  // petal width
  plane.learnMode = LearnMode::Velk2;
  auto chart = MakeFeaturePlaneChart(plane);

  std::size_t boxes = 0;
  for (std::uint32_t k = 0; k < wb.table.NumInstances; ++k) {
    // The series name carries the row number in the table, not a running count of the boxes drawn,
    // so dropped rows leave gaps in the names.
    auto* series = chart->findChild<QLineSeries*>(QStringLiteral("neighbourhood%1").arg(k));
    if (!wb.table.active(k)) {
      EXPECT_EQ(series, nullptr) << k;
      continue;
    }
    const double cx = wb.table.inputs(k)[2], cy = wb.table.inputs(k)[3];
    const double rx = wb.table.radii(k)[2], ry = wb.table.radii(k)[3];
    // Such a row has no box with corners at centre plus or minus radius, so the corner checks do
    // not apply to it.
    if (rx >= UnboundedRadius || ry >= UnboundedRadius || rx < 0 || ry < 0) continue;
    ASSERT_NE(series, nullptr) << k;
    ++boxes;
    const QList<QPointF> p = series->points();
    ASSERT_EQ(p.size(), 5) << k;
    // Point 0 is the lower left corner and point 2 the one opposite, which together fix the box.
    EXPECT_DOUBLE_EQ(p[0].x(), cx - rx);
    EXPECT_DOUBLE_EQ(p[0].y(), cy - ry);
    EXPECT_DOUBLE_EQ(p[2].x(), cx + rx);
    EXPECT_DOUBLE_EQ(p[2].y(), cy + ry);
  }
  // Guards against a loop that skipped every row and so checked nothing.
  EXPECT_GT(boxes, 0u);
  // Every example is a point of its class; three classes in iris.
  qsizetype points = 0;
  for (int c = 0; c < 3; ++c) {
    auto* s = chart->findChild<QXYSeries*>(QStringLiteral("class%1").arg(c));
    ASSERT_NE(s, nullptr) << c;
    points += s->count();
  }
  EXPECT_EQ(points, 150);
}

}  // namespace
}  // namespace velk
