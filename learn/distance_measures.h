// Each distance measure written once, as a whole policy: the term of one
// feature's difference and how terms combine, the start of the sum and the
// finished single-precision distance, and what the index and the plots ask
// of it. The scalar InputDistance and, through a measure's kernels
// (learn/measure_kernels_of.h), the chunk kernels of the training sweeps,
// the index's bounds and leaf sums, the pruning's counts and the classifier
// all instantiate these structs; MeasurePolicy checks that one says
// everything, and WithMeasure is the one choice among the measures of
// NamedMeasures.
#pragma once

#include <cmath>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "store/learning_settings.h"

namespace velk::measure {

/// How a neighbourhood of one radius meets a plane through its centre.
enum class Ball { Diamond, Circle, Square };

/// The scalar step every measure shares: the term of one difference, combined
/// into the sum, in double.
template <class M>
struct Steps {
  static double Accumulate(double sum, double a, double b) {
    const double d = a - b;
    double term = M::kTermIgnoresSign ? d : std::fabs(d);
    M::Term(term);
    M::Combine(sum, term);
    return sum;
  }
};

/// Sum of absolute differences, added in double and rounded once at the end.
struct CityBlock : Steps<CityBlock> {
  static constexpr Metric kMetric = Metric::CityBlock;
  static constexpr bool kMaximum = false;
  static constexpr bool kTermIgnoresSign = false;
  static constexpr bool kFinishKeepsSum = true;
  static constexpr bool kByteScreen = true;
  static constexpr bool kTriangle = true;
  static constexpr Ball kBall = Ball::Diamond;
  static constexpr double Start() { return 0.0; }
  template <class V>
  static void Term(V&) {}
  template <class V>
  static void Combine(V& sum, const V& term) { sum = sum + term; }
  static float Finish(double sum) { return static_cast<float>(sum); }
};

/// Root of the sum of squares: the double sum rounded to single precision,
/// then its root rounded again.
struct Euclidean : Steps<Euclidean> {
  static constexpr Metric kMetric = Metric::Euclidean;
  static constexpr bool kMaximum = false;
  static constexpr bool kTermIgnoresSign = true;
  static constexpr bool kFinishKeepsSum = false;
  static constexpr bool kByteScreen = false;
  static constexpr bool kTriangle = true;
  static constexpr Ball kBall = Ball::Circle;
  static constexpr double Start() { return 0.0; }
  template <class V>
  static void Term(V& d) { d = d * d; }
  template <class V>
  static void Combine(V& sum, const V& term) { sum = sum + term; }
  static float Finish(double sum) { return static_cast<float>(std::sqrt(static_cast<double>(static_cast<float>(sum)))); }
};

/// Largest absolute difference. The running maximum in double, rounded once,
/// equals a running single-precision maximum: rounding is monotonic and a
/// NaN difference never wins.
struct Chebyshev : Steps<Chebyshev> {
  static constexpr Metric kMetric = Metric::Chebyshev;
  static constexpr bool kMaximum = true;
  static constexpr bool kTermIgnoresSign = false;
  static constexpr bool kFinishKeepsSum = true;
  static constexpr bool kByteScreen = false;
  static constexpr bool kTriangle = true;
  static constexpr Ball kBall = Ball::Square;
  static constexpr double Start() { return 0.0; }
  template <class V>
  static void Term(V&) {}
  template <class V>
  static void Combine(V& max, const V& term) { max = term > max ? term : max; }
  static float Finish(double max) { return static_cast<float>(max); }
};

/// Any other Metric value: every distance is 0, drawn as a diamond.
struct Unknown : Steps<Unknown> {
  static constexpr Metric kMetric = static_cast<Metric>(-1);
  static constexpr bool kMaximum = false;
  static constexpr bool kTermIgnoresSign = true;
  static constexpr bool kFinishKeepsSum = false;
  static constexpr bool kByteScreen = false;
  static constexpr Ball kBall = Ball::Diamond;
  static constexpr double Start() { return 0.0; }
  template <class V>
  static void Term(V& x) { x = V{}; }
  template <class V>
  static void Combine(V&, const V&) {}
  static float Finish(double) { return 0.0f; }
};

/// The vectors the index computes its bounds and leaf sums in.
using FloatOctet = float __attribute__((vector_size(32)));
using DoubleQuad = double __attribute__((vector_size(32)));

}  // namespace velk::measure

