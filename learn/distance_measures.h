// Each distance measure written once as its steps: the start of the sum, one
// feature accumulated, and the finished single-precision distance. The scalar
// InputDistance, the chunk kernels of the training sweeps and the classifier
// all instantiate these steps, and WithMeasure is the one choice among them.
#pragma once

#include <cmath>
#include <cstdint>

#include "store/settings.h"

namespace velk::measure {

/// Sum of absolute differences, added in double and rounded once at the end.
struct CityBlock {
  static constexpr double Start() { return 0.0; }
  static double Accumulate(double sum, double a, double b) { return sum + std::fabs(a - b); }
  static float Finish(double sum) { return static_cast<float>(sum); }
};

/// Root of the sum of squares: the double sum rounded to single precision,
/// then its root rounded again.
struct Euclidean {
  static constexpr double Start() { return 0.0; }
  static double Accumulate(double sum, double a, double b) {
    const double d = a - b;
    return sum + d * d;
  }
  static float Finish(double sum) { return static_cast<float>(std::sqrt(static_cast<double>(static_cast<float>(sum)))); }
};

/// Largest absolute difference. The running maximum in double, rounded once,
/// equals a running single-precision maximum: rounding is monotonic and a
/// NaN difference never wins.
struct Chebyshev {
  static constexpr double Start() { return 0.0; }
  static double Accumulate(double max, double a, double b) {
    const double d = std::fabs(a - b);
    return d > max ? d : max;
  }
  static float Finish(double max) { return static_cast<float>(max); }
};

/// Any other Metric value: every distance is 0.
struct Unknown {
  static constexpr double Start() { return 0.0; }
  static double Accumulate(double sum, double, double) { return sum; }
  static float Finish(double) { return 0.0f; }
};

}  // namespace velk::measure

namespace velk {

/// Calls f with the steps of `measure` (a value of one of the
/// structs above; measure::Unknown for any value outside the table).
template <class F>
decltype(auto) WithMeasure(Metric measure, F&& f) {
  switch (measure) {
    case Metric::CityBlock: return f(measure::CityBlock{});
    case Metric::Euclidean: return f(measure::Euclidean{});
    case Metric::Chebyshev: return f(measure::Chebyshev{});
    default: return f(measure::Unknown{});
  }
}

/// The distance under Measure of the n features of a and b.
template <class Measure>
float MeasureDistance(const double* a, const double* b, std::uint32_t n) {
  double sum = Measure::Start();
  for (std::uint32_t f = 0; f < n; ++f) sum = Measure::Accumulate(sum, a[f], b[f]);
  return Measure::Finish(sum);
}

}  // namespace velk
