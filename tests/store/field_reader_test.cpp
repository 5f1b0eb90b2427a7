// The number conversions every data file reader relies on.
#include "store/field_reader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

namespace velk {
namespace {

struct RealCase {
  const char* text;
  bool valid;
  float value;
};

TEST(ParseReal, ReadsLikeTheFloatConversion) {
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

TEST(ParseUnsigned, RefusesSignsAndOverflow) {
  EXPECT_EQ(ParseUnsigned("42"), 42u);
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
  EXPECT_EQ(reader.NextUnsigned(n), FieldReader::Result::End);
  std::istringstream noHash("no hash here");
  FieldReader second(noHash);
  EXPECT_FALSE(second.SkipPast('#'));
}

}  // namespace
}  // namespace velk
