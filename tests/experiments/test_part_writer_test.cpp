// The test part file: the rows not drawn, in pool order, with the count line;
// its value text must be printf's "%6.4f" byte for byte: ties, signs, widths,
// the largest and smallest values, infinities and NaN.
#include "experiments/test_part_writer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <sstream>
#include <vector>

namespace velk {
namespace {

std::string Printf(double value) {
  char text[400];
  std::snprintf(text, sizeof text, "%6.4f", value);
  return text;
}

std::string Appended(double value) {
  std::string line;
  AppendTestValue(line, value);
  return line;
}

TEST(AppendTestValue, MatchesPrintfOnTheCasesThatMatter) {
  const double cases[] = {0.5,
                          12.25,
                          0.0,
                          -0.0,
                          1.0,
                          -1.0,
                          0.00005,
                          0.00015,
                          0.03125,
                          -0.03125,
                          0.99995,
                          9.99995,
                          99999.99,
                          1e-300,
                          1e15,
                          1e300,
                          -1e300,
                          std::numeric_limits<double>::max(),
                          std::numeric_limits<double>::denorm_min(),
                          HUGE_VAL,
                          -HUGE_VAL,
                          std::nan(""),
                          0.100000001490116119384765625};
  for (double value : cases) {
    SCOPED_TRACE(Printf(value));
    EXPECT_EQ(Appended(value), Printf(value));
  }
  EXPECT_EQ(Appended(0.5), "0.5000");
  EXPECT_EQ(Appended(12.25), "12.2500");
  EXPECT_EQ(Appended(-0.5), "-0.5000");
}

TEST(AppendTestValue, MatchesPrintfOverRandomValues) {
  std::mt19937_64 random(7);
  std::uniform_real_distribution<double> unit(-1.0, 1.0);
  for (int k = 0; k < 200000; ++k) {
    const double value = std::ldexp(unit(random), static_cast<int>(random() % 80) - 30);
    const std::string expected = Printf(value);
    ASSERT_EQ(Appended(value), expected) << value;
  }
  // Values from single precision, as the data files hold them.
  for (int k = 0; k < 100000; ++k) {
    const double value = static_cast<float>(unit(random) * 1000.0);
    ASSERT_EQ(Appended(value), Printf(value)) << value;
  }
}

// Several inputs and outputs: one blank between values, two between the
// inputs and the outputs; drawn rows are left out.
TEST(WriteTestPart, WritesTheRowsNotDrawnInPoolOrder) {
  const std::vector<double> inputs = {1, 2, 3, 4, 5, 6, -7.25, 123.5, 9};
  const std::vector<double> outputs = {0, 1, 1, 0, 0.5, 0.125};
  const std::vector<int> taken = {0, 1, 0};
  std::ostringstream out;
  WriteTestPart(out, RowBlocks{inputs, outputs, 3, 3, 2}, taken);
  EXPECT_EQ(out.str(),
            "NTestPatterns 2\n"
            "1.0000 2.0000 3.0000  0.0000 1.0000\n"
            "-7.2500 123.5000 9.0000  0.5000 0.1250\n");

  std::ostringstream none;
  WriteTestPart(none, RowBlocks{inputs, outputs, 3, 3, 2}, std::vector<int>{1, 1, 1});
  EXPECT_EQ(none.str(), "NTestPatterns 0\n");
}

}  // namespace
}  // namespace velk
