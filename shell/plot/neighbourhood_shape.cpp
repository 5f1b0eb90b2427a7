// Neighbourhoods cut by a feature plane, and their outlines.
#include "shell/plot/neighbourhood_shape.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "learn/distance_measures.h"
#include "store/learning_settings.h"

namespace velk {

// Finds the figure a neighbourhood makes in the plane of two features and turns it into points to
// draw. NeighbourhoodInPlane takes the kind and half sizes from the row's radii; ShapeOutline then
// gives a closed line, and ShapeArea an upper and a lower line for filling. The view limits matter
// only for unbounded sides. The first step can give nullopt, which callers must test before asking
// for points.
std::optional<NeighbourhoodShape> NeighbourhoodInPlane(const InstanceTable& table, std::uint32_t row,
                                                       std::uint32_t fx, std::uint32_t fy, LearnMode learnMode,
                                                       Metric metric) {
  if (row >= table.NumInstances || fx >= table.NumInputs || fy >= table.NumInputs) return std::nullopt;
  const double* inputs = table.inputs(row);
  const double* radii = table.radii(row);
  NeighbourhoodShape shape;
  shape.centreX = inputs[fx];
  shape.centreY = inputs[fy];
  if (learnMode == LearnMode::Velk2) {
    shape.kind = ShapeKind::Rectangle;
    shape.halfWidth = radii[fx];
    shape.halfHeight = radii[fy];
    // Zero is allowed and gives a side of no length; only a negative radius means that there is no
    // shape.
    if (shape.halfWidth < 0 || shape.halfHeight < 0) return std::nullopt;
    shape.unboundedX = shape.halfWidth >= UnboundedRadius;
    shape.unboundedY = shape.halfHeight >= UnboundedRadius;
    return shape;
  }
  // One radius, kept in the row's first radius slot.
  const double r = radii[0];
  if (r < 0) return std::nullopt;
  // The lambda's argument serves only for its type, whose kBall constant names the ball of the
  // measure chosen at run time.
  switch (WithMeasure(metric, [](auto m) { return decltype(m)::kBall; })) {
    case measure::Ball::Diamond: shape.kind = ShapeKind::Diamond; break;
    case measure::Ball::Circle: shape.kind = ShapeKind::Circle; break;
    case measure::Ball::Square: shape.kind = ShapeKind::Square; break;
  }
  shape.halfWidth = shape.halfHeight = r;
  // A single radius serves both features, so a ball is unbounded on both or on neither.
  shape.unboundedX = shape.unboundedY = r >= UnboundedRadius;
  return shape;
}

std::vector<PlanePoint> ShapeOutline(const NeighbourhoodShape& shape, double xMin, double xMax, double yMin,
                                     double yMax, int circleSteps) {
  const double cx = shape.centreX;
  const double cy = shape.centreY;
  const double w = shape.halfWidth;
  const double h = shape.halfHeight;
  std::vector<PlanePoint> points;
  // An unbounded side reaches the edges of the view, whatever the shape.
  const bool unbounded = shape.unboundedX || shape.unboundedY;
  if (shape.kind == ShapeKind::Rectangle || shape.kind == ShapeKind::Square || unbounded) {
    // The centre is included because an instance may lie outside the view. With a view from 0 to
    // 10 and cx at 12, the box runs from 0 to 12.
    const double left = shape.unboundedX ? std::min(xMin, cx) : cx - w;
    const double right = shape.unboundedX ? std::max(xMax, cx) : cx + w;
    const double bottom = shape.unboundedY ? std::min(yMin, cy) : cy - h;
    const double top = shape.unboundedY ? std::max(yMax, cy) : cy + h;
    // Anticlockwise from the bottom left. ShapeArea picks corners by index, so this order must
    // stay.
    points = {{left, bottom}, {right, bottom}, {right, top}, {left, top}, {left, bottom}};
  } else if (shape.kind == ShapeKind::Diamond) {
    points = {{cx + w, cy}, {cx, cy + h}, {cx - w, cy}, {cx, cy - h}, {cx + w, cy}};
  } else {
    const int steps = std::max(circleSteps, 8);
    for (int k = 0; k <= steps; ++k) {
      // The remainder brings the last angle back to exactly 0, so the closing point equals the
      // first one; the sine of a computed full turn would be slightly off zero.
      const double a = 2 * std::numbers::pi * (k % steps) / steps;
      points.push_back({cx + w * std::cos(a), cy + h * std::sin(a)});
    }
  }
  return points;
}

ShapeBand ShapeArea(const NeighbourhoodShape& shape, double xMin, double xMax, double yMin, double yMax,
                    int circleSteps) {
  const double cx = shape.centreX, cy = shape.centreY, w = shape.halfWidth, h = shape.halfHeight;
  ShapeBand band;
  if (shape.kind == ShapeKind::Diamond && !shape.unboundedX && !shape.unboundedY) {
    band.upper = {{cx - w, cy}, {cx, cy + h}, {cx + w, cy}};
    band.lower = {{cx - w, cy}, {cx, cy - h}, {cx + w, cy}};
  } else if (shape.kind == ShapeKind::Circle && !shape.unboundedX && !shape.unboundedY) {
    // Each line covers half a turn and so takes half the steps: 72 gives 36 steps and 37 points a
    // line.
    const int steps = std::max(circleSteps / 2, 4);
    for (int k = 0; k <= steps; ++k) {
      // The angle falls from pi to 0, so x rises from left to right and both lines share the same
      // x values.
      const double a = std::numbers::pi * (steps - k) / steps;
      band.upper.push_back({cx + w * std::cos(a), cy + h * std::sin(a)});
      band.lower.push_back({cx + w * std::cos(a), cy - h * std::sin(a)});
    }
  } else {
    const std::vector<PlanePoint> box = ShapeOutline(shape, xMin, xMax, yMin, yMax);
    // Corner 0 is bottom left, 1 bottom right and 2 top right, which is enough for both lines of
    // the box.
    band.upper = {{box[0].x, box[2].y}, {box[1].x, box[2].y}};
    band.lower = {{box[0].x, box[0].y}, {box[1].x, box[0].y}};
  }
  return band;
}

}  // namespace velk
