// Rule import: the rows each rule text gives, the forms the reader accepts
// beyond what the writer writes, and every refusal, which appends nothing.
#include "rules/rule_import.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "store/capacity.h"
#include "store/row_allocation.h"
#include "store/settings.h"
#include "tests/support/test_support.h"

namespace velk {
namespace {

using velk::testing::FixturePath;
using velk::testing::RecordingDisplay;
using velk::testing::TempDir;
using velk::testing::WriteFile;

// The radius expected for a feature that a rule does not bound; the expected rows pair it with an
// input of 0.
constexpr double U = UnboundedRadius;
// The value differs from the row counts the tests start with, so finding it after a refused import
// shows that the field was not written.
constexpr std::uint32_t kSentinel = 77;  // InstancesBeforeImport before an import

// A table of `rows` rows of the given shape, every value distinct, as after a
// load; InstancesBeforeImport holds a sentinel.
void Prepare(Workbench& wb, std::uint32_t inputs, std::uint32_t outputs, std::uint32_t rows) {
  // The shape comes first because the loops below take their bounds from the sizes of the value
  // vectors.
  wb.table.Reshape(inputs, outputs, rows);
  ResetInstanceFlags(wb.table);
  // One index fills inputs and radii together, as both hold one value per feature and row. With
  // two inputs and two rows the inputs are 10 to 13 and the radii 0.5 to 3.5, so a value that
  // moves to another slot is noticed.
  for (std::size_t i = 0; i < wb.table.inputValues.size(); ++i) {
    wb.table.inputValues[i] = 10.0 + static_cast<double>(i);
    wb.table.radiusValues[i] = 0.5 + static_cast<double>(i);
  }
  for (std::size_t i = 0; i < wb.table.outputValues.size(); ++i) wb.table.outputValues[i] = static_cast<double>(i);
  wb.settings.InstancesBeforeImport = kSentinel;
}

// Feeds the reader from memory, so a test needs no file on disk; finding and opening a file is
// tested through ImportRules. The name passed here does not appear in the syntax messages expected
// below, which give only the line.
Status Import(Workbench& wb, const std::string& text) {
  std::istringstream in(text);
  return ReadRuleFile(wb, in, "r.rul");
}

// One row's values copied out of the table. Inputs and radii must have one entry per input feature
// and outputs one per output, because a vector of another length compares as unequal.
struct Row {
  std::vector<double> inputs;
  std::vector<double> radii;
  std::vector<double> outputs;
};

// The values of row k, to compare as one.
Row RowOf(const InstanceTable& table, std::size_t k) {
  // The values are copied, not referenced, so a row taken before an import keeps its old values
  // for comparison after the table has grown.
  return Row{{table.inputs(k), table.inputs(k) + table.NumInputs},
             {table.radii(k), table.radii(k) + table.NumInputs},
             {table.outputs(k), table.outputs(k) + table.NumOutputs}};
}

// Compares doubles exactly, without a tolerance, so expected values have to be computed with the
// same operations in the same order as the import. The three parts are checked separately, and a
// failure in one still lets the others report.
void ExpectRow(const Row& expected, const Row& actual) {
  EXPECT_EQ(actual.inputs, expected.inputs);
  EXPECT_EQ(actual.radii, expected.radii);
  EXPECT_EQ(actual.outputs, expected.outputs);
}

// ---------------------------------------------------------------------------
// Texts that import, and the rows they append.

struct ImportCase {
  // Becomes part of the test's name, so it must be unique within the table and hold only
  // characters GoogleTest accepts there.
  const char* name;
  std::uint32_t inputs;
  // Decides how a consequent is read. With one output the number in the identifier is the output
  // value; with several it is an index, and the output at that index becomes 1 while unnamed ones
  // stay 0.
  std::uint32_t outputs;
  const char* text;
  // The expected new rows in the order of the rules in the text; empty when the text holds no
  // complete rule.
  std::vector<Row> rows;
};

class RuleImport : public ::testing::TestWithParam<ImportCase> {};

// Imports into a table that already holds two rows, to show both that the new rows are right and
// that the old ones are untouched.
TEST_P(RuleImport, AppendsTheRows) {
  const ImportCase& c = GetParam();
  Workbench wb;
  Prepare(wb, c.inputs, c.outputs, 2);
  // Taken before the import, since these copies are the only record of what the two rows held.
  const Row first = RowOf(wb.table, 0), second = RowOf(wb.table, 1);
  const Status status = Import(wb, c.text);
  ASSERT_TRUE(status.ok()) << status.message().text;
  // Must stop the test on a mismatch: the loop below reads row 2 + k for each expected rule, which
  // would lie past the table if fewer rows had arrived.
  ASSERT_EQ(wb.table.NumInstances, 2 + c.rows.size());
  // The row count before the import is also the index of the first imported row, here 2.
  EXPECT_EQ(wb.settings.InstancesBeforeImport, 2u);
  ExpectRow(first, RowOf(wb.table, 0));
  ExpectRow(second, RowOf(wb.table, 1));
  for (std::size_t k = 0; k < c.rows.size(); ++k) {
    SCOPED_TRACE("rule " + std::to_string(k + 1));
    // Rule k, counted from 0, lands at row 2 + k, right behind the two prepared rows.
    ExpectRow(c.rows[k], RowOf(wb.table, 2 + k));
    EXPECT_EQ(wb.table.active(2 + k), 1);
  }
}

// Written as the sum times 0.5, the same form the round trip check uses, because the comparison is
// exact. The radius is derived from it for the same reason: 0.3 minus 0.2 in double precision is
// not the literal 0.1.
const double kCentre = (0.1 + 0.3) * 0.5;

// The number in an identifier is found by position, not by its prefix: after eight characters for
// a feature ("abcdefgh1" is feature 1) and after seven for an output ("abcdefg0.5" is 0.5). A
// shorter identifier reads as 0. An output index is cut toward zero, so 1.7 names output 1 and
// -0.5 names output 0. A later entry replaces an earlier one: bounds 1 to 3 and then 10 to 20 on
// one feature leave centre 15 and radius 5. After a complete rule, a number alone can open the
// next one without the keyword.
const ImportCase kImportCases[] = {
    {"OnlyTheKeyword", 2, 1, "RULE", {}},
    {"OnlyTheKeywordAndBlanks", 2, 1, "\n  RULE \n\n", {}},
    {"NoConditions", 2, 1, "RULE 1: IF THEN Output_1.00000 ;", {{{0, 0}, {U, U}, {1}}}},
    {"AsWritten", 3, 1,
     "RULE 1:\n\n  IF (0.100000 < Feature_0 < 0.300000) &\n     (0.500000 < Feature_2 < 0.700000) THEN "
     "Output_1.00000 ;\n\n\n",
     {{{kCentre, 0, (0.5 + 0.7) * 0.5}, {std::fabs(0.3 - kCentre), U, std::fabs(0.7 - (0.5 + 0.7) * 0.5)}, {1}}}},
    // The radius is measured from the second bound, so the two orders may
    // differ in the last bit.
    {"BoundsReversed", 1, 1, "RULE 1: IF (0.3 < Feature_0 < 0.1) THEN Output_1 ;",
     {{{kCentre}, {std::fabs(0.1 - kCentre)}, {1}}}},
    {"SinglePrecisionOutput", 1, 1, "RULE 1: IF THEN Output_0.10000 ;",
     {{{0}, {U}, {static_cast<double>(0.1f)}}}},
    {"NegativeOutput", 1, 1, "RULE 1: IF THEN Output_-0.25000 ;", {{{0}, {U}, {-0.25}}}},
    {"OutputWithExponent", 1, 1, "RULE 1: IF THEN Output_2.5e1x ;", {{{0}, {U}, {25}}}},
    {"OutputLargestSingle", 1, 1, "RULE 1: IF THEN Output_3.4028235e38 ;", {{{0}, {U}, {3.4028234663852886e38}}}},
    {"OutputWithoutDigitsIsZero", 1, 1, "RULE 1: IF THEN Output_x7 ;", {{{0}, {U}, {0}}}},
    {"ShortIdentifiersReadAsZero", 2, 1, "RULE 1: IF (1 < F < 3) THEN Out ;", {{{2, 0}, {1, U}, {0}}}},
    {"PrefixesNotExamined", 2, 1, "RULE 1: IF (1 < abcdefgh1 < 3) THEN abcdefg0.5 ;", {{{0, 2}, {U, 1}, {0.5}}}},
    {"SignedFeatureIndex", 2, 1, "RULE 1: IF (1 < Feature_+1 < 3) THEN Output_1 ;", {{{0, 2}, {U, 1}, {1}}}},
    {"OneOutputOverwrittenInTurn", 1, 1, "RULE 1: IF THEN Output_1 Output_2, Output_0.5 ;", {{{0}, {U}, {0.5}}}},
    {"ThreeOutputsNamed", 1, 3, "RULE 1: IF THEN Output_2 Output_0 ;", {{{0}, {U}, {1, 0, 1}}}},
    {"OutputIndexTruncated", 1, 3, "RULE 1: IF THEN Output_1.7 ;", {{{0}, {U}, {0, 1, 0}}}},
    {"OutputIndexTruncatedTowardZero", 1, 3, "RULE 1: IF THEN Output_-0.5 ;", {{{0}, {U}, {1, 0, 0}}}},
    {"NoOutputsNamed", 1, 3, "RULE 1: IF THEN ;", {{{0}, {U}, {0, 0, 0}}}},
    {"CommasAndBlanks", 1, 3, "RULE 1: IF THEN Output_0,Output_1 , Output_2 ;", {{{0}, {U}, {1, 1, 1}}}},
    {"TrailingAmpersand", 1, 1, "RULE 1: IF (1 < Feature_0 < 3) & THEN Output_1 ;", {{{2}, {1}, {1}}}},
    {"LastConditionWins", 1, 1, "RULE 1: IF (1 < Feature_0 < 3) & (10 < Feature_0 < 20) THEN Output_1 ;",
     {{{15}, {5}, {1}}}},
    {"FeaturesInAnyOrder", 2, 1, "RULE 1: IF (5 < Feature_1 < 7) & (1 < Feature_0 < 3) THEN Output_1 ;",
     {{{2, 6}, {1, 1}, {1}}}},
    {"PlusSignsAndNoDecimals", 1, 1, "RULE 1: IF (+1 < Feature_0 < +3) THEN Output_1 ;", {{{2}, {1}, {1}}}},
    {"NumberStartsTheNextRule", 1, 1, "RULE 1: IF THEN Output_1.00000 2: IF THEN Output_0.00000",
     {{{0}, {U}, {1}}, {{0}, {U}, {0}}}},
    {"SemicolonAloneStartsTheNextRule", 1, 1, "RULE 1: IF THEN Output_1 ; 2: IF THEN Output_2 ; RULE",
     {{{0}, {U}, {1}}, {{0}, {U}, {2}}}},
    {"NoFinalSemicolon", 1, 1, "RULE 1: IF THEN Output_1 ; RULE 2: IF THEN Output_2",
     {{{0}, {U}, {1}}, {{0}, {U}, {2}}}},
    {"RuleNumbersAnyOrderRepeated", 1, 1, "RULE 9: IF THEN Output_1 ; RULE 9: IF THEN Output_2 ; RULE -3.5: IF THEN",
     {{{0}, {U}, {1}}, {{0}, {U}, {2}}, {{0}, {U}, {0}}}},
};

INSTANTIATE_TEST_SUITE_P(Texts, RuleImport, ::testing::ValuesIn(kImportCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// Texts that are refused: the exact message, and nothing appended.

struct RefusalCase {
  const char* name;
  std::uint32_t inputs;
  std::uint32_t outputs;
  // A std::string, unlike the text in ImportCase, because the cases for overlong tokens build
  // theirs from 256 repeated characters.
  std::string text;
  // The whole message, compared exactly, including the line number at its start.
  const char* message;
  // Compared with its letter case: a wrong symbol in place of a feature identifier gives "syntax
  // error", the other syntax refusals "Syntax Error".
  const char* caption;
};

class RuleImportRefusal : public ::testing::TestWithParam<RefusalCase> {};

// Checks the message first and then that the workbench is as it was before the call. Some cases
// have a valid first rule and an error in the second, so a reader that appended each rule as soon
// as it was read would fail here.
TEST_P(RuleImportRefusal, ReportsTheLineAndAppendsNothing) {
  const RefusalCase& c = GetParam();
  Workbench wb;
  Prepare(wb, c.inputs, c.outputs, 2);
  // A full copy of the table, so the vectors can be compared as a whole after the refusal.
  const InstanceTable before = wb.table;
  const Status status = Import(wb, c.text);
  ASSERT_FALSE(status.ok());
  EXPECT_EQ(status.message().text, c.message);
  EXPECT_EQ(status.message().caption, c.caption);
  EXPECT_EQ(status.message().icon, MessageIcon::Warning);
  EXPECT_EQ(wb.table.NumInstances, 2u);
  EXPECT_EQ(wb.settings.InstancesBeforeImport, kSentinel);
  // Vector equality covers the size as well as the values, so storage that grew without a change
  // of NumInstances is caught too.
  EXPECT_EQ(wb.table.inputValues, before.inputValues);
  EXPECT_EQ(wb.table.radiusValues, before.radiusValues);
  EXPECT_EQ(wb.table.outputValues, before.outputValues);
  EXPECT_EQ(wb.table.activeFlags, before.activeFlags);
  EXPECT_EQ(wb.table.processedFlags, before.processedFlags);
}

// Symbols without a name appear in the messages as numbers. A plain character shows its character
// code, such as 41 for the closing parenthesis or 62 for the greater-than sign, while the colon
// shows as 265 and the less-than sign as 256. The line given is that of the symbol or identifier
// at fault, not of the rule's start. The size limit is the largest single-precision value:
// 3.4028235e38 still imports in kImportCases, but -3.5e38 is refused here.
const RefusalCase kRefusals[] = {
    {"EmptyFile", 2, 1, "", "Line 1: Unknown symbol: Done. Expected Rule.", "Syntax Error"},
    {"StartsWithRules", 2, 1, "RULES 1: IF THEN ;", "Line 1: Unknown symbol: Identifier. Expected Rule.",
     "Syntax Error"},
    {"MissingIf", 2, 1, "RULE 1: THEN Output_1.00000", "Line 1: Expected keyword <If>.", "Syntax Error"},
    {"LowerCaseIf", 2, 1, "RULE 1: If THEN", "Line 1: Expected keyword <If>.", "Syntax Error"},
    {"MissingColon", 2, 1, "RULE 1 IF", "Line 1: Unknown symbol: If. Expected 265.", "Syntax Error"},
    {"MissingRuleNumber", 2, 1, "RULE : IF THEN", "Line 1: Unknown symbol: 265. Expected Number.", "Syntax Error"},
    {"MissingCloseParenthesis", 2, 1, "RULE 1: IF (0.1 < Feature_0 < 0.3 THEN",
     "Line 1: Unknown symbol: Then. Expected 41.", "Syntax Error"},
    {"NumberForIdentifier", 2, 1, "RULE 1: IF (0.1 < 5 < 0.3) THEN",
     "Line 1: Unknown symbol: Number. Expected Identifier.", "syntax error"},
    {"KeywordForIdentifier", 2, 1, "RULE 1: IF (0.1 < THEN < 0.3) THEN",
     "Line 1: Unknown symbol: Then. Expected Identifier.", "syntax error"},
    {"KeywordForConsequent", 2, 1, "RULE 1: IF THEN IF", "Line 1: Unknown symbol: If. Expected Number.",
     "Syntax Error"},
    {"GreaterThan", 2, 1, "RULE 1: IF (0.3 > Feature_0 > 0.1) THEN", "Line 1: Unknown symbol: 62. Expected 256.",
     "Syntax Error"},
    {"MissingLowerBound", 2, 1, "RULE 1: IF (< Feature_0 < 0.3) THEN",
     "Line 1: Unknown symbol: 256. Expected Number.", "Syntax Error"},
    {"ExponentBound", 2, 1, "RULE 1: IF (1e-05 < Feature_0 < 0.3) THEN",
     "Line 1: Unknown symbol: Identifier. Expected 256.", "Syntax Error"},
    {"MissingThen", 2, 1, "RULE 1: IF (0.1 < Feature_0 < 0.3) Output_1",
     "Line 1: Expected keyword <Then>.", "Syntax Error"},
    {"DoubleAmpersand", 2, 1, "RULE 1: IF (0.1 < Feature_0 < 0.3) & & (0.1 < Feature_1 < 0.3) THEN",
     "Line 1: Expected keyword <Then>.", "Syntax Error"},
    {"RuleWithoutSemicolonBefore", 2, 1, "RULE 1: IF THEN Output_1.00000\nRULE 2: IF THEN Output_0.00000 ;",
     "Line 2: Unknown symbol: Rule. Expected Number.", "Syntax Error"},
    {"JunkAfterTheLastRule", 2, 1, "RULE 1: IF THEN Output_1 ;\n\n)", "Line 3: Unknown symbol: 41. Expected Number.",
     "Syntax Error"},
    {"ErrorOnLaterLine", 2, 1,
     "RULE 1:\n\n  IF (0.1 < Feature_0 < 0.3) &\n     (0.5 < Feature_1 0.7) THEN Output_1 ;",
     "Line 4: Unknown symbol: Number. Expected 256.", "Syntax Error"},
    {"ErrorInTheSecondRule", 2, 1, "RULE 1: IF THEN Output_1 ;\nRULE 2: IF (0.1 < Feature_0) THEN",
     "Line 2: Unknown symbol: 41. Expected 256.", "Syntax Error"},
    {"CarriageReturnAlone", 2, 1, "RULE\r1: IF THEN", "Line 1: Unknown symbol: 13. Expected Number.",
     "Syntax Error"},
    {"IdentifierTooLong", 2, 1, "RULE 1: IF THEN\n" + std::string(256, 'O'), "Line 2: Identifier too long.",
     "Compiler Error"},
    {"NumberTooLong", 2, 1, "RULE 1: IF (" + std::string(256, '1') + " < Feature_0 < 2) THEN",
     "Line 1: Number too long.", "Compiler Error"},
    {"FeatureIndexPastTheInputs", 2, 1, "RULE 1: IF (0.1 < Feature_2 < 0.3) THEN Output_1 ;",
     "Line 1: Feature index 2 of \"Feature_2\" lies outside 0 to 1.", "Failure"},
    {"FeatureIndexNegative", 2, 1, "RULE 1: IF (0.1 < Feature_-1 < 0.3) THEN Output_1 ;",
     "Line 1: Feature index -1 of \"Feature_-1\" lies outside 0 to 1.", "Failure"},
    {"FeatureIndexOnTheIdentifiersLine", 2, 1, "RULE 1: IF (0.1 <\n\nFeature_99999999999999999999\n< 0.3) THEN",
     "Line 3: Feature index 99999999999999999999 of \"Feature_99999999999999999999\" lies outside 0 to 1.", "Failure"},
    {"OutputIndexPastTheOutputs", 2, 3, "RULE 1: IF THEN Output_0 ,\n Output_3 ;",
     "Line 2: Output index 3 of \"Output_3\" lies outside 0 to 2.", "Failure"},
    {"OutputIndexNegative", 2, 3, "RULE 1: IF THEN Output_-1.5 ;",
     "Line 1: Output index -1 of \"Output_-1.5\" lies outside 0 to 2.", "Failure"},
    {"OutputIndexHuge", 2, 3, "RULE 1: IF THEN Output_1e300 ;",
     "Line 1: Output index inf of \"Output_1e300\" lies outside 0 to 2.", "Failure"},
    // The caller loads instances first; without them nothing is written either.
    {"NoInputFeatures", 0, 1, "RULE 1: IF (0.1 < Feature_0 < 0.3) THEN Output_1 ;",
     "Line 1: Feature index 0 of \"Feature_0\": the table has no input features.", "Failure"},
    {"NoOutputs", 1, 0, "RULE 1: IF THEN Output_1 ;",
     "Line 1: Output index 1 of \"Output_1\": the table has no outputs.", "Failure"},
    {"OutputValueInfinite", 2, 1, "RULE 1: IF THEN Output_1e999 ;",
     "Line 1: Output value of \"Output_1e999\" is too large for a single-precision real.", "Failure"},
    {"OutputValueBeyondSingle", 2, 1, "RULE 1: IF THEN Output_-3.5e38 ;",
     "Line 1: Output value of \"Output_-3.5e38\" is too large for a single-precision real.", "Failure"},
    {"BoundBeyondSingle", 2, 1, "RULE 1: IF (0 < Feature_1 < 100000000000000000000000000000000000000000) THEN Output_1 ;",
     "Line 1: A bound of \"Feature_1\" is too large for a single-precision real.", "Failure"},
    {"NegativeBoundBeyondSingle", 2, 1, "RULE 1: IF (-340282360000000000000000000000000000000 < Feature_0 < 0) THEN Output_1 ;",
     "Line 1: A bound of \"Feature_0\" is too large for a single-precision real.", "Failure"},
    {"OutputIndexInTheSecondRule", 2, 3, "RULE 1: IF THEN Output_1 ; RULE 2: IF THEN Output_9 ;",
     "Line 1: Output index 9 of \"Output_9\" lies outside 0 to 2.", "Failure"},
};

INSTANTIATE_TEST_SUITE_P(Texts, RuleImportRefusal, ::testing::ValuesIn(kRefusals),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------

TEST(ImportRules, NewRowsAreActiveAndKeepTheSlotsProcessedFlag) {
  Workbench wb;
  Prepare(wb, 1, 1, 1);
  wb.table.active(0) = 0;
  wb.table.processed(0) = 1;
  // The flag vectors are longer than the one row in use. Slots 1 and 2 are the ones the two rules
  // will take, and both start as inactive.
  wb.table.activeFlags = {0, 0, 0};
  wb.table.processedFlags = {1, 1, 0};
  ASSERT_TRUE(Import(wb, "RULE 1: IF THEN Output_1 ; RULE 2: IF THEN Output_1 ;").ok());
  // Slot 0 stays inactive because it belongs to an existing row; only the two appended rows are
  // switched on.
  EXPECT_EQ(wb.table.activeFlags, (std::vector<int>{0, 1, 1}));
  // Slot 1 keeps its 1 and slot 2 its 0, which shows that the import sets neither value for a new
  // row.
  EXPECT_EQ(wb.table.processedFlags, (std::vector<int>{1, 1, 0}));
}

TEST(ImportRules, OverwritesValuesLeftBeyondTheRowsInUse) {
  // A table cut down to fewer rows may keep the old values past them.
  Workbench wb;
  // Row 1 now holds inputs 12 and 13 with radii 2.5 and 3.5, the values the import has to replace.
  Prepare(wb, 2, 1, 3);
  // Lowers only the count; the vectors keep their length and the values of rows 1 and 2.
  wb.table.NumInstances = 1;
  ASSERT_TRUE(Import(wb, "RULE 1: IF (1 < Feature_1 < 3) THEN Output_0.5 ;").ok());
  ASSERT_EQ(wb.table.NumInstances, 2u);
  // The rule does not name feature 0, so its old input 12 and radius 2.5 must give way to 0 and
  // unbounded. Filling in only the named features would leave them behind.
  ExpectRow({{0, 2}, {U, 1}, {0.5}}, RowOf(wb.table, 1));
  // The number comes from the rows in use, 1, and not from the three rows the vectors have room
  // for.
  EXPECT_EQ(wb.settings.InstancesBeforeImport, 1u);
}

TEST(ImportRules, ShowsEachRowCountOf500IncludingTheRowsBefore) {
  Workbench wb;
  RecordingDisplay display;
  wb.SetDisplay(&display);
  Prepare(wb, 1, 1, 3);
  ASSERT_TRUE(Import(wb, "RULE 1: IF THEN Output_1 ; RULE 2: IF THEN Output_1 ;").ok());
  // Three rows are there already, so the first rule shows as 4 and the second as 5. The total
  // stays 500 whatever number of rules the text holds.
  EXPECT_EQ(display.calls, (std::vector<std::string>{"ShowProgress 1 green 4/500", "ShowProgress 1 green 5/500"}));
}

TEST(ImportRules, ReadsTheFileAsTextWithEitherLineEnd) {
  TempDir dir;
  Workbench lf, crlf;
  Prepare(lf, 2, 1, 0);
  Prepare(crlf, 2, 1, 0);
  // The path has no extension because ImportRules adds ".rul" itself.
  ASSERT_TRUE(ImportRules(lf, FixturePath("rules/data/two_rules_lf")).ok());
  ASSERT_TRUE(ImportRules(crlf, FixturePath("rules/data/two_rules_crlf")).ok());
  // Fixes the row count before the tables are compared, since two empty tables would also be
  // equal.
  ASSERT_EQ(lf.table.NumInstances, 2u);
  EXPECT_EQ(crlf.table.NumInstances, 2u);
  EXPECT_EQ(crlf.table.inputValues, lf.table.inputValues);
  EXPECT_EQ(crlf.table.radiusValues, lf.table.radiusValues);
  EXPECT_EQ(crlf.table.outputValues, lf.table.outputValues);
  // An error in the CR LF file is reported on the same line as in the LF one.
  Workbench broken;
  Prepare(broken, 2, 1, 0);
  const Status status = ImportRules(broken, FixturePath("rules/data/missing_then_crlf"));
  ASSERT_FALSE(status.ok());
  // Counting the carriage return as a line end of its own would give a higher number than 4. A
  // lone carriage return within a line is a different matter: the refusal table expects it to be
  // an unknown symbol.
  EXPECT_EQ(status.message().text, "Line 4: Expected keyword <Then>.");
}

TEST(ImportRules, HandWrittenFileInTheFreerForms) {
  Workbench wb;
  // Two outputs make the consequents indices rather than values, and with no rows beforehand the
  // imported rows start at 0.
  Prepare(wb, 3, 2, 0);
  ASSERT_TRUE(ImportRules(wb, FixturePath("rules/data/hand_written")).ok());
  ASSERT_EQ(wb.table.NumInstances, 3u);
  ExpectRow({{0.5, 0, 0}, {0.5, U, U}, {1, 0}}, RowOf(wb.table, 0));
  // Centre and radius give back the bounds: 20 and 10 stand for 10 to 30, 3 and 2 for 1 to 5.
  // Feature 0 is unbounded in this row.
  ExpectRow({{0, 20, 3}, {U, 10, 2}, {0, 1}}, RowOf(wb.table, 1));
  ExpectRow({{0, 0, 0}, {U, U, U}, {1, 1}}, RowOf(wb.table, 2));
}

TEST(ImportRules, MissingThenFixture) {
  Workbench wb;
  // One row is present so that the final count can show it was neither lost nor joined by another.
  Prepare(wb, 2, 1, 1);
  const Status status = ImportRules(wb, FixturePath("rules/data/missing_then"));
  ASSERT_FALSE(status.ok());
  EXPECT_EQ(status.message().text, "Line 4: Expected keyword <Then>.");
  EXPECT_EQ(status.message().caption, "Syntax Error");
  EXPECT_EQ(wb.table.NumInstances, 1u);
}

TEST(ImportRules, FileThatCannotBeOpenedAppendsNothing) {
  TempDir dir;
  Workbench wb;
  Prepare(wb, 2, 1, 1);
  // The temporary folder is new, so no file of this name exists in it.
  const std::string base = dir.File("absent");
  const Status status = ImportRules(wb, base);
  ASSERT_FALSE(status.ok());
  // The message names the file with the extension added, not the base name that was passed in.
  EXPECT_EQ(status.message().text, "Can not open the rule file \"" + base + ".rul\".");
  EXPECT_EQ(status.message().caption, "Failure");
  EXPECT_EQ(wb.table.NumInstances, 1u);
  EXPECT_EQ(wb.settings.InstancesBeforeImport, kSentinel);
}

TEST(ImportRules, StopsAtTheTablesCapacity) {
  Workbench wb;
  // Leaves exactly one free row. One input and one output keep the vectors of this nearly full
  // table as small as the shape allows.
  Prepare(wb, 1, 1, kInstanceCapacity - 1);
  // The last free row can still be filled ...
  ASSERT_TRUE(Import(wb, "RULE 1: IF THEN Output_1 ;").ok());
  ASSERT_EQ(wb.table.NumInstances, kInstanceCapacity);
  // ... and then the table is full.
  wb.settings.InstancesBeforeImport = kSentinel;
  const Status status = Import(wb, "RULE\n1: IF THEN Output_1 ;");
  ASSERT_FALSE(status.ok());
  EXPECT_EQ(status.message().text, "Line 2: The instance table is full: it holds at most 1000000 instances.");
  EXPECT_EQ(wb.table.NumInstances, kInstanceCapacity);
  EXPECT_EQ(wb.settings.InstancesBeforeImport, kSentinel);
  // With one input per row the vector holds one value per row, so this size shows that the refused
  // rule added no storage.
  EXPECT_EQ(wb.table.inputValues.size(), kInstanceCapacity);
}

// Each allocation of a row vector may fail: while the rows are built (three
// per rule) or while they are appended to the table (three more).
TEST(ImportRules, OutOfMemoryNamesTheVectorAndAppendsNothing) {
  // Each pair gives the number of allocations that succeed before one fails, and the vector the
  // message must name. Counts 0 to 2 fall in the first rule, 3 to 5 in the second, and from 6 on
  // in the append to the table. With 4, for example, the first rule's three and the second rule's
  // inputs succeed, and its radii fail.
  const std::vector<std::pair<long, const char*>> cases = {
      {0, "inputs"}, {1, "radii"}, {2, "outputs"}, {3, "inputs"}, {4, "radii"}, {5, "outputs"},
      {6, "inputs"}, {8, "outputs"}};
  for (const auto& [after, vector] : cases) {
    SCOPED_TRACE(after);
    Workbench wb;
    Prepare(wb, 2, 1, 2);
    const InstanceTable before = wb.table;
    // Set after Prepare and right before the import, so the count begins with the import's own row
    // vectors.
    wb.rowAllocation.FailAfter(after);
    // Two rules are needed to reach the counts 3 to 5; with a single rule the append would already
    // start at 3.
    const Status status = Import(wb, "RULE 1: IF (1 < Feature_0 < 2) THEN Output_1 ; 2: IF THEN Output_0 ;");
    ASSERT_FALSE(status.ok());
    EXPECT_EQ(status.message().text, std::string("Out of Memory when loading Instances (") + vector + ").");
    EXPECT_EQ(status.message().caption, "Error");
    // Running out of memory is shown with the Information icon, whereas the refusals of a faulty
    // text carry Warning.
    EXPECT_EQ(status.message().icon, MessageIcon::Information);
    EXPECT_EQ(wb.table.NumInstances, 2u);
    EXPECT_EQ(wb.settings.InstancesBeforeImport, kSentinel);
    // The hardest case is 8: the inputs and radii steps of the append have succeeded when the
    // outputs step fails, and still all three vectors must match the old ones in length and
    // content.
    EXPECT_EQ(wb.table.inputValues, before.inputValues);
    EXPECT_EQ(wb.table.radiusValues, before.radiusValues);
    EXPECT_EQ(wb.table.outputValues, before.outputValues);
  }
}

}  // namespace
}  // namespace velk
