// The measure table and the dispatch agree: every named measure has its own
// steps, numbered from 0 without gaps; any other number measures 0.
#include "learn/measure_table.h"

#include <gtest/gtest.h>

#include <cmath>
#include <type_traits>

#include "learn/distance.h"
#include "learn/distance_measures.h"

namespace velk {
namespace {

// A measure of its scalar steps alone, without what the index and the plots
// ask of it, is refused at compile time.
struct OnlySteps {
  static constexpr double Start() { return 0.0; }
  static double Accumulate(double sum, double a, double b) { return sum + std::fabs(a - b); }
  static float Finish(double sum) { return static_cast<float>(sum); }
};
static_assert(!MeasurePolicy<OnlySteps>);

TEST(MeasureTable, TheTypeListAndTheNamesAgree) {
  ASSERT_EQ(NamedMeasures::size, kMeasureNames.size());
  std::size_t k = 0;
  ForEachMeasure(NamedMeasures{}, [&](auto m) {
    EXPECT_EQ(decltype(m)::kMetric, kMeasureNames[k].number);
    const bool chosen = WithMeasure(kMeasureNames[k].number, [](auto c) { return std::is_same_v<decltype(c), decltype(m)>; });
    EXPECT_TRUE(chosen);
    EXPECT_TRUE(KnownMeasure(kMeasureNames[k].number));
    ++k;
  });
  EXPECT_FALSE(KnownMeasure(static_cast<Metric>(kMeasureNames.size())));
}

TEST(MeasureTable, EveryNamedMeasureHasItsOwnStepsAndOthersMeasureZero) {
  const double a[] = {0.0, 0.0};
  const double b[] = {3.0, 4.0};
  const float expected[] = {7.0f, 5.0f, 4.0f};  // Hamming, Euclidian, Square
  ASSERT_EQ(std::size(expected), kMeasureNames.size());
  for (std::size_t k = 0; k < kMeasureNames.size(); ++k) {
    const NamedMeasure& m = kMeasureNames[k];
    SCOPED_TRACE(m.commandWord);
    EXPECT_EQ(Number(m.number), static_cast<int>(k));
    EXPECT_EQ(FindMeasure(m.number), &m);
    EXPECT_EQ(InputDistance(a, b, 2, m.number), expected[k]);
    const bool known = WithMeasure(m.number, [](auto s) { return !std::is_same_v<decltype(s), measure::Unknown>; });
    EXPECT_TRUE(known);
  }
  for (const int number : {-1, 3, 1000}) {
    SCOPED_TRACE(number);
    const Metric outside = static_cast<Metric>(number);
    EXPECT_EQ(FindMeasure(outside), nullptr);
    EXPECT_EQ(InputDistance(a, b, 2, outside), 0.0f);
    EXPECT_EQ(MeasureSetupValue(outside), number);
  }
  EXPECT_EQ(kMeasureCommandWords[Number(Metric::Chebyshev)], "square");
}

}  // namespace
}  // namespace velk
