// Tuning: every setting's row equals the cross-validation of that setting
// run on its own, the best and the front are those a hand-made choice over
// the same figures gives, and a stop request ends the search.
#include "experiments/tuning.h"

#include <gtest/gtest.h>

#include <sstream>

#include "experiments/accuracy_spread.h"
#include "experiments/nested_tuning.h"
#include "store/instance_file.h"
#include "store/text_format.h"
#include "experiments/tuning_report.h"
#include "learn/measure_table.h"
#include "tests/support/test_support.h"

namespace velk {
namespace {

using velk::testing::SamplePath;
using velk::testing::ReadFile;
using velk::testing::TempDir;
using velk::testing::WriteFile;

TuningGrid SmallGrid() {
  TuningGrid grid;
  grid.modes = {LearnMode::Velk1, LearnMode::Velk2};
  grid.measures = {Metric::CityBlock, Metric::Chebyshev};
  grid.alphas = {0.5, 1.0};
  grid.deltas = {0.05};
  grid.epsilons = {0.001};
  grid.fallbacks = {0};
  return grid;
}

// Every row of the tuning of `grid` on iris equals the cross-validation of
// its setting run on its own, and the best is the most accurate row.
void ExpectEveryRowEqualsItsOwnCrossValidation(const std::vector<TuningSetting>& grid) {
  TempDir dir;
  const std::string data = SamplePath("iris");
  const FoldChoice choice{5, 3, ""};
  Workbench wb;
  CrossValidationPlan plan;
  ASSERT_TRUE(PlanCrossValidation(wb, data, dir.File("plan"), choice, plan).ok());
  TuningFigures figures;
  ASSERT_TRUE(TuneOnPlan(plan, grid, 4, nullptr, TuningObjective::Accuracy, figures).ok());
  ASSERT_EQ(figures.settings.size(), grid.size());

  std::size_t best = 0;
  for (std::size_t i = 0; i < grid.size(); ++i) {
    Workbench one;
    one.settings = WithSetting(one.settings, grid[i]);
    CrossValidationFigures cv;
    ASSERT_TRUE(CrossValidate(one, data, dir.File("cv" + std::to_string(i)), choice, cv).ok());
    std::uint32_t tested = 0, errors = 0;
    double kept = 0;
    std::vector<double> accuracies;
    for (const FoldFigures& f : cv.folds) {
      tested += f.tested;
      errors += f.errors;
      kept += f.kept;
      accuracies.push_back(f.accuracy);
    }
    const TunedSetting& row = figures.settings[i];
    EXPECT_EQ(row.tested, tested) << i;
    EXPECT_EQ(row.errors, errors) << i;
    EXPECT_EQ(row.accuracy, (1.0 - static_cast<double>(errors) / tested) * 100.0) << i;
    EXPECT_EQ(row.sd, SpreadOf(accuracies).sd) << i;
    EXPECT_EQ(row.meanKept, kept / static_cast<double>(cv.folds.size())) << i;
    const TunedSetting& b = figures.settings[best];
    if (row.accuracy > b.accuracy || (row.accuracy == b.accuracy && row.meanKept < b.meanKept)) best = i;
  }
  EXPECT_EQ(figures.best, best);
}

TEST(Tuning, EverySettingEqualsItsOwnCrossValidation) {
  const std::vector<TuningSetting> grid = GridSettings(SmallGrid());
  ASSERT_EQ(grid.size(), 6u);  // VELK-2 once: its boxes do not depend on the measure
  ExpectEveryRowEqualsItsOwnCrossValidation(grid);
}

// The VELK-1 settings of one measure share each fold's nearest conflicting
// distances; each ALPHA and EPSILON still gives its own cross-validation.
TEST(Tuning, SettingsSharingTheirDistancesEqualTheirOwnCrossValidations) {
  TuningGrid grid = SmallGrid();
  grid.modes = {LearnMode::Velk1};
  grid.measures = {Metric::CityBlock, Metric::Euclidean};
  grid.alphas = {0.25, 0.75, 1.0};
  grid.epsilons = {0.001, 0.02};
  grid.fallbacks = {0, 3};
  ExpectEveryRowEqualsItsOwnCrossValidation(GridSettings(grid));
}

TunedSetting Figures(double accuracy, double sd, double kept) {
  TunedSetting s;
  s.accuracy = accuracy;
  s.sd = sd;
  s.meanKept = kept;
  return s;
}

struct ChoiceCase {
  const char* name;
  std::vector<TunedSetting> settings;
  std::size_t best;
  std::size_t compact;
  std::vector<std::size_t> front;
};

class TuningChoice : public ::testing::TestWithParam<ChoiceCase> {};

TEST_P(TuningChoice, BestCompactAndFront) {
  const ChoiceCase& c = GetParam();
  EXPECT_EQ(BestSetting(c.settings, TuningObjective::Accuracy), c.best);
  EXPECT_EQ(BestSetting(c.settings, TuningObjective::Compact), c.compact);
  EXPECT_EQ(AccuracyKeptFront(c.settings), c.front);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TuningChoice,
    ::testing::Values(
        ChoiceCase{"OneSetting", {Figures(90, 1, 10)}, 0, 0, {0}},
        // Equal accuracy: the fewer kept rows win; equal in both: the first.
        ChoiceCase{"TiesToFewerKept", {Figures(95, 1, 30), Figures(95, 1, 20), Figures(95, 1, 20)}, 1, 1, {1}},
        // 93 lies within one deviation (3) of 95, 91 does not.
        ChoiceCase{"CompactWithinOneDeviation",
                   {Figures(95, 3, 50), Figures(93, 2, 20), Figures(91, 1, 5)},
                   0,
                   1,
                   {2, 1, 0}},
        // (94, 40) is beaten by (95, 30) in both; (90, 30) by (95, 30) in accuracy at equal rows.
        ChoiceCase{"DominatedLeaveTheFront",
                   {Figures(94, 1, 40), Figures(95, 1, 30), Figures(90, 1, 30), Figures(80, 1, 5)},
                   1,
                   1,
                   {3, 1}}),
    [](const ::testing::TestParamInfo<ChoiceCase>& info) { return std::string(info.param.name); });

// The balanced objective: the fewest kept rows among the settings within
// one standard deviation of the most accurate and at most twice its errors,
// then the more accurate, then the earlier.
struct BalancedCase {
  const char* name;
  std::vector<TunedSetting> settings;
  std::size_t balanced;
  std::size_t compact;
};

class BalancedChoice : public ::testing::TestWithParam<BalancedCase> {};

TEST_P(BalancedChoice, FewestKeptWithinTheDeviationAndTwiceTheErrors) {
  const BalancedCase& c = GetParam();
  EXPECT_EQ(BestSetting(c.settings, TuningObjective::Balanced), c.balanced);
  EXPECT_EQ(BestSetting(c.settings, TuningObjective::Compact), c.compact);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BalancedChoice,
    ::testing::Values(
        // 97 % with a deviation of 4: compact goes down to 93, balanced only
        // to 94 (3 % errors doubled); 94 itself is in.
        BalancedCase{"CappedByTheErrors",
                     {Figures(97, 4, 50), Figures(95, 1, 30), Figures(94, 1, 25), Figures(93.5, 1, 10)},
                     2,
                     3},
        // 80 % with a deviation of 2: the deviation is the smaller bound.
        BalancedCase{"CappedByTheDeviation", {Figures(77.9, 1, 5), Figures(80, 2, 60), Figures(78, 1, 40)}, 2, 2},
        // Equally few rows: the more accurate, then the earlier.
        BalancedCase{"TiesToTheMoreAccurateThenTheEarlier",
                     {Figures(90, 5, 50), Figures(86, 1, 20), Figures(88, 1, 20), Figures(88, 2, 20)},
                     2,
                     2},
        // 97.5 lies within the deviation (3) of 99 but makes more than twice
        // its 1 % errors.
        BalancedCase{"TheMostAccurateKeepsFewest", {Figures(92, 1, 30), Figures(99, 3, 10), Figures(97.5, 1, 5)},
                     1,
                     2},
        BalancedCase{"NoErrors", {Figures(100, 0, 40), Figures(99.9, 0, 10), Figures(100, 0, 30)}, 2, 2}),
    [](const ::testing::TestParamInfo<BalancedCase>& info) { return std::string(info.param.name); });

// The balanced objective's default grid tries every default setting with the
// session's fallback and with a vote of 9, and a vote of 9 once.
TEST(Tuning, TheBalancedGridAddsAVoteOfNine) {
  Settings settings;
  const std::vector<TuningSetting> plain = GridSettings(DefaultTuningGrid(settings));
  const std::vector<TuningSetting> balanced = GridSettings(BalancedTuningGrid(settings));
  ASSERT_EQ(balanced.size(), 2 * plain.size());
  for (std::size_t i = 0; i < plain.size(); ++i) {
    EXPECT_EQ(balanced[2 * i].votes, 0u) << i;
    EXPECT_EQ(balanced[2 * i + 1].votes, kBalancedGridVotes) << i;
    EXPECT_EQ(balanced[2 * i + 1].alpha, plain[i].alpha) << i;
    EXPECT_EQ(balanced[2 * i + 1].mode, plain[i].mode) << i;
  }
  settings.FallbackVotes = 5;
  EXPECT_EQ(BalancedTuningGrid(settings).fallbacks, (std::vector<std::uint32_t>{5, kBalancedGridVotes}));
  settings.FallbackVotes = kBalancedGridVotes;
  EXPECT_EQ(GridSettings(BalancedTuningGrid(settings)).size(), plain.size());
}

// Settings that differ in the fallback alone share each fold's training, of
// boxes too; each still gives its own cross-validation.
TEST(Tuning, SettingsSharingTheirTrainingEqualTheirOwnCrossValidations) {
  TuningGrid grid = SmallGrid();
  grid.fallbacks = {0, 9, 2};
  ExpectEveryRowEqualsItsOwnCrossValidation(GridSettings(grid));
}

TEST(Tuning, AStopRequestEndsTheSearch) {
  TempDir dir;
  Workbench wb;
  CrossValidationPlan plan;
  ASSERT_TRUE(PlanCrossValidation(wb, SamplePath("iris"), dir.File("r"), FoldChoice{5, 1, ""}, plan).ok());
  const std::atomic<bool> stop{true};
  TuningFigures figures;
  EXPECT_TRUE(TuneOnPlan(plan, GridSettings(SmallGrid()), 2, &stop, TuningObjective::Accuracy, figures).stopped());
  EXPECT_TRUE(figures.settings.empty());
}

TEST(Tuning, TheTableHasARowPerSettingInGridOrder) {
  TuningFigures figures;
  figures.trainingRows = 100;
  figures.folds = 10;
  TunedSetting a = Figures(96.5, 1.25, 18);
  a.setting = TuningSetting{LearnMode::Velk1, Metric::Euclidean, 0.5, 0.05, 0.001};
  a.seconds = 0.25;
  TunedSetting b = Figures(90, 0, 9);
  b.setting = TuningSetting{LearnMode::Velk2, Metric::CityBlock, 1, 0.05, 0.001, 5};
  figures.settings = {a, b};
  figures.front = {1, 0};
  std::ostringstream table;
  WriteTuningTable(table, figures);
  EXPECT_EQ(table.str(),
            "mode,measure,alpha,delta,epsilon,fallback,accuracy,sd,mean_kept,kept_percent,seconds,front,best\n"
            "velk1,euclidian,0.500000,0.050000,0.001000,nearest,96.500000,1.250000,18.0,20.00,0.250,1,1\n"
            "velk2,hamming,1.000000,0.050000,0.001000,vote5,90.000000,0.000000,9.0,10.00,0.000,1,0\n");
}

// The iris sample as an instance file, the outputs of the examples of fold
// `poisoned` (by the fold file) moved to the next class.
void WriteIris(const std::string& base, const std::vector<std::uint32_t>& foldOf, std::uint32_t poisoned) {
  Workbench wb;
  ASSERT_TRUE(CreateInstances(wb, SamplePath("iris")).ok());
  const InstanceTable& t = wb.table;
  std::string text = Format("iris\n# Inputs %u Outputs %u\nInstances %u\n", t.NumInputs, t.NumOutputs, t.NumInstances);
  for (std::uint32_t k = 0; k < t.NumInstances; ++k) {
    for (std::uint32_t j = 0; j < t.NumInputs; ++j) text += Format("%.9g ", t.inputs(k)[j]);
    const double out = t.outputs(k)[0];
    text += Format("%.9g\n", foldOf[k] == poisoned ? static_cast<double>((static_cast<int>(out) + 1) % 3) : out);
  }
  WriteFile(base + ".net", text);
}

// The search inside a fold's training part never sees the fold: spoiling
// the fold's own examples leaves the settings it chose, and their inner
// figures, exactly as they were.
TEST(NestedTuning, AFoldsChoiceIgnoresItsOwnExamples) {
  TempDir dir;
  std::vector<std::uint32_t> foldOf;
  std::string folds;
  for (std::uint32_t k = 0; k < 150; ++k) {
    foldOf.push_back(k % 5 + 1);
    folds += Format("%u\n", foldOf.back());
  }
  WriteFile(dir.File("iris.folds"), folds);
  WriteIris(dir.File("clean"), foldOf, 0);
  WriteIris(dir.File("spoilt"), foldOf, 2);
  const FoldChoice choice{0, 1, dir.File("iris.folds")};
  const std::vector<TuningSetting> grid = GridSettings(SmallGrid());
  std::vector<FoldChoiceOfSettings> clean, spoilt;
  CrossValidationFigures cleanFigures, spoiltFigures;
  Workbench wb;
  ASSERT_TRUE(CrossValidateTuned(wb, dir.File("clean"), dir.File("c"), choice, grid, TuningObjective::Accuracy,
                                 cleanFigures, clean)
                  .ok());
  ASSERT_TRUE(CrossValidateTuned(wb, dir.File("spoilt"), dir.File("s"), choice, grid, TuningObjective::Accuracy,
                                 spoiltFigures, spoilt)
                  .ok());
  ASSERT_EQ(clean.size(), 5u);
  ASSERT_EQ(spoilt.size(), 5u);
  const TunedSetting& a = clean[1].chosen;
  const TunedSetting& b = spoilt[1].chosen;
  EXPECT_EQ(SettingText(a.setting), SettingText(b.setting));
  EXPECT_EQ(a.accuracy, b.accuracy);
  EXPECT_EQ(a.meanKept, b.meanKept);
  // The spoilt fold is tested against the classes it was given.
  EXPECT_GT(spoiltFigures.folds[1].errors, cleanFigures.folds[1].errors);
  const std::string table = ReadFile(dir.File("c.cv.tune.csv"));
  EXPECT_EQ(table.rfind("fold,mode,measure,alpha,delta,epsilon,fallback,inner_accuracy,inner_sd,inner_mean_kept\n1,", 0), 0u);
  EXPECT_NE(ReadFile(dir.File("c.cv.out")).find("the settings tuned inside each fold's training part"),
            std::string::npos);
}

}  // namespace
}  // namespace velk
