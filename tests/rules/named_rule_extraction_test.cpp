// Named rules: written with the schema's names in original units (quoted
// when they are no plain word), imported back to the same boxes; an unknown
// name is a syntax error naming it, and Feature_N still reads.
#include "rules/named_rule_extraction.h"

#include <gtest/gtest.h>

#include <sstream>

#include "learn/training.h"
#include "rules/rule_import.h"
#include "store/named_instances.h"
#include "tests/support/test_support.h"

namespace velk {
namespace {

using velk::testing::SamplePath;
using velk::testing::TempDir;
using velk::testing::WriteFile;

// Returns void because gtest's ASSERT macros need it. A failed ASSERT leaves only this function,
// so the calling test still goes on to its next line.
void Train(Workbench& wb, const std::string& dataPath, const TempDir& dir) {
  ASSERT_TRUE(CreateNamedInstances(wb, dataPath).ok());
  wb.settings.LEARN_MODE = LearnMode::Velk2;
  ASSERT_TRUE(TrainInstances(wb, dir.File("train")).ok());
}

// Dereferences the schema, so Train must have run on wb first. EXPECT is used because a function
// returning a string can not hold an ASSERT; on failure the text written so far is still returned
// and shows up in the caller's checks.
std::string NamedRules(const Workbench& wb) {
  std::ostringstream out;
  EXPECT_TRUE(WriteNamedRules(wb, *wb.named.schema, out));
  return out.str();
}

// Imports `rules` into wb and compares the appended rows with the active rows.
void ExpectSameBoxes(Workbench& wb, const std::string& rules) {
  // The import appends to the table it is compared with, so the old count marks the border: rows
  // below it are the originals, rows from it on are the imported ones.
  const std::uint32_t before = wb.table.NumInstances;
  std::istringstream in(rules);
  const Status status = ReadRuleFile(wb, in, "named.rul");
  ASSERT_TRUE(status.ok()) << status.message().text;
  std::uint32_t imported = before;
  for (std::uint32_t k = 0; k < before; ++k) {
    // Inactive rows have no counterpart among the imported ones, so `imported` must not advance
    // here or all later pairs would be shifted.
    if (!wb.table.active(k)) continue;
    SCOPED_TRACE(::testing::Message() << "row " << k);
    ASSERT_LT(imported, wb.table.NumInstances);
    for (std::uint32_t j = 0; j < wb.table.NumInputs; ++j) {
      // For an unbounded input only the radius is compared; the centre says nothing about the box.
      if (wb.table.radii(k)[j] >= UnboundedRadius) {
        EXPECT_EQ(wb.table.radii(imported)[j], UnboundedRadius);
        continue;
      }
      // Six decimals in centimetres, over a range of a few centimetres.
      EXPECT_NEAR(wb.table.inputs(imported)[j], wb.table.inputs(k)[j], 1e-5);
      // Centre and radius are half the sum and half the difference of two rounded bounds, so
      // neither is off by more than one bound's rounding, at most 0.0000005 in original units.
      EXPECT_NEAR(wb.table.radii(imported)[j], wb.table.radii(k)[j], 1e-5);
    }
    for (std::uint32_t o = 0; o < wb.table.NumOutputs; ++o) {
      EXPECT_EQ(wb.table.outputs(imported)[o], wb.table.outputs(k)[o]);
    }
    ++imported;
  }
  // Catches surplus rows; the ASSERT in the loop catches missing ones.
  EXPECT_EQ(imported, wb.table.NumInstances);
}

TEST(NamedRules, NameInputsAndClassesInOriginalUnitsAndImportBack) {
  TempDir dir;
  for (OutputEncoding encoding : {OutputEncoding::Index, OutputEncoding::OneHot}) {
    SCOPED_TRACE(EncodingWord(encoding));
    Workbench wb;
    // Has to be set before Train, which creates the instances.
    wb.named.options.outputs = encoding;
    Train(wb, SamplePath("iris-train.csv"), dir);
    const std::string rules = NamedRules(wb);
    EXPECT_NE(rules.find("RULE 1:\n\n  IF ("), std::string::npos) << rules;
    EXPECT_NE(rules.find(" < petal_length < "), std::string::npos) << rules;
    EXPECT_NE(rules.find(") THEN Iris-setosa ;\n\n\n"), std::string::npos) << rules;
    // No numbered name may remain for an input or a class, under either encoding.
    EXPECT_EQ(rules.find("Feature_"), std::string::npos);
    EXPECT_EQ(rules.find("Output_"), std::string::npos);
    ExpectSameBoxes(wb, rules);
  }
}

// `header` is quoted by CSV rules and `written` by rule-file rules, so they can differ: the field
// IF gives "IF" in quotes, while say "hi" with its quotes doubled looks the same in both.
struct NameCase {
  const char* name;
  const char* header;   ///< the CSV header's first field
  const char* written;  ///< the condition's name in the rules
};

// Names that are no plain word stand in quotes, a quote doubled; one with a
// line end can not stand on a rule's line and falls back to Feature_0.
const NameCase kNames[] = {
    {"blank", "sepal length", "\"sepal length\""},
    {"keyword", "IF", "\"IF\""},
    {"quote", "\"say \"\"hi\"\"\"", "\"say \"\"hi\"\"\""},
    {"comma", "\"a,b\"", "\"a,b\""},
    {"parenthesis", "f(x)", "\"f(x)\""},
    {"less_than", "x<y", "\"x<y\""},
    {"legacy_prefix", "Feature_9", "\"Feature_9\""},
    {"line_end", "\"two\nlines\"", "Feature_0"},
};

class NamedRuleNames : public ::testing::TestWithParam<NameCase> {};

TEST_P(NamedRuleNames, AreWrittenSoThatTheyImportBack) {
  const NameCase& c = GetParam();
  TempDir dir;
  // Neither column separates the classes alone: rows 1 and 3 share the value 1 and rows 3 and 4
  // share w = 9, each pair with different classes.
  WriteFile(dir.File("odd.csv"), std::string(c.header) +
                                     ",w,class\n1,4,two words\n2,5,b\n1,9,b\n8,9,two words\n");
  Workbench wb;
  Train(wb, dir.File("odd.csv"), dir);
  const std::string rules = NamedRules(wb);
  EXPECT_NE(rules.find(std::string("< ") + c.written + " <"), std::string::npos) << rules;
  EXPECT_NE(rules.find("THEN \"two words\" ;"), std::string::npos) << rules;
  EXPECT_NE(rules.find("THEN b ;"), std::string::npos) << rules;
  ExpectSameBoxes(wb, rules);
}

// The `name` field becomes part of the gtest name, so it must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, NamedRuleNames, ::testing::ValuesIn(kNames),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(NamedRules, ImportRefusesAnUnknownNameAndStillReadsFeatureN) {
  TempDir dir;
  Workbench wb;
  Train(wb, SamplePath("iris-train.csv"), dir);
  // Kept to show after all the refused imports that none of them appended a row.
  const std::uint32_t rows = wb.table.NumInstances;
  // The first condition is valid and the misspelt one stands on the third physical line, so the
  // message must count line ends inside a rule.
  std::istringstream unknown("RULE 1:\n  IF (1 < petal_length < 2) &\n     (1 < petal_lenght < 2) THEN Iris-setosa ;\n");
  Status status = ReadRuleFile(wb, unknown, "x.rul");
  ASSERT_FALSE(status.ok());
  EXPECT_EQ(status.message().text, "Line 3: Unknown name: \"petal_lenght\".");
  EXPECT_EQ(status.message().caption, "Syntax Error");
  std::istringstream label("RULE 1: IF (1 < petal_length < 2) THEN Iris-nova ;\n");
  status = ReadRuleFile(wb, label, "x.rul");
  ASSERT_FALSE(status.ok());
  EXPECT_EQ(status.message().text, "Line 1: Unknown name: \"Iris-nova\".");
  // A quoted name is only ever a name.
  const std::pair<const char*, const char*> quoted[] = {
      {"RULE 1: IF (1 < \"petal length\" < 2) THEN Iris-setosa ;\n", "Line 1: Unknown name: \"petal length\"."},
      {"RULE 1: IF (1 < \"Feature_2\" < 2) THEN Iris-setosa ;\n", "Line 1: Unknown name: \"Feature_2\"."},
      {"RULE 1: IF (1 < petal_length < 2) THEN \"Output_1\" ;\n", "Line 1: Unknown name: \"Output_1\"."},
      {"RULE 1: IF (1 < \"petal_length < 2) THEN\n Iris-setosa ;\n", "Line 1: A quoted name is not closed on its line."},
  };
  // Quoting turns off the numbered reading: "Feature_2" in quotes is refused here, while the bare
  // word is accepted below.
  for (const auto& [text, message] : quoted) {
    std::istringstream in(text);
    status = ReadRuleFile(wb, in, "x.rul");
    ASSERT_FALSE(status.ok()) << text;
    EXPECT_EQ(status.message().text, message);
    EXPECT_EQ(status.message().caption, "Syntax Error");
  }
  EXPECT_EQ(wb.table.NumInstances, rows);

  // Numbered names take table values without scaling: the bounds 0.25 and 0.75 give the centre
  // (0.25 + 0.75) / 2 = 0.5. The number in Feature_2 counts from zero, hence inputs[2], while the
  // one in Output_2.00000 is the output's value, not its position.
  std::istringstream legacy("RULE 1: IF (0.25 < Feature_2 < 0.75) THEN Output_2.00000 ;\n");
  ASSERT_TRUE(ReadRuleFile(wb, legacy, "x.rul").ok());
  ASSERT_EQ(wb.table.NumInstances, rows + 1);
  EXPECT_EQ(wb.table.inputs(rows)[2], 0.5);
  EXPECT_EQ(wb.table.outputs(rows)[0], 2.0);
}

}  // namespace
}  // namespace velk
