// Export: the table written back as CSV or ARFF with its names in original
// units, scaled inputs and one-hot nominal inputs included.
#include "store/table_export.h"

#include <gtest/gtest.h>

#include "store/named_instances.h"
#include "tests/support/test_support.h"

namespace velk {
namespace {

using velk::testing::ReadFile;
using velk::testing::SamplePath;
using velk::testing::SameText;
using velk::testing::TempDir;
using velk::testing::WriteFile;

// Loads named data into a Workbench, exports its table and compares the text with the original or
// with a literal. The schema that the load leaves in wb.named links the two steps: ExportTable
// uses it to undo the scaling and to turn one-hot columns back into their values. Without a schema
// the export invents column names. The options in wb.named.options must be set before the load,
// since they decide how the table is encoded.
TEST(TableExport, ScaledDataComesBackInOriginalUnits) {
  TempDir dir;
  for (ScalingKind scale : {ScalingKind::MinMax, ScalingKind::ZScore}) {
    SCOPED_TRACE(ScalingWord(scale));
    Workbench wb;
    wb.named.options.scale = scale;
    ASSERT_TRUE(CreateNamedInstances(wb, SamplePath("iris-train.csv")).ok());
    ASSERT_TRUE(ExportTable(wb.table, &*wb.named.schema, dir.File("back.csv")).ok());
    EXPECT_TRUE(SameText(ReadFile(SamplePath("iris-train.csv")), ReadFile(dir.File("back.csv"))));
  }
}

TEST(TableExport, NominalInputsAndOneHotClassesComeBackAsTheirValues) {
  TempDir dir;
  const std::string arff =
      "@relation shapes\n\n"
      "@attribute colour {red,'dark blue'}\n"
      "@attribute size numeric\n"
      "@attribute kind {round,square}\n\n"
      "@data\n"
      "'dark blue',2.5,square\n"
      "red,-1,round\n";
  WriteFile(dir.File("shapes.arff"), arff);
  Workbench wb;
  wb.named.options.outputs = OutputEncoding::OneHot;
  wb.named.options.scale = ScalingKind::None;
  ASSERT_TRUE(CreateNamedInstances(wb, dir.File("shapes.arff")).ok());
  // The two values of colour take one input each and size takes the third; kind, also with two
  // values, becomes two outputs. Input 1 is therefore the second colour.
  ASSERT_EQ(wb.table.NumInputs, 3u);
  ASSERT_EQ(wb.table.NumOutputs, 2u);
  EXPECT_EQ(wb.named.schema->InputName(1), "colour=dark blue");
  ASSERT_TRUE(ExportTable(wb.table, &*wb.named.schema, dir.File("back.arff")).ok());
  EXPECT_TRUE(SameText(arff, ReadFile(dir.File("back.arff"))));
}

TEST(TableExport, OneHotOfASingleClassIsOne) {
  TempDir dir;
  Workbench wb;
  wb.named.options.outputs = OutputEncoding::OneHot;
  wb.named.options.className = "c";
  wb.named.options.missing = MissingValues::Drop;
  // A sparse row's absent value of a nominal attribute without values is missing.
  WriteFile(dir.File("none.arff"), "@relation r\n@attribute x numeric\n@attribute c {only}\n@attribute e {}\n@data\n{0 1}\n");
  // The sparse row {0 1} gives x the value 1 and leaves c and e out. An absent c stands for its
  // first value, but e has no value to stand for, so it is missing and the Drop option discards
  // the row.
  ASSERT_TRUE(CreateNamedInstances(wb, dir.File("none.arff")).ok());
  EXPECT_EQ(wb.table.NumInstances, 0u);
  EXPECT_EQ(wb.named.dropped, 1u);

  WriteFile(dir.File("one.arff"), "@relation r\n@attribute x numeric\n@attribute c {only}\n@data\n{0 1}\n");
  ASSERT_TRUE(CreateNamedInstances(wb, dir.File("one.arff")).ok());
  ASSERT_EQ(wb.table.NumOutputs, 1u);
  ASSERT_EQ(wb.table.NumInstances, 1u);
  // Without e the same row is kept. With a single class the one-hot code is one column holding 1,
  // which ClassLabel must map back to that class.
  EXPECT_EQ(wb.table.outputs(0)[0], 1.0);
  EXPECT_EQ(ClassLabel(*wb.named.schema, wb.table.outputs(0)), "only");
}

TEST(TableExport, WithoutASchemaNamesFeaturesAndOutputsAndRefusesOtherExtensions) {
  TempDir dir;
  Workbench wb;
  wb.table.Reshape(2, 1, 1);
  wb.table.inputs(0)[0] = 0.5;
  // Widened to double, this value is about 0.1000000015; the export must still write 0.1, the
  // short form that gives the same float.
  wb.table.inputs(0)[1] = static_cast<float>(0.1);
  wb.table.outputs(0)[0] = 1.0;
  ASSERT_TRUE(ExportTable(wb.table, nullptr, dir.File("plain.csv")).ok());
  EXPECT_EQ(ReadFile(dir.File("plain.csv")), "Feature_0,Feature_1,Output_0\r\n0.5,0.1,1\r\n");
  const Status refused = ExportTable(wb.table, nullptr, dir.File("plain.net"));
  ASSERT_FALSE(refused.ok());
  EXPECT_NE(refused.message().text.find("must end in .csv or .arff"), std::string::npos);
}

}  // namespace
}  // namespace velk
