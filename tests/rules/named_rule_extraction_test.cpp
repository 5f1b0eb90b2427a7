// Named rules: written with the schema's names in original units, imported
// back to the same boxes; an unknown name is a syntax error naming it, and
// Feature_N still reads.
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

void Train(Workbench& wb, const std::string& dataPath, const TempDir& dir) {
  ASSERT_TRUE(CreateNamedInstances(wb, dataPath).ok());
  wb.settings.LEARN_MODE = kVelk2;
  ASSERT_TRUE(TrainInstances(wb, dir.File("train")).ok());
}

std::string NamedRules(const Workbench& wb) {
  std::ostringstream out;
  EXPECT_TRUE(WriteNamedRules(wb, *wb.named.schema, out));
  return out.str();
}

// Imports `rules` into wb and compares the appended rows with the active rows.
void ExpectSameBoxes(Workbench& wb, const std::string& rules) {
  const std::uint32_t before = wb.table.NumInstances;
  std::istringstream in(rules);
  const Status status = ReadRuleFile(wb, in, "named.rul");
  ASSERT_TRUE(status.ok()) << status.message().text;
  std::uint32_t imported = before;
  for (std::uint32_t k = 0; k < before; ++k) {
    if (!wb.table.active(k)) continue;
    SCOPED_TRACE(::testing::Message() << "row " << k);
    ASSERT_LT(imported, wb.table.NumInstances);
    for (std::uint32_t j = 0; j < wb.table.NumInputs; ++j) {
      if (wb.table.radii(k)[j] >= UnboundedRadius) {
        EXPECT_EQ(wb.table.radii(imported)[j], UnboundedRadius);
        continue;
      }
      // Six decimals in centimetres, over a range of a few centimetres.
      EXPECT_NEAR(wb.table.inputs(imported)[j], wb.table.inputs(k)[j], 1e-5);
      EXPECT_NEAR(wb.table.radii(imported)[j], wb.table.radii(k)[j], 1e-5);
    }
    for (std::uint32_t o = 0; o < wb.table.NumOutputs; ++o) {
      EXPECT_EQ(wb.table.outputs(imported)[o], wb.table.outputs(k)[o]);
    }
    ++imported;
  }
  EXPECT_EQ(imported, wb.table.NumInstances);
}

TEST(NamedRules, NameInputsAndClassesInOriginalUnitsAndImportBack) {
  TempDir dir;
  for (OutputEncoding encoding : {OutputEncoding::Index, OutputEncoding::OneHot}) {
    SCOPED_TRACE(EncodingWord(encoding));
    Workbench wb;
    wb.named.options.outputs = encoding;
    Train(wb, SamplePath("iris-train.csv"), dir);
    const std::string rules = NamedRules(wb);
    EXPECT_NE(rules.find("RULE 1:\n\n  IF ("), std::string::npos) << rules;
    EXPECT_NE(rules.find(" < petal_length < "), std::string::npos) << rules;
    EXPECT_NE(rules.find(") THEN Iris-setosa ;\n\n\n"), std::string::npos) << rules;
    EXPECT_EQ(rules.find("Feature_"), std::string::npos);
    EXPECT_EQ(rules.find("Output_"), std::string::npos);
    ExpectSameBoxes(wb, rules);
  }
}

TEST(NamedRules, NamesTheReaderCannotTakeFallBackToFeatureAndOutput) {
  TempDir dir;
  WriteFile(dir.File("odd.csv"),
            "sepal length,IF,Feature_9,w,class\n1,2,3,4,two words\n2,3,4,5,b\n1,2,3,9,b\n8,9,9,9,two words\n");
  Workbench wb;
  Train(wb, dir.File("odd.csv"), dir);
  const std::string rules = NamedRules(wb);
  EXPECT_NE(rules.find("< Feature_0 <"), std::string::npos) << rules;
  EXPECT_NE(rules.find("THEN Output_0.00000 ;"), std::string::npos) << rules;
  EXPECT_NE(rules.find("THEN b ;"), std::string::npos) << rules;
  ExpectSameBoxes(wb, rules);
}

TEST(NamedRules, ImportRefusesAnUnknownNameAndStillReadsFeatureN) {
  TempDir dir;
  Workbench wb;
  Train(wb, SamplePath("iris-train.csv"), dir);
  const std::uint32_t rows = wb.table.NumInstances;
  std::istringstream unknown("RULE 1:\n  IF (1 < petal_length < 2) &\n     (1 < petal_lenght < 2) THEN Iris-setosa ;\n");
  Status status = ReadRuleFile(wb, unknown, "x.rul");
  ASSERT_FALSE(status.ok());
  EXPECT_EQ(status.message().text, "Line 3: Unknown name: \"petal_lenght\".");
  EXPECT_EQ(status.message().caption, "Syntax Error");
  std::istringstream label("RULE 1: IF (1 < petal_length < 2) THEN Iris-nova ;\n");
  status = ReadRuleFile(wb, label, "x.rul");
  ASSERT_FALSE(status.ok());
  EXPECT_EQ(status.message().text, "Line 1: Unknown name: \"Iris-nova\".");
  EXPECT_EQ(wb.table.NumInstances, rows);

  std::istringstream legacy("RULE 1: IF (0.25 < Feature_2 < 0.75) THEN Output_2.00000 ;\n");
  ASSERT_TRUE(ReadRuleFile(wb, legacy, "x.rul").ok());
  ASSERT_EQ(wb.table.NumInstances, rows + 1);
  EXPECT_EQ(wb.table.inputs(rows)[2], 0.5);
  EXPECT_EQ(wb.table.outputs(rows)[0], 2.0);
}

}  // namespace
}  // namespace velk
