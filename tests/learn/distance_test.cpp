// The two comparisons all learning rests on: the single-precision distance
// with the rounding points of each measure, and the strict output tolerance.
#include "learn/distance.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "store/settings.h"

namespace velk {
namespace {

constexpr double kNan = std::numeric_limits<double>::quiet_NaN();

struct DistanceCase {
  const char* name;
  Metric measure;
  std::vector<double> a;
  std::vector<double> b;
  float expected;
};

const DistanceCase kDistanceCases[] = {
    {"no_inputs_hamming", Metric::CityBlock, {}, {}, 0.0f},
    {"no_inputs_euclidian", Metric::Euclidean, {}, {}, 0.0f},
    {"no_inputs_square", Metric::Chebyshev, {}, {}, 0.0f},
    {"euclidian_three_four_five", Metric::Euclidean, {0, 0}, {3, 4}, 5.0f},
    {"square_largest_difference", Metric::Chebyshev, {1, -7, 2}, {0, 0, 0}, 7.0f},
    {"hamming_sum_of_differences", Metric::CityBlock, {1, -7, 2}, {0, 0, 0}, 10.0f},
    // The double 0.1 rounded once to single precision, not kept as a double.
    {"hamming_rounds_to_single", Metric::CityBlock, {0.1}, {0}, 0.1f},
    // The sum is rounded to single precision before the root: the root of
    // the double sum, rounded, would be 1.11803448.
    {"euclidian_root_of_the_rounded_sum", Metric::Euclidean, {1.0000001999999999, 0.50000060000000002}, {0, 0}, 1.11803436f},
    // Hamming adds in double and rounds once: rounding after each step would
    // lose both halves of the last place and give 1.
    {"hamming_double_sum_rounded_once", Metric::CityBlock, {1.0, 0x1p-24, 0x1p-24}, {0, 0, 0}, 1.0f + 0x1p-23f},
    // Square keeps the largest difference, then rounds it.
    {"square_rounds_the_maximum", Metric::Chebyshev, {0.3, 0.1}, {0, 0}, 0.3f},
    {"symmetric_negative_differences", Metric::CityBlock, {-1.5, 2.0}, {1.5, -2.0}, 7.0f},
    {"unknown_measure_is_zero", static_cast<Metric>(3), {1, 2}, {5, 9}, 0.0f},
    {"negative_measure_is_zero", static_cast<Metric>(-1), {1, 2}, {5, 9}, 0.0f},
};

class InputDistanceTest : public ::testing::TestWithParam<DistanceCase> {};

TEST_P(InputDistanceTest, GivesTheSinglePrecisionDistance) {
  const DistanceCase& c = GetParam();
  const auto n = static_cast<std::uint32_t>(c.a.size());
  const float forward = InputDistance(c.a.data(), c.b.data(), n, c.measure);
  const float backward = InputDistance(c.b.data(), c.a.data(), n, c.measure);
  EXPECT_EQ(std::bit_cast<std::uint32_t>(forward), std::bit_cast<std::uint32_t>(c.expected))
      << forward << " vs " << c.expected;
  EXPECT_EQ(std::bit_cast<std::uint32_t>(forward), std::bit_cast<std::uint32_t>(backward));
}

INSTANTIATE_TEST_SUITE_P(Measures, InputDistanceTest, ::testing::ValuesIn(kDistanceCases),
                         [](const ::testing::TestParamInfo<DistanceCase>& info) { return info.param.name; });

TEST(InputDistance, HammingOfOneTenthIsTheFloatNotTheDouble) {
  const double a[] = {0.1};
  const double b[] = {0.0};
  const double d = InputDistance(a, b, 1, Metric::CityBlock);
  EXPECT_EQ(d, static_cast<double>(0.1f));
  EXPECT_NE(d, 0.1);
}

// Square keeps its maximum in double and rounds once; that must equal the
// running single-precision maximum the measure is stated with, also where
// neighbouring differences round to one float or are NaN or infinite.
TEST(InputDistance, SquareEqualsTheRunningSinglePrecisionMaximum) {
  std::mt19937_64 random(20261224);
  const double base[] = {1.0, 1.0 + 0x1p-30, 1.0 - 0x1p-30, 1.0 + 0x1p-24, 3.4e38, 3.5e38, 1e300, kNan, 0.0, -2.5};
  for (int trial = 0; trial < 20000; ++trial) {
    const std::uint32_t n = static_cast<std::uint32_t>(random() % 6);
    std::vector<double> a(n), b(n, 0.0);
    for (double& v : a) {
      v = base[random() % std::size(base)];
      if (random() % 3 == 0) v = std::ldexp(static_cast<double>(random() % 4096), -static_cast<int>(random() % 40));
    }
    float running = 0.0f;
    for (std::uint32_t f = 0; f < n; ++f) {
      const double d = std::fabs(a[f] - b[f]);
      if (d > static_cast<double>(running)) running = static_cast<float>(d);
    }
    const float measured = InputDistance(a.data(), b.data(), n, Metric::Chebyshev);
    ASSERT_EQ(std::bit_cast<std::uint32_t>(measured), std::bit_cast<std::uint32_t>(running)) << "trial " << trial;
  }
}

struct AgreeCase {
  const char* name;
  double delta;
  std::vector<double> a;
  std::vector<double> b;
  int expected;
};

const AgreeCase kAgreeCases[] = {
    {"no_outputs_agree", 0.05, {}, {}, 1},
    {"difference_equal_to_delta_disagrees", 0.5, {1.0}, {1.5}, 0},
    {"difference_below_delta_agrees", 0.5, {1.0}, {1.4}, 1},
    {"only_second_output_differs", 0.5, {1.0, 2.0}, {1.0, 2.5}, 0},
    {"every_output_close", 0.05, {1.0, 2.0}, {1.01, 1.99}, 1},
    {"itself_with_positive_delta", 0.05, {3.0}, {3.0}, 1},
    {"itself_with_zero_delta", 0.0, {3.0}, {3.0}, 0},
    {"nan_output_disagrees", 0.05, {kNan}, {kNan}, 0},
};

class OutputsAgreeTest : public ::testing::TestWithParam<AgreeCase> {};

TEST_P(OutputsAgreeTest, UsesTheStrictTolerance) {
  const AgreeCase& c = GetParam();
  const auto n = static_cast<std::uint32_t>(c.a.size());
  EXPECT_EQ(OutputsAgree(c.a.data(), c.b.data(), n, c.delta), c.expected);
  EXPECT_EQ(OutputsAgree(c.b.data(), c.a.data(), n, c.delta), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Tolerance, OutputsAgreeTest, ::testing::ValuesIn(kAgreeCases),
                         [](const ::testing::TestParamInfo<AgreeCase>& info) { return info.param.name; });

TEST(OutputsAgree, WorkbenchFormReadsTheTableAndDelta) {
  Workbench wb;
  wb.table.Reshape(1, 1, 2);
  wb.table.outputs(0)[0] = 1.0;
  wb.table.outputs(1)[0] = 1.5;
  wb.settings.DELTA = 0.5;
  EXPECT_EQ(OutputsAgree(wb, 0, 1), 0);
  wb.settings.DELTA = 0.6;
  EXPECT_EQ(OutputsAgree(wb, 1, 0), 1);
}

}  // namespace
}  // namespace velk
