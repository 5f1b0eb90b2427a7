// Choosing the predicting instance and its confidence factor: containment
// over distance, the tie rules, single-precision scores, the 1e8 limit, and
// the finite values where the quotient is undefined.
#include "learn/classification.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <optional>
#include <random>
#include <sstream>
#include <vector>

#include "learn/distance.h"
#include "learn/measure_table.h"
#include "learn/reference/literal_classification.h"
#include "store/settings.h"

namespace velk {
namespace {

// Puts small tables before ClassifyExample and ConfidenceFactor and checks which row is chosen and
// with what confidence. Each ClassifyCase carries its settings, rows, example and expected result;
// Fill copies the rows and settings into a fresh Workbench, the classifier returns an optional row
// index, and that index is passed on to ConfidenceFactor. A second test draws thousands of random
// tables and demands the same choice as reference::LiteralClassify, without looking at the
// confidence factor. The last test computes one factor twice and changes the row's processed flag
// in between. No table is shared between tests, so their order does not matter.
struct Row {
  std::vector<double> inputs;
  std::vector<double> radii;
  // Defaults to active so that a case can leave it out; a removed row spells out a third field, as
  // in {{2}, {1}, 0}.
  int active = 1;
};

struct ClassifyCase {
  const char* name;
  LearnMode mode;
  Metric measure;
  std::uint32_t numInputs;
  std::vector<Row> rows;
  std::vector<double> example;
  // Empty when no row may be chosen, which is an expected result of its own and not a failure.
  std::optional<std::uint32_t> chosen;
  double cf;  // checked only when an instance is chosen
};

// Each row must bring at least numInputs inputs and radii, because the loops read that many
// without checking. A Velk1 case with two inputs therefore still writes a second radius, such as
// the 0 in {1, 0}, although its expected factor uses just the first. Outputs are not filled in,
// since these tests compare none.
void Fill(Workbench& wb, LearnMode mode, Metric measure, std::uint32_t numInputs, const std::vector<Row>& rows) {
  wb.settings.LEARN_MODE = mode;
  wb.settings.DistanceMeasure = measure;
  wb.table.Reshape(numInputs, 1, static_cast<std::uint32_t>(rows.size()));
  for (std::size_t k = 0; k < rows.size(); ++k) {
    for (std::uint32_t f = 0; f < numInputs; ++f) {
      wb.table.inputs(k)[f] = rows[k].inputs[f];
      wb.table.radii(k)[f] = rows[k].radii[f];
    }
    wb.table.active(k) = rows[k].active;
  }
}

constexpr double kNan = std::numeric_limits<double>::quiet_NaN();
const std::optional<std::uint32_t> kNone;

// The expected factors are worked out by hand. Under Velk1 the factor is 1 - distance / radius:
// distance 2.5 in radius 5 gives 0.5, distance 5 against radius 1 gives -4, and a radius of zero
// or below gives 1. Under Velk2 it is the mean of 1 - difference / radius over the features:
// differences 0.5 and 1 in radii 1 and 2 give 0.5. A zero radius there counts 1 for a matching
// feature and 0 otherwise, so differences 0.2 and 0.5 in radii 0 and 1 give (0 + 0.5) / 2 = 0.25.
const ClassifyCase kCases[] = {
    {"v1_example_on_instance", LearnMode::Velk1, Metric::CityBlock, 2, {{{3, 4}, {1, 0}}}, {3, 4}, 0, 1.0},
    {"v1_distance_equal_to_radius_is_contained_cf0",
     LearnMode::Velk1,
     Metric::CityBlock,
     2,
     {{{9, 9}, {1, 0}}, {{0, 0}, {1, 0}}, {{0.25, 0}, {0.5, 0}}},
     {0.5, 0.5},
     1,
     0.0},
    {"v1_square_measure_half_way", LearnMode::Velk1, Metric::Chebyshev, 2, {{{0, 0}, {1, 0}}}, {0.5, 0.5}, 0, 0.5},
    {"v1_lowest_containing_wins_over_closer",
     LearnMode::Velk1,
     Metric::CityBlock,
     2,
     {{{0, 0}, {5, 0}}, {{1, 1}, {5, 0}}},
     {1, 1},
     0,
     0.6},
    {"v1_containing_wins_over_nearer", LearnMode::Velk1, Metric::CityBlock, 1, {{{0}, {0.1}}, {{3}, {5}}}, {0.5}, 1, 1.0 - 2.5 / 5},
    {"v1_equal_distances_lower_index", LearnMode::Velk1, Metric::CityBlock, 1, {{{0}, {0.1}}, {{2}, {0.1}}}, {1}, 0, 1.0 - 1 / 0.1},
    // 1 and 1-1e-9 are the same single-precision score: the lower index wins
    // although the later instance is closer in double precision.
    {"v1_scores_tie_in_single_precision", LearnMode::Velk1, Metric::CityBlock, 1, {{{0}, {0.5}}, {{2 - 1e-9}, {0.5}}}, {1}, 0, -1.0},
    // The distance 0.1 rounds up to 0.100000001490116 and so lies outside a
    // radius of the double 0.1.
    {"v1_rounded_distance_outside_double_radius",
     LearnMode::Velk1,
     Metric::CityBlock,
     1,
     {{{0}, {0.1}}, {{5}, {10}}},
     {0.1},
     1,
     1.0 - 4.9000000953674316 / 10},
    {"v1_inactive_instance_on_the_example", LearnMode::Velk1, Metric::CityBlock, 1, {{{2}, {1}, 0}, {{7}, {1}}}, {2}, 1, -4.0},
    {"v1_radius_zero_cf_one", LearnMode::Velk1, Metric::CityBlock, 1, {{{0}, {0}}}, {0.5}, 0, 1.0},
    {"v1_negative_radius_cf_one", LearnMode::Velk1, Metric::CityBlock, 1, {{{0}, {-2}}}, {0.5}, 0, 1.0},
    {"v1_no_inputs_contained_cf_one", LearnMode::Velk1, Metric::CityBlock, 0, {{{}, {}}, {{}, {}}}, {}, 0, 1.0},
    {"v1_no_active_instance", LearnMode::Velk1, Metric::CityBlock, 1, {{{0}, {1}, 0}, {{1}, {1}, 0}}, {0}, kNone, 0},
    {"v1_empty_table", LearnMode::Velk1, Metric::CityBlock, 2, {}, {0, 0}, kNone, 0},
    {"v1_score_exactly_1e8_never_chosen", LearnMode::Velk1, Metric::CityBlock, 1, {{{0}, {1}}}, {1e8}, kNone, 0},
    {"v1_score_above_1e8_never_chosen", LearnMode::Velk1, Metric::Euclidean, 1, {{{0}, {1}}}, {3e8}, kNone, 0},
    {"v1_just_below_1e8_chosen", LearnMode::Velk1, Metric::CityBlock, 1, {{{0}, {1}}}, {99999992}, 0, 1.0 - 99999992},
    {"v1_nan_example_unclassified", LearnMode::Velk1, Metric::CityBlock, 1, {{{0}, {1}}}, {kNan}, kNone, 0},
    {"v1_unknown_measure_contains_everything", LearnMode::Velk1, static_cast<Metric>(7), 1, {{{0}, {0}}, {{5}, {1}}}, {5}, 0, 1.0},

    {"v2_box_contains", LearnMode::Velk2, Metric::CityBlock, 2, {{{0, 0}, {1, 2}}}, {0.5, 1}, 0, 0.5},
    {"v2_box_border_cf0", LearnMode::Velk2, Metric::CityBlock, 2, {{{0, 0}, {0.5, 0.25}}}, {0.5, -0.25}, 0, 0.0},
    {"v2_lowest_containing_wins", LearnMode::Velk2, Metric::CityBlock, 1, {{{9}, {0.1}}, {{0}, {4}}, {{1}, {4}}}, {1}, 1, 0.75},
    // City-block picks instance 1 (1.5 < 2); Square and Euclidian would pick 0.
    {"v2_fallback_city_block_under_square",
     LearnMode::Velk2,
     Metric::Chebyshev,
     2,
     {{{1, 1}, {0.1, 0.1}}, {{1.5, 0}, {0.1, 0.1}}},
     {0, 0},
     1,
     ((1 - 1.5 / 0.1) + 1) / 2},
    {"v2_fallback_city_block_under_euclidian",
     LearnMode::Velk2,
     Metric::Euclidean,
     2,
     {{{1, 1}, {0.1, 0.1}}, {{1.5, 0}, {0.1, 0.1}}},
     {0, 0},
     1,
     ((1 - 1.5 / 0.1) + 1) / 2},
    {"v2_one_feature_outside_is_not_contained",
     LearnMode::Velk2,
     Metric::CityBlock,
     2,
     {{{0, 0}, {5, 0.125}}, {{3, 0}, {0.1, 9}}},
     {0, 0.25},
     0,
     0.0},
    {"v2_fallback_equal_sums_lower_index",
     LearnMode::Velk2,
     Metric::CityBlock,
     2,
     {{{2, 0}, {0.5, 0.5}}, {{0, 2}, {0.5, 0.5}}},
     {0, 0},
     0,
     ((1 - 4.0) + 1) / 2},
    {"v2_inactive_box_on_the_example", LearnMode::Velk2, Metric::CityBlock, 1, {{{0}, {1}, 0}, {{3}, {0.5}}}, {0}, 1, -5.0},
    {"v2_unbounded_feature_almost_one",
     LearnMode::Velk2,
     Metric::CityBlock,
     2,
     {{{0, 0}, {UnboundedRadius, 1}}},
     {50, 0},
     0,
     ((1 - 50 / UnboundedRadius) + 1) / 2},
    {"v2_zero_radius_matching_feature", LearnMode::Velk2, Metric::CityBlock, 2, {{{0, 0}, {0, 1}}}, {0, 0.5}, 0, 0.75},
    {"v2_zero_radius_feature_off_by_some", LearnMode::Velk2, Metric::CityBlock, 2, {{{0, 0}, {0, 1}}}, {0.2, 0.5}, 0, 0.25},
    {"v2_negative_zero_radius", LearnMode::Velk2, Metric::CityBlock, 1, {{{1}, {-0.0}}}, {1}, 0, 1.0},
    {"v2_no_inputs_cf_one", LearnMode::Velk2, Metric::CityBlock, 0, {{{}, {}}}, {}, 0, 1.0},
    {"v2_every_sum_at_least_1e8", LearnMode::Velk2, Metric::CityBlock, 2, {{{0, 0}, {1, 1}}}, {5e7, 5e7}, kNone, 0},
    {"v2_no_active_box", LearnMode::Velk2, Metric::CityBlock, 1, {{{0}, {1}, 0}}, {0}, kNone, 0},
};

class Classify : public ::testing::TestWithParam<ClassifyCase> {};

TEST_P(Classify, ChoosesAndScores) {
  const ClassifyCase& c = GetParam();
  Workbench wb;
  Fill(wb, c.mode, c.measure, c.numInputs, c.rows);
  const std::optional<std::uint32_t> chosen = ClassifyExample(wb, c.example.data());
  // A wrong choice ends the case here, so ConfidenceFactor is not asked about a row for which no
  // value was worked out.
  ASSERT_EQ(chosen, c.chosen);
  if (!chosen) return;
  const double cf = ConfidenceFactor(wb, *chosen, c.example.data());
  // Dividing by a zero radius would give infinity or NaN, so finiteness is checked apart from the
  // value.
  EXPECT_TRUE(std::isfinite(cf));
  // Tolerates four units in the last place, because an expectation written as 1.0 - 2.5 / 5 need
  // not round in the same steps as the tested code.
  EXPECT_DOUBLE_EQ(cf, c.cf);
}

// The case name becomes part of the test name, so it must be unique and consist of letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, Classify, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<ClassifyCase>& info) { return info.param.name; });

// Small random tables on a coarse grid, so that ties, borders and the 1e8
// limit all occur, give the literal choice in both modes and every measure.
TEST(Classify, AgreesWithTheLiteralAlgorithmOnRandomTables) {
  // The fixed seed repeats the same tables on each run with the same standard library, so a
  // reported trial number can be reproduced.
  std::mt19937 random(20261222);
  // One difference of 6e7 stays below the 1e8 limit, while two of them add up to 1.2e8 under
  // city-block and pass it. 0.1 and 1.0 / 3 have no exact binary form and so bring in rounding.
  const double grid[] = {0, 0.25, 0.5, 1, 1.5, 2, -1, 6e7, 0.1, 1.0 / 3};
  const double radiusGrid[] = {0, 0.25, 0.5, 1, 2, -0.5, UnboundedRadius};
  // The array is taken by reference to keep its length for std::size; the distribution includes
  // its upper bound, hence the - 1.
  auto pick = [&random](const auto& values) {
    return values[std::uniform_int_distribution<std::size_t>(0, std::size(values) - 1)(random)];
  };
  for (int trial = 0; trial < 3000; ++trial) {
    Workbench wb;
    const std::uint32_t numInputs = std::uniform_int_distribution<std::uint32_t>(0, 4)(random);
    const std::uint32_t rows = std::uniform_int_distribution<std::uint32_t>(0, 23)(random);
    // Even and odd trials alternate the mode while the measure follows trial / 2, so trials 0 and
    // 1 run both modes on one measure and trials 2 and 3 on the next.
    wb.settings.LEARN_MODE = static_cast<LearnMode>(trial % 2);
    // Every named measure, then one number outside the table (every distance 0).
    wb.settings.DistanceMeasure = static_cast<Metric>((trial / 2) % static_cast<int>(kMeasureNames.size() + 1));
    wb.table.Reshape(numInputs, 1, rows);
    for (std::uint32_t k = 0; k < rows; ++k) {
      for (std::uint32_t f = 0; f < numInputs; ++f) {
        wb.table.inputs(k)[f] = pick(grid);
        wb.table.radii(k)[f] = pick(radiusGrid);
      }
      // Runs of removed rows, so whole blocks of them occur.
      wb.table.active(k) = trial % 5 == 0 ? random() % 6 == 0 : random() % 4 != 0;
    }
    std::vector<double> x(numInputs);
    for (double& v : x) v = pick(grid);
    SCOPED_TRACE(::testing::Message() << "trial " << trial);
    const std::optional<std::uint32_t> expected = reference::LiteralClassify(wb, x.data());
    // The lambda after the assertion runs only on a mismatch, so passing trials do not pay for
    // printing their table.
    ASSERT_EQ(ClassifyExample(wb, x.data()), expected) << [&] {
      std::ostringstream text;
      for (std::uint32_t k = 0; k < rows; ++k) {
        // Marks an active row with "a" and a removed one with "-", followed by its input/radius
        // pairs; the example's own inputs form the last line.
        text << k << (wb.table.active(k) ? " a " : " - ");
        for (std::uint32_t f = 0; f < numInputs; ++f)
          text << wb.table.inputs(k)[f] << "/" << wb.table.radii(k)[f] << " ";
        text << "\n";
      }
      for (double v : x) text << v << " ";
      return text.str();
    }();
  }
}

TEST(ConfidenceFactor, SameOnEveryCallAndIndependentOfProcessed) {
  Workbench wb;
  Fill(wb, LearnMode::Velk2, Metric::CityBlock, 2, {{{0, 0}, {1, 2}}});
  const double x[] = {0.5, 1};
  const double first = ConfidenceFactor(wb, 0, x);
  wb.table.processed(0) = 1;
  // Comparing bit patterns is stricter than comparing doubles: it would also tell 0.0 from -0.0.
  EXPECT_EQ(std::bit_cast<std::uint64_t>(ConfidenceFactor(wb, 0, x)), std::bit_cast<std::uint64_t>(first));
}

}  // namespace
}  // namespace velk