namespace velk {

/// Everything any code asks of a distance measure. Term turns a difference
/// (its magnitude unless kTermIgnoresSign) into a non-negative term, in
/// place, that does not fall as the magnitude grows, in at most two rounded
/// operations; Combine adds a term to the sum (or keeps the larger one,
/// kMaximum), the same operations for scalars and lane by lane for vectors;
/// Finish rounds a sum to single precision first, then turns it into the
/// distance, and never falls as the sum grows (kFinishKeepsSum: it gives back
/// any single-precision sum as it is). The
/// index's bounds rest on these (learn/index/). kByteScreen: the sum is
/// the city-block one, which the index may screen by byte codes. A measure
/// that also says kTriangle true keeps the triangle inequality to within a
/// ten-thousandth (an exact metric rounded to single precision): the pruning
/// then knows two balls far enough apart share no row. kBall: how
/// the plots draw a neighbourhood of one radius. (Vectors go by reference:
/// no 256-bit value crosses a call in the portable code.)
template <class M>
concept MeasurePolicy = requires(double s, float f, measure::FloatOctet o, measure::DoubleQuad q) {
  { M::kMetric } -> std::convertible_to<Metric>;
  { std::bool_constant<M::kMaximum>{} };
  { std::bool_constant<M::kTermIgnoresSign>{} };
  { std::bool_constant<M::kFinishKeepsSum>{} };
  { std::bool_constant<M::kByteScreen>{} };
  { M::kBall } -> std::convertible_to<measure::Ball>;
  { M::Start() } -> std::same_as<double>;
  { M::Accumulate(s, s, s) } -> std::same_as<double>;
  { M::Finish(s) } -> std::same_as<float>;
  { M::Term(s) } -> std::same_as<void>;
  { M::Term(f) } -> std::same_as<void>;
  { M::Term(o) } -> std::same_as<void>;
  { M::Term(q) } -> std::same_as<void>;
  { M::Combine(s, s) } -> std::same_as<void>;
  { M::Combine(f, f) } -> std::same_as<void>;
  { M::Combine(o, o) } -> std::same_as<void>;
  { M::Combine(q, q) } -> std::same_as<void>;
};

/// A list of measures, each a whole policy.
template <MeasurePolicy... Measures>
struct MeasureList {
  static constexpr std::size_t size = sizeof...(Measures);
};

/// f(M{}) for each measure M of the list, in its order.
template <MeasurePolicy... Measures, class F>
void ForEachMeasure(MeasureList<Measures...>, F&& f) {
  (f(Measures{}), ...);
}

/// Every measure a setting can choose, in the order of their Metric numbers.
using NamedMeasures = MeasureList<measure::CityBlock, measure::Euclidean, measure::Chebyshev>;

static_assert(MeasurePolicy<measure::Unknown>);

namespace measure {

template <class F, MeasurePolicy First, MeasurePolicy... Rest>
decltype(auto) Choose(Metric m, F& f, MeasureList<First, Rest...>) {
  if (m == First::kMetric) return f(First{});
  if constexpr (sizeof...(Rest) == 0) {
    return f(Unknown{});
  } else {
    return Choose(m, f, MeasureList<Rest...>{});
  }
}

}  // namespace measure

/// Calls f with the policy of `metric` (a value of one of the structs of
/// NamedMeasures; measure::Unknown for any value outside them).
template <class F>
decltype(auto) WithMeasure(Metric metric, F&& f) {
  return measure::Choose(metric, f, NamedMeasures{});
}

/// Whether `metric` is one of NamedMeasures.
inline bool KnownMeasure(Metric metric) {
  return WithMeasure(metric, [](auto m) { return !std::is_same_v<decltype(m), measure::Unknown>; });
}

/// The distance under Measure of the n features of a and b.
template <class Measure>
float MeasureDistance(const double* a, const double* b, std::uint32_t n) {
  double sum = Measure::Start();
  for (std::uint32_t f = 0; f < n; ++f) sum = Measure::Accumulate(sum, a[f], b[f]);
  return Measure::Finish(sum);
}

}  // namespace velk
