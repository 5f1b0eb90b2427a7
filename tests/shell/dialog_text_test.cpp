// The text a real shows in a parameter dialog, and the lenient reading back.
#include "shell/dialog_text.h"

#include <gtest/gtest.h>

#include <limits>

namespace velk {
namespace {

// Checks how a real becomes dialog text and how typed text is read back as an integer or a real.
// Each table row feeds one run of a parameterized test, and its name field ends the test's name,
// so names within a table must differ. Comparisons are exact, without a tolerance. Reading never
// reports an error here: text without a number is expected to give zero.
struct RealTextCase {
  const char* name;
  double value;
  const char* text;
};

// Truncated, not rounded: the texts follow the values as doubles hold them.
const RealTextCase kRealTexts[] = {
    {"delta_default", 0.05, "0.050000"},
    {"epsilon_default", 0.001, "0.001000"},
    {"one_shows_one_zero", 1.0, "1.0"},
    {"negative", -2.5, "-2.500000"},
    {"negative_below_one", -0.05, "-0.050000"},
    {"half", 0.5, "0.500000"},
    {"integer_and_fraction", 123.456, "123.456000"},
    {"truncated_4_35", 4.35, "4.349999"},
    {"truncated_1_15", 1.15, "1.149999"},
    {"one_millionth", 0.000001, "0.000001"},
    {"below_one_millionth", 0.0000005, "0.0"},
    {"negative_fraction_truncates_to_zero", -1.000001, "-1.0"},
    {"unbounded_radius", 100000000.0, "100000000.0"},
    {"epsilon_after_reload", 0.0010000000474974513, "0.001000"},
    {"leading_zeros_kept", 0.0123, "0.012300"},
    {"zero", 0.0, "0.0"},
    {"negative_zero", -0.0, "0.0"},
    {"negative_half", -0.5, "-0.500000"},
};

class RealToTextTest : public ::testing::TestWithParam<RealTextCase> {};

// The 6 is the number of fraction digits kept. When those digits are all zero the text shrinks to
// a single zero, so 0.0000005 shows as "0.0" and -1.000001 as "-1.0".
TEST_P(RealToTextTest, ShowsTruncatedFraction) {
  EXPECT_EQ(RealToText(GetParam().value, 6), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(Table, RealToTextTest, ::testing::ValuesIn(kRealTexts),
                         [](const auto& info) { return std::string(info.param.name); });

// A dialog that is confirmed unchanged must not shift the setting, so the shown text has to parse
// to the very same double.
TEST(RealToTextTest, DefaultsReadBackExactly) {
  EXPECT_EQ(ParseDialogReal(RealToText(0.001, 6)), 0.001);
  EXPECT_EQ(ParseDialogReal(RealToText(0.05, 6)), 0.05);
  EXPECT_EQ(ParseDialogReal(RealToText(1.0, 6)), 1.0);
}

// 3e9 is above 2147483647, so an integer part taken through a signed 32-bit type would fail here.
// NaN has a fixed text, "0.0".
TEST(RealToTextTest, ValuesBeyondInt32KeepTheirIntegerPart) {
  EXPECT_EQ(RealToText(3e9, 6), "3000000000.0");
  EXPECT_EQ(RealToText(-3e9 - 0.5, 6), "-3000000000.500000");
  EXPECT_EQ(RealToText(std::numeric_limits<double>::quiet_NaN(), 6), "0.0");
}

struct IntegerCase {
  const char* name;
  const char* text;
  std::uint32_t value;
};

// A minus sign wraps modulo 2^32, so -3 gives 4294967296 - 3 = 0xFFFFFFFD, while too many digits
// stop at the maximum.
const IntegerCase kIntegers[] = {
    {"plain", "42", 42},
    {"leading_blanks_and_plus", "  +7", 7},
    {"stops_at_non_digit", "12abc", 12},
    {"no_digits", "abc", 0},
    {"empty", "", 0},
    {"minus_one_is_very_large", "-1", 0xFFFFFFFFu},
    {"minus_three", "-3", 0xFFFFFFFDu},
    {"minus_zero", "-0", 0},
    {"beyond_32_bits_saturates", "99999999999", 0xFFFFFFFFu},
    {"sign_alone", "-", 0},
    {"blank_inside_stops", "1 2", 1},
};

class DialogIntegerTest : public ::testing::TestWithParam<IntegerCase> {};

TEST_P(DialogIntegerTest, Parses) { EXPECT_EQ(ParseDialogInteger(GetParam().text), GetParam().value); }

INSTANTIATE_TEST_SUITE_P(Table, DialogIntegerTest, ::testing::ValuesIn(kIntegers),
                         [](const auto& info) { return std::string(info.param.name); });

struct RealCase {
  const char* name;
  const char* text;
  double value;
};

// The words and the hex row differ from strtod, which would read "0x10" as 16 and accept "nan" and
// "inf".
const RealCase kReals[] = {
    {"plain", "0.25", 0.25},
    {"blanks_and_sign", "  -1.5", -1.5},
    {"exponent", "2e-3", 0.002},
    {"exponent_without_digits_is_left", "3e", 3.0},
    {"trailing_text", "0.5xyz", 0.5},
    {"no_number", "abc", 0.0},
    {"point_alone", ".", 0.0},
    {"leading_point", ".75", 0.75},
    {"words_are_no_number", "nan", 0.0},
    {"infinity_word_is_no_number", "inf", 0.0},
    {"hex_is_read_as_zero_then_stops", "0x10", 0.0},
};

class DialogRealTest : public ::testing::TestWithParam<RealCase> {};

TEST_P(DialogRealTest, Parses) { EXPECT_EQ(ParseDialogReal(GetParam().text), GetParam().value); }

INSTANTIATE_TEST_SUITE_P(Table, DialogRealTest, ::testing::ValuesIn(kReals),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace velk
