// The neighbourhoods the pruning counts on a counting tree: a VELK-1 ball
// under a measure and a VELK-2 box, each joined with the agreement of the
// outputs the tree may hold after the inputs. Each says where a node's box
// stands against it and whether it holds a point.
#pragma once

#include <cmath>
#include <cstdint>

#include "learn/counting_tree.h"
#include "learn/distance.h"
#include "learn/distance_measures.h"

namespace velk {

// The bounds of a node come from its box's corners: each step of a measure
// and each rounding only grows with a larger difference, so the nearest
// corner, summed in the same order, gives a distance no point of the box
// goes under, and the farthest one a distance none goes over. A point itself
// is held as the literal test holds it.

/// Agreement of the outputs kept after the inputs: every difference strictly
/// below delta.
struct OutputPart {
  const double* q = nullptr;  // nullptr: no outputs in the tree
  std::uint32_t offset = 0;
  std::uint32_t count = 0;
  double delta = 0.0;

  Overlap Node(const double* lo, const double* hi) const {
    if (q == nullptr) return Overlap::Inside;
    bool inside = true;
    for (std::uint32_t o = 0; o < count; ++o) {
      const double x = q[o];
      const double l = lo[offset + o];
      const double h = hi[offset + o];
      const double nearest = x < l ? l : (x > h ? h : x);
      if (!(std::fabs(nearest - x) < delta)) return Overlap::Outside;
      inside = inside && std::fabs(l - x) < delta && std::fabs(h - x) < delta;
    }
    return inside ? Overlap::Inside : Overlap::Across;
  }
  bool Point(const double* x) const { return q == nullptr || OutputsAgree(x + offset, q, count, delta) == 1; }
};

inline Overlap Both(Overlap a, Overlap b) {
  if (a == Overlap::Outside || b == Overlap::Outside) return Overlap::Outside;
  return a == Overlap::Inside && b == Overlap::Inside ? Overlap::Inside : Overlap::Across;
}

/// A VELK-1 neighbourhood: the centre, its inputs, the radius and the outputs.
struct BallQuery {
  const double* q;
  std::uint32_t inputs;
  double radius;
  OutputPart outputs;
};

/// The ball's distance under Measure within the radius.
template <class Measure>
struct BallTest {
  BallQuery ball;

  Overlap Node(const double* lo, const double* hi) const {
    double nearest = Measure::Start();
    double farthest = Measure::Start();
    for (std::uint32_t f = 0; f < ball.inputs; ++f) {
      const double x = ball.q[f];
      const double l = lo[f];
      const double h = hi[f];
      nearest = Measure::Accumulate(nearest, x < l ? l : (x > h ? h : x), x);
      farthest = Measure::Accumulate(farthest, std::fabs(l - x) > std::fabs(h - x) ? l : h, x);
    }
    if (!(static_cast<double>(Measure::Finish(nearest)) <= ball.radius)) return Overlap::Outside;
    const bool inside = static_cast<double>(Measure::Finish(farthest)) <= ball.radius;
    return Both(inside ? Overlap::Inside : Overlap::Across, ball.outputs.Node(lo, hi));
  }
  bool Point(const double* x) const {
    return static_cast<double>(MeasureDistance<Measure>(x, ball.q, ball.inputs)) <= ball.radius && ball.outputs.Point(x);
  }
};

/// A VELK-2 neighbourhood: every difference within its feature's radius.
struct BoxTest {
  const double* q;
  const double* radii;
  std::uint32_t inputs;
  OutputPart outputs;

  Overlap Node(const double* lo, const double* hi) const {
    bool inside = true;
    for (std::uint32_t f = 0; f < inputs; ++f) {
      const double x = q[f];
      const double l = lo[f];
      const double h = hi[f];
      const double nearest = x < l ? l : (x > h ? h : x);
      if (!(std::fabs(x - nearest) <= radii[f])) return Overlap::Outside;
      inside = inside && std::fabs(x - l) <= radii[f] && std::fabs(x - h) <= radii[f];
    }
    return Both(inside ? Overlap::Inside : Overlap::Across, outputs.Node(lo, hi));
  }
  bool Point(const double* x) const {
    for (std::uint32_t f = 0; f < inputs; ++f) {
      if (!(std::fabs(q[f] - x[f]) <= radii[f])) return false;
    }
    return outputs.Point(x);
  }
};

}  // namespace velk
