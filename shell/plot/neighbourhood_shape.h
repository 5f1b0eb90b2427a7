// Where a kept instance's neighbourhood meets the plane of two features
// through its own inputs: a VELK-2 box is a rectangle; a VELK-1 ball is a
// diamond under the city-block measure, a circle under the Euclidean one and
// a square under the Chebyshev one (largest difference).
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "store/instance_table.h"
#include "store/learning_settings.h"

namespace velk {

enum class ShapeKind { Rectangle, Diamond, Circle, Square };

struct NeighbourhoodShape {
  ShapeKind kind = ShapeKind::Rectangle;
  double centreX = 0, centreY = 0;
  double halfWidth = 0, halfHeight = 0;  ///< equal for the three balls
  bool unboundedX = false, unboundedY = false;  ///< the feature is not constrained
};

/// The shape of row `row` on features `fx` and `fy` (0-based) under the
/// table's radii; nothing when the neighbourhood is empty (a negative
/// radius) or a feature is out of range.
std::optional<NeighbourhoodShape> NeighbourhoodInPlane(const InstanceTable& table, std::uint32_t row,
                                                       std::uint32_t fx, std::uint32_t fy, LearnMode learnMode,
                                                       Metric measure);

struct PlanePoint {
  double x, y;
};

/// A closed outline of the shape (last point equals the first), with
/// unbounded sides drawn at the edges of [xMin, xMax] × [yMin, yMax];
/// a circle as `circleSteps` segments.
std::vector<PlanePoint> ShapeOutline(const NeighbourhoodShape& shape, double xMin, double xMax, double yMin,
                                     double yMax, int circleSteps = 72);

/// The shape as the area between an upper and a lower line over the same
/// x values, for filling; unbounded sides as in ShapeOutline.
struct ShapeBand {
  std::vector<PlanePoint> upper, lower;
};
ShapeBand ShapeArea(const NeighbourhoodShape& shape, double xMin, double xMax, double yMin, double yMax,
                    int circleSteps = 72);

}  // namespace velk
