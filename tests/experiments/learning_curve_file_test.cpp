// The learning curve file: spread figures worked by hand, sizes without runs
// left out, and a file that can not be created named in the failure.
#include "experiments/learning_curve_file.h"

#include <gtest/gtest.h>

#include <sstream>

#include "tests/support/test_support.h"

namespace velk {
namespace {

TEST(LearningCurveFile, SpreadPerSizeWorkedByHand) {
  // Size 20: mean 92, squared deviations 4 + 0 + 4, sd sqrt(8 / 2) = 2.
  const std::vector<CurveSize> sizes = {
      {10, {}, {}},
      {20, {90.0, 92.0, 94.0}, {10, 11, 13}},
      {30, {100.0, 50.0, 75.0}, {4, 4, 4}},
  };
  std::ostringstream out;
  WriteLearningCurve(out, sizes);
  EXPECT_EQ(out.str(),
            "size,run1,run2,run3,mean,sd,min,max,mean_kept\n"
            "20,90.000000,92.000000,94.000000,92.000000,2.000000,90.000000,94.000000,11.333333\n"
            "30,100.000000,50.000000,75.000000,75.000000,25.000000,50.000000,100.000000,4.000000\n");
}

TEST(LearningCurveFile, OneRunAndNoRuns) {
  std::ostringstream one;
  WriteLearningCurve(one, {{50, {87.5}, {3}}});
  EXPECT_EQ(one.str(), "size,run1,mean,sd,min,max,mean_kept\n50,87.500000,87.500000,0.000000,87.500000,87.500000,3.000000\n");
  std::ostringstream none;
  WriteLearningCurve(none, {{10, {}, {}}});
  EXPECT_EQ(none.str(), "size,mean,sd,min,max,mean_kept\n");
}

TEST(LearningCurveFile, SaveNamesTheFileItCanNotCreate) {
  velk::testing::TempDir dir;
  const std::string base = dir.File("missing/curve");
  const Status s = SaveLearningCurve(std::vector<CurveSize>{}, base);
  ASSERT_FALSE(s.ok());
  EXPECT_EQ(s.message().text, "Can not create the learning curve \"" + base + ".curve.csv\".");
  ASSERT_TRUE(SaveLearningCurve(std::vector<CurveSize>{{10, {50.0}, {1}}}, dir.File("curve")).ok());
  EXPECT_EQ(velk::testing::ReadFile(dir.File("curve.curve.csv")),
            "size,run1,mean,sd,min,max,mean_kept\n10,50.000000,50.000000,0.000000,50.000000,50.000000,1.000000\n");
}

}  // namespace
}  // namespace velk
