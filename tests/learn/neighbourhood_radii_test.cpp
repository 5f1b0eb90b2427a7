// Neighbourhood radii: the worked examples of both modes, the order in which
// ALPHA and EPSILON apply, the feature choice (count, wider gap, lower
// feature), imported rows and the flags that do not matter.
#include "learn/neighbourhood_radii.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "store/settings.h"
#include "tests/support/test_support.h"

namespace velk {
namespace {

struct Row {
  std::vector<double> inputs;
  double output;
  int active = 1;
};

void Fill(Workbench& wb, LearnMode mode, const std::vector<Row>& rows) {
  const auto numInputs = static_cast<std::uint32_t>(rows.empty() ? 0 : rows[0].inputs.size());
  wb.settings.LEARN_MODE = mode;
  wb.table.Reshape(numInputs, 1, static_cast<std::uint32_t>(rows.size()));
  ResetInstanceFlags(wb.table);
  for (std::size_t k = 0; k < rows.size(); ++k) {
    for (std::uint32_t f = 0; f < numInputs; ++f) wb.table.inputs(k)[f] = rows[k].inputs[f];
    wb.table.outputs(k)[0] = rows[k].output;
    wb.table.active(k) = rows[k].active;
  }
}

std::vector<double> Radii(const Workbench& wb, std::size_t k) {
  return std::vector<double>(wb.table.radii(k), wb.table.radii(k) + wb.table.NumInputs);
}

struct RadiiCase {
  const char* name;
  LearnMode mode;
  Metric measure;
  double ALPHA;
  double EPSILON;
  std::vector<Row> rows;
  std::vector<std::vector<double>> expected;  // per row; VELK-1 checks element 0 only
};

constexpr double kBound = UnboundedRadius;

const RadiiCase kCases[] = {
    // P = (0,0) out 0; Q = (1,0), R = (0,2), S = (0.5,3) out 1. For P, feature
    // 1 wins the tie of counts (2 and 2) by its wider gap (2 against 0.5);
    // then only Q is left, separated on feature 0 with gap 1.
    {"velk2_worked_example",
     LearnMode::Velk2,
     Metric::CityBlock,
     1.0,
     0.001,
     {{{0, 0}, 0}, {{1, 0}, 1}, {{0, 2}, 1}, {{0.5, 3}, 1}},
     {{1.0 - 0.001, 2.0 - 0.001},
      // Q: only P conflicts, separated on feature 0; feature 1 stays open.
      {1.0 - 0.001, kBound},
      {kBound, 2.0 - 0.001},
      {kBound, 3.0 - 0.001}}},
    {"velk1_worked_example_euclidian",
     LearnMode::Velk1,
     Metric::Euclidean,
     1.0,
     0.001,
     {{{0, 0}, 0}, {{3, 4}, 1}, {{6, 8}, 0}},
     {{5.0 - 0.001}, {5.0 - 0.001}, {5.0 - 0.001}}},
    {"velk1_identical_inputs_other_outputs_negative",
     LearnMode::Velk1,
     Metric::CityBlock,
     0.5,
     0.001,
     {{{1, 1}, 0}, {{1, 1}, 1}},
     {{-0.001 * 0.5}, {-0.001 * 0.5}}},
    {"velk2_identical_inputs_other_outputs_every_feature_bounded",
     LearnMode::Velk2,
     Metric::CityBlock,
     1.0,
     0.001,
     {{{1, 1}, 0}, {{1, 1}, 1}},
     {{1e8 - 0.001, 1e8 - 0.001}, {1e8 - 0.001, 1e8 - 0.001}}},
    {"velk1_all_outputs_agree",
     LearnMode::Velk1,
     Metric::Chebyshev,
     0.5,
     0.001,
     {{{0}, 2}, {{5}, 2}, {{9}, 2}},
     {{(1e8 - 0.001) * 0.5}, {(1e8 - 0.001) * 0.5}, {(1e8 - 0.001) * 0.5}}},
    {"velk2_all_outputs_agree_unbounded",
     LearnMode::Velk2,
     Metric::CityBlock,
     1.0,
     0.001,
     {{{0, 1}, 2}, {{5, 3}, 2}},
     {{kBound, kBound}, {kBound, kBound}}},
    // VELK-1 subtracts EPSILON first, then scales; VELK-2 scales the gap,
    // then subtracts EPSILON.
    {"velk1_epsilon_then_alpha", LearnMode::Velk1, Metric::CityBlock, 0.5, 0.001, {{{0}, 0}, {{2}, 1}}, {{(2.0 - 0.001) * 0.5}, {(2.0 - 0.001) * 0.5}}},
    {"velk2_alpha_then_epsilon", LearnMode::Velk2, Metric::CityBlock, 0.5, 0.001, {{{0}, 0}, {{2}, 1}}, {{0.5 * 2.0 - 0.001}, {0.5 * 2.0 - 0.001}}},
    // The nearest distance is the strict minimum over conflicting rows only.
    {"velk1_nearest_conflicting_only",
     LearnMode::Velk1,
     Metric::CityBlock,
     1.0,
     0.0,
     {{{0}, 0}, {{0.5}, 0}, {{3}, 1}, {{-2}, 1}},
     {{2.0}, {2.5}, {2.5}, {2.0}}},
    // For P: counts 1 and 1; D(0) = 0.03 comes from Q, which feature 0 does
    // not separate (0.03 is within DELTA), and beats D(1) = 0.02.
    {"velk2_gap_over_all_unseparated",
     LearnMode::Velk2,
     Metric::CityBlock,
     1.0,
     0.001,
     {{{0, 0}, 0}, {{0.03, 5}, 1}, {{1, 0.02}, 1}},
     {{0.03 - 0.001, 5.0 - 0.001}, {kBound, 5.0 - 0.001}, {1.0 - 0.001, kBound}}},
    // A higher count wins over a wider gap: feature 0 separates two.
    {"velk2_count_before_gap",
     LearnMode::Velk2,
     Metric::CityBlock,
     1.0,
     0.0,
     {{{0, 0}, 0}, {{1, 0}, 1}, {{2, 0}, 1}, {{0, 9}, 1}},
     {{1.0, 9.0}, {1.0, kBound}, {2.0, kBound}, {kBound, 9.0}}},
    // Equal counts and equal gaps: the lower feature wins, and the second
    // feature is fixed next with the gap left.
    {"velk2_lower_feature_on_full_tie",
     LearnMode::Velk2,
     Metric::CityBlock,
     1.0,
     0.0,
     {{{0, 0}, 0}, {{1, 1}, 1}},
     {{1.0, kBound}, {1.0, kBound}}},
    // Removed rows still shut out conflicting neighbours and get radii.
    {"velk1_inactive_rows_take_part",
     LearnMode::Velk1,
     Metric::CityBlock,
     1.0,
     0.0,
     {{{0}, 0, 0}, {{1}, 1, 0}, {{4}, 0}},
     {{1.0}, {1.0}, {3.0}}},
};

class RadiiTest : public ::testing::TestWithParam<RadiiCase> {};

TEST_P(RadiiTest, ComputesTheExpectedRadii) {
  const RadiiCase& c = GetParam();
  for (const unsigned threads : {1u, 4u}) {
    SCOPED_TRACE(threads);
    Workbench wb;
    wb.training.threads = threads;
    wb.settings.DistanceMeasure = c.measure;
    wb.settings.ALPHA = c.ALPHA;
    wb.settings.EPSILON = c.EPSILON;
    Fill(wb, c.mode, c.rows);
    if (c.mode == LearnMode::Velk1) {
      ComputeScalarRadii(wb);
    } else {
      ComputeFeatureRadii(wb);
    }
    for (std::size_t k = 0; k < c.rows.size(); ++k) {
      SCOPED_TRACE(k);
      if (c.mode == LearnMode::Velk1) {
        EXPECT_EQ(wb.table.radii(k)[0], c.expected[k][0]);
      } else {
        EXPECT_EQ(Radii(wb, k), c.expected[k]);
      }
    }
    // The flags are neither read nor changed.
    for (std::size_t k = 0; k < c.rows.size(); ++k) EXPECT_EQ(wb.table.active(k), c.rows[k].active);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, RadiiTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<RadiiCase>& info) { return info.param.name; });

TEST(FeatureRadii, ImportedRowsKeepTheRadiiTheLoopDoesNotFix) {
  Workbench wb;
  Fill(wb, LearnMode::Velk2, {{{0, 0}, 0}, {{1, 0}, 1}, {{0.5, 0.5}, 0}});
  for (std::size_t k = 0; k < 3; ++k) {
    wb.table.radii(k)[0] = 7.0;
    wb.table.radii(k)[1] = 8.0;
  }
  wb.settings.EPSILON = 0.0;
  wb.settings.RulesImported = 1;
  wb.settings.InstancesBeforeImport = 2;
  ComputeFeatureRadii(wb);
  // Rows before the import are reset; row 2 came from a rule: feature 0 is
  // fixed by its separation from row 1, feature 1 keeps its imported 8.
  EXPECT_EQ(Radii(wb, 0), (std::vector<double>{1.0, kBound}));
  EXPECT_EQ(Radii(wb, 2), (std::vector<double>{0.5, 8.0}));

  wb.settings.RulesImported = 0;
  ComputeFeatureRadii(wb);
  EXPECT_EQ(Radii(wb, 2), (std::vector<double>{0.5, kBound}));
}

TEST(ScalarRadii, RulesImportedPlaysNoPart) {
  Workbench wb;
  Fill(wb, LearnMode::Velk1, {{{0}, 0}, {{3}, 1}});
  wb.table.radii(1)[0] = 42.0;
  wb.settings.EPSILON = 0.0;
  wb.settings.RulesImported = 1;
  wb.settings.InstancesBeforeImport = 1;
  ComputeScalarRadii(wb);
  EXPECT_EQ(wb.table.radii(1)[0], 3.0);
}

TEST(Radii, EmptyTableDoesNothing) {
  for (const LearnMode mode : {LearnMode::Velk1, LearnMode::Velk2}) {
    Workbench wb;
    wb.settings.DisplayInfo = 1;
    testing::RecordingDisplay display;
    wb.SetDisplay(&display);
    wb.settings.LEARN_MODE = mode;
    ComputeScalarRadii(wb);
    ComputeFeatureRadii(wb);
    EXPECT_TRUE(display.calls.empty());
  }
}

TEST(Radii, GreenBarEndsFullOnlyWithDisplayInfo) {
  for (const LearnMode mode : {LearnMode::Velk1, LearnMode::Velk2}) {
    for (const int displayInfo : {0, 1}) {
      SCOPED_TRACE(::testing::Message() << "mode " << Number(mode) << " DisplayInfo " << displayInfo);
      Workbench wb;
      std::vector<Row> rows;
      for (int k = 0; k < 300; ++k) rows.push_back(Row{{k * 0.5, k * 0.25}, static_cast<double>(k % 3)});
      Fill(wb, mode, rows);
      wb.settings.DisplayInfo = displayInfo;
      testing::RecordingDisplay display;
      wb.SetDisplay(&display);
      if (mode == LearnMode::Velk1) {
        ComputeScalarRadii(wb);
      } else {
        ComputeFeatureRadii(wb);
      }
      if (displayInfo == 0) {
        EXPECT_TRUE(display.calls.empty());
        continue;
      }
      ASSERT_FALSE(display.calls.empty());
      EXPECT_EQ(display.calls.back(), "ShowProgress 1 green 300/300");
      for (const std::string& call : display.calls) EXPECT_EQ(call.rfind("ShowProgress 1 green ", 0), 0u) << call;
    }
  }
}

}  // namespace
}  // namespace velk
