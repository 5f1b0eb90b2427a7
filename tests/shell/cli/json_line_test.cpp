// JSON lines: every text, however odd, and every number parse back as given.
#include "shell/cli/json_line.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

namespace velk::cli {
namespace {

// Each test builds a line with chained Add calls and reads it back with nlohmann::json, so what
// counts is the value a reader gets and not how it was escaped. Texts and finite numbers must
// return unchanged; bytes that are not UTF-8 and infinity have no JSON form and must be replaced
// by something that parses.
TEST(JsonLineTest, TextsParseBackAsGiven) {
  for (const char* text : {"", "plain", "quote \" and backslash \\", "line\nend\ttab\rcr", "\x01\x1f\x7f",
                           "Accuracy: 91.111%", "ünïcode €", "{\"nested\": [1]}"}) {
    SCOPED_TRACE(text);
    const nlohmann::json parsed = nlohmann::json::parse(JsonLine().Add("text", text).str());
    EXPECT_EQ(parsed.at("text").get<std::string>(), text);
  }
}

TEST(JsonLineTest, BytesThatAreNotUtf8BecomeReplacementCharacters) {
  // The rows are a byte that UTF-8 never uses, two sequences cut short, a surrogate, an overlong
  // form of "/" and a code point above U+10FFFF.
  for (const char* text : {"\xff", "a\xc3", "\xe2\x82", "\xed\xa0\x80", "\xc0\xaf", "\xf5\x80\x80\x80"}) {
    SCOPED_TRACE(text);
    const std::string line = JsonLine().Add("text", text).str();
    const nlohmann::json parsed = nlohmann::json::parse(line);  // throws on invalid UTF-8
    // These three bytes are U+FFFD in UTF-8. One is enough, since the number of replacements per
    // bad sequence is left open.
    EXPECT_NE(parsed.at("text").get<std::string>().find("\xef\xbf\xbd"), std::string::npos);
  }
}

TEST(JsonLineTest, NumbersAndFlagsKeepTheirValues) {
  const double third = 100.0 / 3.0;
  // 4294967295 is the largest 32-bit unsigned value and would turn into -1 on the way through a
  // signed int. AddRaw puts its text in without quotes, so runs is read as an array.
  const std::string line = JsonLine()
                               .Add("ok", true)
                               .Add("no", false)
                               .Add("third", third)
                               .Add("tiny", 1e-300)
                               .Add("count", std::uint32_t{4294967295u})
                               .Add("negative", -3)
                               .Add("infinite", std::numeric_limits<double>::infinity())
                               .AddRaw("runs", "[1, 2]")
                               .str();
  const nlohmann::json parsed = nlohmann::json::parse(line);
  EXPECT_EQ(parsed.at("ok"), true);
  EXPECT_EQ(parsed.at("no"), false);
  EXPECT_EQ(parsed.at("third").get<double>(), third);  // bit for bit
  EXPECT_EQ(parsed.at("tiny").get<double>(), 1e-300);
  EXPECT_EQ(parsed.at("count").get<std::uint32_t>(), 4294967295u);
  EXPECT_EQ(parsed.at("negative").get<int>(), -3);
  EXPECT_TRUE(parsed.at("infinite").is_null());
  EXPECT_EQ(parsed.at("runs"), nlohmann::json::parse("[1, 2]"));
  // One object must stay on one line, because readers split the output at line feeds.
  EXPECT_EQ(line.find('\n'), std::string::npos);
}

}  // namespace
}  // namespace velk::cli
