// Elapsed times, remaining features and the texts of the history boxes.
#include "shell/result_history.h"

#include <gtest/gtest.h>

#include <cmath>

namespace velk {
namespace {

// Checks how a duration splits into hours, minutes and seconds, how many features count as
// remaining under each learn mode, and what the result boxes say. The elapsed cases come from a
// table that yields one test per row, while the other tests build a workbench or a record
// directly. Two box texts are compared whole, so a change in wording, spacing or line order shows
// up here.
struct ElapsedCase {
  const char* name;
  std::int64_t seconds;
  std::uint32_t h, m, s;
};

const ElapsedCase kElapsed[] = {
    {"zero", 0, 0, 0, 0},
    {"one_hour_two_minutes_five", 3725, 1, 2, 5},
    {"exactly_one_hour", 3600, 1, 0, 0},
    {"just_below_an_hour", 3599, 0, 59, 59},
    {"one_minute", 60, 0, 1, 0},
    {"a_day", 86400 + 61, 24, 1, 1},
    {"clock_went_back", -5, 0, 0, 0},
};

class ElapsedTimeTest : public ::testing::TestWithParam<ElapsedCase> {};

TEST_P(ElapsedTimeTest, Splits) {
  // The start of 1000 is arbitrary, since only the difference counts. Hours do not roll over into
  // days: 86461 seconds give 24, 1, 1. An end before the start gives all zeros.
  const ElapsedTime t = ComputeElapsedTime(1000, 1000 + GetParam().seconds);
  EXPECT_EQ(t.hours, GetParam().h);
  EXPECT_EQ(t.minutes, GetParam().m);
  EXPECT_EQ(t.seconds, GetParam().s);
}

INSTANTIATE_TEST_SUITE_P(Table, ElapsedTimeTest, ::testing::ValuesIn(kElapsed),
                         [](const auto& info) { return std::string(info.param.name); });

void OneRowTwoFeatures(Workbench& wb, double r0, double r1) {
  wb.table.Reshape(2, 1, 1);
  ResetInstanceFlags(wb.table);
  wb.table.radii(0)[0] = r0;
  wb.table.radii(0)[1] = r1;
  wb.settings.LEARN_MODE = LearnMode::Velk2;
}

// The bound 1e8 itself is not counted, while 99999999.9 is. A NaN radius fails the comparison and
// drops out, and an inactive row contributes nothing whatever its radii.
TEST(RemainingFeaturesTest, Velk2CountsRadiiStrictlyBelowUnbounded) {
  Workbench wb;
  OneRowTwoFeatures(wb, 0.5, 1e8);
  EXPECT_EQ(RemainingFeatures(wb, 0), 1u);
  OneRowTwoFeatures(wb, 0.5, 99999999.9);
  EXPECT_EQ(RemainingFeatures(wb, 0), 2u);
  OneRowTwoFeatures(wb, std::nan(""), 0.25);
  EXPECT_EQ(RemainingFeatures(wb, 0), 1u);
  wb.table.active(0) = 0;
  EXPECT_EQ(RemainingFeatures(wb, 0), 0u);
}

TEST(RemainingFeaturesTest, Velk1CountsEveryFeatureOfTheKeptInstances) {
  Workbench wb;
  wb.table.Reshape(3, 1, 10);
  // Ten instances less four removed leave six, times three inputs gives 18.
  EXPECT_EQ(RemainingFeatures(wb, 4), 18u);
}

TEST(HistoryTextTest, TrainingBox) {
  // The record starts with seconds, then minutes, then hours. 150 instances of 4 inputs make 600
  // features, so keeping 120 saves 480 / 600 = 0.800, and 120 / 150 removed instances also give
  // 0.800.
  TrainingRecord r{2, 0, 0, 150, 4, 1, 120, 120, LearnMode::Velk1, "sample"};
  const Message m = TrainingRecordMessage(r);
  EXPECT_EQ(m.caption, "Training Results (VELK-1) for sample");
  EXPECT_EQ(m.text,
            "Trained Instances sample in\n0 Hours, 0 Minutes, 2 Seconds\nInputs = 4, Outputs = 1\n"
            "Total Instances = 150\nRemoved Instances = 120\nInstance Savings Ratio =  0.800\n"
            "Total Features = 600\nRemaining Features = 120\nFeatures Saving Ratio =  0.800");
  EXPECT_EQ(m.icon, MessageIcon::Warning);
  r.learnMode = LearnMode::Velk2;
  EXPECT_EQ(TrainingRecordMessage(r).caption, "Training Results (VELK-2) for sample");
}

TEST(HistoryTextTest, TrainingBoxOfVelk1Example) {
  // 10 instances, 3 inputs, 4 removed: both ratios 0.400.
  const Message m = TrainingRecordMessage(TrainingRecord{0, 0, 0, 10, 3, 1, 4, 18, LearnMode::Velk1, "x"});
  EXPECT_NE(m.text.find("Instance Savings Ratio =  0.400\n"), std::string::npos);
  EXPECT_NE(m.text.find("Features Saving Ratio =  0.400"), std::string::npos);
}

TEST(HistoryTextTest, TrainingBoxWithoutFeaturesShowsZeroRatios) {
  // Both totals are zero here, so a plain division would print NaN instead of 0.000.
  const Message m = TrainingRecordMessage(TrainingRecord{0, 0, 0, 0, 0, 1, 0, 0, LearnMode::Velk1, "empty"});
  EXPECT_NE(m.text.find("Instance Savings Ratio =  0.000\n"), std::string::npos);
  EXPECT_NE(m.text.find("Features Saving Ratio =  0.000"), std::string::npos);
}

TEST(HistoryTextTest, AccuracyBox) {
  const Message m = AccuracyRecordMessage(AccuracyRecord{5, 2, 1, 30, 0, 100.0, LearnMode::Velk2, "iris"});
  EXPECT_EQ(m.caption, "Accuracy Results (VELK-2) for iris");
  EXPECT_EQ(m.text,
            "Tested Instances iris in\n1 Hours, 2 Minutes, 5 Seconds\nPatterns tested: 30\n"
            "Misclassified Instances: 0\nAccuracy: 100.000%");
}

TEST(HistoryTextTest, ItemTexts) {
  EXPECT_EQ(HistoryItemText("sample", LearnMode::Velk1), "sample (VELK-1)");
  EXPECT_EQ(HistoryItemText("sample", LearnMode::Velk2), "sample (VELK-2)");
  // A mode outside the enumeration still gets a label, the VELK-2 one.
  EXPECT_EQ(HistoryItemText("sample", static_cast<LearnMode>(7)), "sample (VELK-2)");
}

}  // namespace
}  // namespace velk
