// A distance measure that only the tests know: the cube root of the sum of
// cubed differences (the L3 distance). Written as the product's measures are,
// it runs through the index's bounds and leaf sums, the sweeps' kernels and
// the scalar steps without any product file naming it.
#pragma once

#include <cmath>

#include "learn/distance_measures.h"

namespace velk::testing {

struct Cubic : measure::Steps<Cubic> {
  static constexpr Metric kMetric = static_cast<Metric>(100);  // no setting chooses it
  static constexpr bool kMaximum = false;
  static constexpr bool kTermIgnoresSign = false;
  static constexpr bool kFinishKeepsSum = false;
  static constexpr bool kByteScreen = false;
  static constexpr bool kTriangle = true;
  static constexpr measure::Ball kBall = measure::Ball::Circle;
  static constexpr double Start() { return 0.0; }
  template <class V>
  static void Term(V& magnitude) { magnitude = magnitude * magnitude * magnitude; }
  template <class V>
  static void Combine(V& sum, const V& term) { sum = sum + term; }
  static float Finish(double sum) { return static_cast<float>(std::cbrt(static_cast<double>(static_cast<float>(sum)))); }
};

static_assert(MeasurePolicy<Cubic>);

/// The named measures and the test's own.
template <class F>
void ForEachTestedMeasure(F&& f) {
  ForEachMeasure(NamedMeasures{}, f);
  f(Cubic{});
}

}  // namespace velk::testing
