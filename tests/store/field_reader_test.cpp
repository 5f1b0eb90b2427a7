// The number conversions every data file reader relies on.
#include "store/field_reader.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "store/c_number.h"
#include "store/text_format.h"

namespace velk {
namespace {

// The value is compared only when valid is true; refused texts carry 0 as a filler.
struct RealCase {
  const char* text;
  bool valid;
  float value;
};

TEST(ParseReal, ReadsLikeTheFloatConversion) {
  // The whole text must be a number, so "1.5x" is refused rather than read as 1.5. Too large is
  // not a refusal here: "1e50" gives infinity, and a caller that wants finite values has to check
  // for itself.
  const RealCase cases[] = {
      {"0.1", true, 0.1f},   {"-0.5", true, -0.5f}, {"+2", true, 2.0f},      {".5", true, 0.5f},
      {"5.", true, 5.0f},    {"4e1", true, 40.0f},  {"1E-2", true, 0.01f},   {"1e50", true, INFINITY},
      {"abc", false, 0.0f},  {"1.5x", false, 0.0f}, {"0,5", false, 0.0f},    {"", false, 0.0f},
      {"--1", false, 0.0f},  {"-", false, 0.0f},
  };
  for (const RealCase& c : cases) {
    SCOPED_TRACE(c.text);
    const auto parsed = ParseReal(c.text);
    ASSERT_EQ(parsed.has_value(), c.valid);
    if (c.valid) {
      EXPECT_EQ(*parsed, c.value);
    }
  }
  // Held through single precision: 0.1 is the float nearest to it.
  EXPECT_EQ(static_cast<double>(*ParseReal("0.1")), 0.100000001490116119384765625);
}

// Plain decimals take a quicker way than strtof: the same float, bit for
// bit, for what data files hold (printed floats, long mantissas, values
// exactly halfway between two floats, the ends of the range) and refusals
// where strtof refuses.
TEST(ParseReal, GivesStrtofsFloatForEveryDecimal) {
  // A fixed seed gives the same texts on each run, so a failure can be repeated.
  std::mt19937 rng(3);
  std::vector<std::string> texts = {"0", "-0", "00012", "1e-46", "1e-45", "-1.4e-45", "1.17549435e-38",
                                    "3.40282347e38", "3.4028236e38", "3.40282357e38", "1e39", "1e-400",
                                    "-.5", "5.e3", "1e", "e5", ".", "-", "1-2", "1e+", "1e+5", "2E-3",
                                    "0.000000000000000000000000000000000000000001"};
  for (int k = 0; k < 20000; ++k) {
    // Random bit patterns, not random values, spread the floats over the whole exponent range and
    // both signs, including subnormals. Infinities and NaNs turn up too and are skipped next.
    const float f = std::bit_cast<float>(static_cast<std::uint32_t>(rng()));
    if (!std::isfinite(f)) continue;
    const float up = std::nextafter(f, INFINITY);
    texts.push_back(Format("%.9g", f));
    texts.push_back(Format("%.6f", f));
    texts.push_back(Format("%.3e", f));
    // Exactly halfway between two floats, and just either side.
    const double half = (static_cast<double>(f) + static_cast<double>(up)) / 2;
    // The midpoint needs just one bit more than a float's 24, so the double holds it exactly.
    // Sixty digits keep many of these ties exact where 17 would round them off.
    texts.push_back(Format("%.60g", half));
    // Seventeen digits are enough to identify a double, so this text stays off the midpoint
    // instead of rounding back onto it.
    texts.push_back(Format("%.17g", std::nextafter(half, 0.0)));
    texts.push_back(Format("%.17g", std::nextafter(half, 1e300)));
    std::string digits = std::to_string(rng() % 1000) + "." + std::to_string(rng()) + std::to_string(rng());
    // Up to 20 fraction digits with an exponent from -45 to 44, which reaches past both ends of
    // the float range.
    texts.push_back(digits + "e" + std::to_string(static_cast<int>(rng() % 90) - 45));
  }
  for (const std::string& text : texts) {
    char* end = nullptr;
    const float expected = StringToFloat(text.c_str(), &end);
    const std::optional<float> parsed = ParseReal(text);
    // A text is valid only if the reference conversion used all of it: for "1e" it stops after the
    // "1", so ParseReal must refuse.
    ASSERT_EQ(parsed.has_value(), end == text.c_str() + text.size()) << text;
    if (parsed) {
      // Comparing bits tells -0 from 0, which == would not.
      ASSERT_EQ(std::bit_cast<std::uint32_t>(*parsed), std::bit_cast<std::uint32_t>(expected)) << text;
    }
  }
}

TEST(ParseUnsigned, RefusesSignsAndOverflow) {
  EXPECT_EQ(ParseUnsigned("42"), 42u);
  // A leading plus is accepted; of the signs only the minus is refused. The limit is 2^32 - 1, and
  // one more is refused rather than wrapped to 0.
  EXPECT_EQ(ParseUnsigned("+7"), 7u);
  EXPECT_EQ(ParseUnsigned("4294967295"), 4294967295u);
  EXPECT_FALSE(ParseUnsigned("4294967296"));
  EXPECT_FALSE(ParseUnsigned("-1"));
  EXPECT_FALSE(ParseUnsigned("3.0"));
  EXPECT_FALSE(ParseUnsigned(""));
}

TEST(FieldReader, CountsLinesAndStopsAtTheEnd) {
  std::istringstream in("free text\n# a\n\n  b 12\n");
  FieldReader reader(in);
  ASSERT_TRUE(reader.SkipPast('#'));
  EXPECT_EQ(reader.NextField(), "a");
  EXPECT_EQ(reader.line(), 2);
  EXPECT_EQ(reader.NextField(), "b");
  EXPECT_EQ(reader.line(), 4);
  std::uint32_t n = 0;
  EXPECT_EQ(reader.NextUnsigned(n), FieldReader::Result::Ok);
  EXPECT_EQ(n, 12u);
  // Running out of input has its own result, so a caller can tell it from a number that was read.
  EXPECT_EQ(reader.NextUnsigned(n), FieldReader::Result::End);
  std::istringstream noHash("no hash here");
  FieldReader second(noHash);
  EXPECT_FALSE(second.SkipPast('#'));
}

}  // namespace
}  // namespace velk
