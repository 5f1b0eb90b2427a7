// The rule file scanner: the token each text gives, line counting, and the
// two over-long texts it refuses.
#include "rules/rule_scanner.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "store/text_format.h"

namespace velk {
namespace {

// Every token of `text` up to Done, as "Name" or "Name:payload", joined by
// blanks; a word's text follows its kind, a number's value (17 digits) too.
std::string Tokens(std::string_view text) {
  // Next() moves the scanner on one token, and text() and number() are read after it because they
  // belong to the token just returned.
  RuleScanner scanner(text);
  std::string out;
  for (;;) {
    const int kind = scanner.Next();
    // The blank goes before each token but the first, so the result has no blank at either end and
    // can be compared whole.
    if (!out.empty()) out += ' ';
    out += TokenName(kind);
    // Seventeen significant digits tell any two doubles apart, so a value wrong in its last bit
    // shows. 0.3 therefore appears as 0.29999999999999999, while 2.5 stays 2.5.
    if (kind == kNumber) out += Format(":%.17g", scanner.number());
    if (kind == kIdentifier || kind == kIf || kind == kThen || kind == kRule) out.append(":").append(scanner.text());
    // Done is appended before the return, so an empty text gives "Done" and not an empty string.
    // This is the loop's one way out.
    if (kind == kDone) return out;
  }
}

struct TokenCase {
  const char* name;
  // A std::string rather than a char pointer, because a row may hold a NUL: std::string("a\0b", 3)
  // keeps all three characters.
  std::string text;
  const char* tokens;
};

class ScannerTokens : public ::testing::TestWithParam<TokenCase> {};

TEST_P(ScannerTokens, GivesTheTokens) { EXPECT_EQ(Tokens(GetParam().text), GetParam().tokens); }

// A word starts with a letter and may go on with digits, signs and points, so "1e-05" gives the
// number 1 and then the word e-05. A sign counts only at the start of a number: "1-2" is 1 and
// then -2. "1.2.3" is one token whose value stops at the second point. A character with no kind of
// its own gives its code read as unsigned, so byte e9 is 233 and not a negative number.
const TokenCase kTokenCases[] = {
    {"Empty", "", "Done"},
    {"BlanksTabsAndLineFeeds", " \t\n \n\t", "Done"},
    {"FixedCodes", "< & : ,", "256 264 265 266 Done"},
    {"SingleCharacters", "( ) ; > # =", "40 41 59 62 35 61 Done"},
    {"IdentifierLessNumber", "Feature_12<0.3", "Identifier:Feature_12 256 Number:0.29999999999999999 Done"},
    {"KeywordsWholeWordAndCase", "RULE IF THEN RULES If then", "Rule:RULE If:IF Then:THEN Identifier:RULES "
                                                                "Identifier:If Identifier:then Done"},
    {"SignAndPointInsideAWord", "Output_-0.25000", "Identifier:Output_-0.25000 Done"},
    {"EveryWordCharacter", "a_'%+-.\\?9Z", "Identifier:a_'%+-.\\?9Z Done"},
    {"MinusAloneIsZero", "- 1", "Number:0 Number:1 Done"},
    {"PlusAloneIsZero", "+", "Number:0 Done"},
    {"PlusSign", "+2.5", "Number:2.5 Done"},
    {"NegativeNumber", "-0.100000", "Number:-0.10000000000000001 Done"},
    {"LeadingPointIsItsOwnKind", ".5", "46 Number:5 Done"},
    {"NumberThenWord", "0.5abc", "Number:0.5 Identifier:abc Done"},
    {"TwoPointsKeepTheFirst", "1.2.3", "Number:1.2 Done"},
    {"TrailingPoint", "12.", "Number:12 Done"},
    {"NoExponent", "1e-05", "Number:1 Identifier:e-05 Done"},
    {"SignOnlyFirst", "1-2", "Number:1 Number:-2 Done"},
    {"UnderscoreStartsNothing", "_x", "95 Identifier:x Done"},
    {"NonAsciiIsItsOwnCode", "\xe9t\xe9", "233 Identifier:t 233 Done"},
    {"NulIsKindZero", std::string("a\0b", 3), "Identifier:a 0 Identifier:b Done"},
    {"LoneCarriageReturn", "a\rb", "Identifier:a 13 Identifier:b Done"},
    {"ARuleAsWritten", "RULE 1:\n\n  IF (0.100000 < Feature_0 < 0.300000) THEN Output_1.00000 ;\n",
     "Rule:RULE Number:1 265 If:IF 40 Number:0.10000000000000001 256 Identifier:Feature_0 256 "
     "Number:0.29999999999999999 41 Then:THEN Identifier:Output_1.00000 59 Done"},
};

// The row's name becomes part of the test's name, so it must be unique and hold only characters
// GoogleTest accepts there.
INSTANTIATE_TEST_SUITE_P(Texts, ScannerTokens, ::testing::ValuesIn(kTokenCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(RuleScanner, DoneAgainAfterTheEnd) {
  RuleScanner scanner("x");
  EXPECT_EQ(scanner.Next(), kIdentifier);
  EXPECT_EQ(scanner.Next(), kDone);
  EXPECT_EQ(scanner.Next(), kDone);
  EXPECT_EQ(scanner.line(), 1);
}

TEST(RuleScanner, LineIsThatOfTheTokenLastReturned) {
  RuleScanner scanner("RULE\n1:\n\n\nTHEN\n");
  const std::vector<std::pair<int, long>> expected = {
      {kRule, 1}, {kNumber, 2}, {kColon, 2}, {kThen, 5}, {kDone, 6}};
  for (const auto& [kind, line] : expected) {
    SCOPED_TRACE(TokenName(kind));
    EXPECT_EQ(scanner.Next(), kind);
    EXPECT_EQ(scanner.line(), line);
  }
}

// Line feeds before the first token count too: starting at 1, three of them give 4.
TEST(RuleScanner, ThenAfterThreeLineFeedsIsOnLineFour) {
  RuleScanner scanner("\n\n\nTHEN");
  EXPECT_EQ(scanner.Next(), kThen);
  EXPECT_EQ(scanner.line(), 4);
}

// Having a constant does not give a kind a name: kLessThan and kColon are written as 256 and 265,
// just like the plain codes and the unnamed 257.
TEST(TokenName, NamesTheNamedKindsAndWritesOthersInDecimal) {
  const std::vector<std::pair<int, const char*>> names = {
      {kLessThan, "256"}, {257, "257"},         {kIf, "If"},     {kThen, "Then"},   {kRule, "Rule"},
      {kNumber, "Number"}, {kIdentifier, "Identifier"}, {kDone, "Done"}, {kAmpersand, "264"},
      {kColon, "265"},     {kComma, "266"},      {'(', "40"},     {0, "0"},          {255, "255"}};
  for (const auto& [kind, name] : names) EXPECT_EQ(TokenName(kind), name) << kind;
}

// Words and number texts hold at most 255 characters; the next one is
// refused on the line where the text stands.
// `head` followed by `count` copies of `c`.
std::string Padded(const char* head, std::size_t count, char c) {
  std::string text(head);
  text.append(count, c);
  return text;
}

struct LengthCase {
  const char* name;
  std::string text;
  const char* error;  // empty: accepted
};

class ScannerLengths : public ::testing::TestWithParam<LengthCase> {};

TEST_P(ScannerLengths, AcceptsUpTo255Characters) {
  const LengthCase& c = GetParam();
  RuleScanner scanner(c.text);
  try {
    // The body is empty because only the end matters: either Done is reached or Next() throws.
    while (scanner.Next() != kDone) {
    }
    // Reached only when nothing was thrown, so a row that expects an error fails here.
    EXPECT_STREQ(c.error, "") << "accepted";
  } catch (const RuleFileError& error) {
    // A row that should be accepted has an empty error, so a throw makes it fail on this
    // comparison.
    EXPECT_EQ(error.message().text, c.error);
    EXPECT_EQ(error.message().caption, "Compiler Error");
    EXPECT_EQ(error.message().icon, MessageIcon::Warning);
  }
}

const LengthCase kLengthCases[] = {
    {"Word255", std::string(255, 'w'), ""},
    {"Word256", Padded("\n\n", 256, 'w'), "Line 3: Identifier too long."},
    {"Keyword255", Padded("RULE", 251, 'S'), ""},
    {"Number255", std::string(255, '7'), ""},
    {"SignedNumber255", Padded("-", 254, '7'), ""},
    {"Number256", Padded("1 \n", 256, '7'), "Line 2: Number too long."},
    {"Points256", Padded("0", 255, '.'), "Line 1: Number too long."},
};

INSTANTIATE_TEST_SUITE_P(Texts, ScannerLengths, ::testing::ValuesIn(kLengthCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(RuleScanner, KeepsTheTextOfA255CharacterWord) {
  const std::string word = Padded("A", 254, '9');
  // A named string keeps the text alive for as long as the scanner reads it. The "<" right behind
  // the word shows that scanning stops exactly after character 255.
  const std::string source = word + "<";
  RuleScanner scanner(source);
  EXPECT_EQ(scanner.Next(), kIdentifier);
  EXPECT_EQ(scanner.text(), word);
  EXPECT_EQ(scanner.Next(), kLessThan);
}

}  // namespace
}  // namespace velk
