// The vote for examples outside every neighbourhood: one vote is the
// nearest-instance rule, more weigh the classes by inverse distance, an
// instance at distance 0 decides, and a test run through the kept rows
// classifies as the vote does.
#include <gtest/gtest.h>

#include <random>
#include <sstream>

#include "learn/accuracy_check.h"
#include "learn/classification.h"
#include "learn/training.h"
#include "store/instance_file.h"
#include "store/text_format.h"
#include "tests/support/test_support.h"

namespace velk {
namespace {

using velk::testing::SamplePath;

// One input; rows at `at` with class `cls`, radius 0 so that no row contains
// an example off its point.
void Line(const std::vector<std::pair<double, double>>& rows, Workbench& wb) {
  wb.table.Reshape(1, 1, static_cast<std::uint32_t>(rows.size()));
  for (std::uint32_t i = 0; i < rows.size(); ++i) {
    wb.table.inputs(i)[0] = rows[i].first;
    wb.table.outputs(i)[0] = rows[i].second;
  }
  ResetInstanceFlags(wb.table);
}

struct VoteCase {
  const char* name;
  std::vector<std::pair<double, double>> rows;
  double x;
  std::uint32_t votes;
  std::uint32_t chosen;
};

class FallbackVoteCases : public ::testing::TestWithParam<VoteCase> {};

TEST_P(FallbackVoteCases, ChoosesTheNearestOfTheWinningClass) {
  const VoteCase& c = GetParam();
  Workbench wb;
  Line(c.rows, wb);
  EXPECT_EQ(FallbackVote(wb, &c.x, c.votes), std::optional<std::uint32_t>(c.chosen));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FallbackVoteCases,
    ::testing::Values(
        // Class 0 at distance 1; class 1 at 1.5 and 1.6: 1/1.5 + 1/1.6 > 1.
        VoteCase{"TwoFartherOutweighOneNearer", {{1, 0}, {-1.5, 1}, {1.6, 1}}, 0, 3, 1},
        VoteCase{"OneVoteIsTheNearest", {{1, 0}, {-1.5, 1}, {1.6, 1}}, 0, 1, 0},
        // Class 1 at 3 and 4 weighs 0.58, less than class 0 at 1.
        VoteCase{"NearerWinsWhenTheOthersAreFar", {{1, 0}, {3, 1}, {4, 1}}, 0, 3, 0},
        VoteCase{"MoreVotesThanRows", {{1, 0}, {-1.5, 1}}, 0, 9, 0},
        VoteCase{"EqualDistancesGoToTheLowerRow", {{-1, 1}, {1, 0}}, 0, 2, 0},
        VoteCase{"ADistanceOfZeroDecides", {{2, 0}, {2.1, 0}, {0, 1}, {2.2, 0}}, 0, 4, 2}),
    [](const ::testing::TestParamInfo<VoteCase>& info) { return std::string(info.param.name); });

// With one vote, every example outside the neighbourhoods of a trained
// table goes to the instance the nearest-instance rule picks.
TEST(FallbackVote, OneVoteIsTheNearestInstanceRule) {
  for (const LearnMode mode : {LearnMode::Velk1, LearnMode::Velk2}) {
    Workbench wb;
    wb.settings.LEARN_MODE = mode;
    wb.settings.ALPHA = 0.3;
    ASSERT_TRUE(CreateInstances(wb, SamplePath("iris")).ok());
    ASSERT_TRUE(TrainIfLoaded(wb, velk::testing::TempDir().File("iris")).ok());
    std::mt19937 random(7);
    std::uniform_real_distribution<double> value(0.0, 8.0);
    int outside = 0;
    for (int e = 0; e < 400; ++e) {
      double x[4];
      for (double& v : x) v = value(random);
      const std::optional<std::uint32_t> chosen = ClassifyExample(wb, x);
      ASSERT_TRUE(chosen);
      if (ScoresZero(wb, *chosen, x)) continue;
      ++outside;
      EXPECT_EQ(FallbackVote(wb, x, 1), chosen);
    }
    EXPECT_GT(outside, 100);
  }
}

// The report of a test with a vote counts what the vote predicts for each
// example, through the kept rows' classifier as through the predictions.
TEST(FallbackVote, ATestRunClassifiesByTheVote) {
  Workbench wb;
  wb.settings.ALPHA = 0.3;
  ASSERT_TRUE(CreateInstances(wb, SamplePath("iris")).ok());
  velk::testing::TempDir dir;
  ASSERT_TRUE(TrainIfLoaded(wb, dir.File("iris")).ok());
  wb.settings.FallbackVotes = 5;
  std::mt19937 random(11);
  std::uniform_real_distribution<double> value(0.0, 8.0);
  std::string tests = "T 300\n";
  std::uint32_t errors = 0;
  for (int e = 0; e < 300; ++e) {
    // A test file's values are read through single precision.
    double x[4];
    for (double& v : x) v = static_cast<float>(value(random));
    const double expected = e % 3;
    const std::optional<std::uint32_t> chosen = ClassifyWithFallback(wb, x);
    errors += !chosen || std::fabs(wb.table.outputs(*chosen)[0] - expected) >= wb.settings.DELTA;
    for (const double v : x) tests += Format("%.9g ", v);
    tests += Format("%g\n", expected);
  }
  std::istringstream in(tests);
  std::ostringstream report;
  TestFigures figures;
  ASSERT_TRUE(RunAccuracyTest(wb, in, "random", report, "report", figures).ok());
  EXPECT_EQ(figures.NumErrors, errors);
}

}  // namespace
}  // namespace velk
