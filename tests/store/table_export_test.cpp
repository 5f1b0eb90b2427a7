// Export: the table written back as CSV or ARFF with its names in original
// units, scaled inputs and one-hot nominal inputs included.
#include "store/table_export.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <optional>
#include <random>
#include <vector>

#include "store/field_reader.h"
#include "store/input_scaling.h"

#include "store/named_instances.h"
#include "tests/support/test_support.h"

namespace velk {
namespace {

using velk::testing::ReadFile;
using velk::testing::SamplePath;
using velk::testing::SameText;
using velk::testing::TempDir;
using velk::testing::WriteFile;

TEST(TableExport, ScaledDataComesBackInOriginalUnits) {
  TempDir dir;
  for (ScalingKind scale : {ScalingKind::MinMax, ScalingKind::ZScore}) {
    SCOPED_TRACE(ScalingWord(scale));
    Workbench wb;
    // The options are read while the instances are created, so they have to be set before.
    wb.named.options.scale = scale;
    ASSERT_TRUE(CreateNamedInstances(wb, SamplePath("iris-train.csv")).ok());
    ASSERT_TRUE(ExportTable(wb.table, &*wb.named.schema, dir.File("back.csv")).ok());
    // The sample itself is the expected text: scaling to single precision and back must not change
    // a digit that the file shows.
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
  // The two colours become one input each and size adds a third. The first data row is thus held
  // as 0, 1, 2.5.
  ASSERT_EQ(wb.table.NumInputs, 3u);
  ASSERT_EQ(wb.table.NumOutputs, 2u);
  // Inputs are numbered after the split: 0 is red, 1 is dark blue, 2 is size.
  EXPECT_EQ(wb.named.schema->InputName(1), "colour=dark blue");
  ASSERT_TRUE(ExportTable(wb.table, &*wb.named.schema, dir.File("back.arff")).ok());
  // Export has to join the split inputs into one colour again and put back the quotes that the
  // space in 'dark blue' needs.
  EXPECT_TRUE(SameText(arff, ReadFile(dir.File("back.arff"))));
}

TEST(TableExport, OneHotOfASingleClassIsOne) {
  TempDir dir;
  Workbench wb;
  wb.named.options.outputs = OutputEncoding::OneHot;
  // Named outright, because in the first file the class is not the last attribute.
  wb.named.options.className = "c";
  wb.named.options.missing = MissingValues::Drop;
  // A sparse row's absent value of a nominal attribute without values is missing.
  WriteFile(dir.File("none.arff"), "@relation r\n@attribute x numeric\n@attribute c {only}\n@attribute e {}\n@data\n{0 1}\n");
  ASSERT_TRUE(CreateNamedInstances(wb, dir.File("none.arff")).ok());
  // The sparse row {0 1} gives only x. The absent c stands for its first value, but e has no value
  // to stand for, so the row is dropped. The load still succeeds, with an empty table.
  EXPECT_EQ(wb.table.NumInstances, 0u);
  EXPECT_EQ(wb.named.dropped, 1u);

  WriteFile(dir.File("one.arff"), "@relation r\n@attribute x numeric\n@attribute c {only}\n@data\n{0 1}\n");
  // The same workbench and options serve again; only the attribute without values is gone, so the
  // row stays.
  ASSERT_TRUE(CreateNamedInstances(wb, dir.File("one.arff")).ok());
  ASSERT_EQ(wb.table.NumOutputs, 1u);
  ASSERT_EQ(wb.table.NumInstances, 1u);
  // With a single class there is one output, and it has to be 1 for the label to be found from it.
  EXPECT_EQ(wb.table.outputs(0)[0], 1.0);
  EXPECT_EQ(ClassLabel(*wb.named.schema, wb.table.outputs(0)), "only");
}

TEST(TableExport, WithoutASchemaNamesFeaturesAndOutputsAndRefusesOtherExtensions) {
  TempDir dir;
  Workbench wb;
  wb.table.Reshape(2, 1, 1);
  wb.table.inputs(0)[0] = 0.5;
  // The table holds single precision: 0.1 is kept as about 0.10000000149, and the export must
  // still write 0.1.
  wb.table.inputs(0)[1] = static_cast<float>(0.1);
  wb.table.outputs(0)[0] = 1.0;
  ASSERT_TRUE(ExportTable(wb.table, nullptr, dir.File("plain.csv")).ok());
  // CSV lines end in a carriage return and a newline, also without a schema.
  EXPECT_EQ(ReadFile(dir.File("plain.csv")), "Feature_0,Feature_1,Output_0\r\n0.5,0.1,1\r\n");
  const Status refused = ExportTable(wb.table, nullptr, dir.File("plain.net"));
  ASSERT_FALSE(refused.ok());
  EXPECT_NE(refused.message().text.find("must end in .csv or .arff"), std::string::npos);
}

// The shortest of "%.1g" to "%.9g" that reads back within the table's error,
// printed afresh for each count of digits.
double ShortestPrinted(const SchemaAttribute& input, double scaled) {
  const double original = OriginalValue(input, scaled);
  // Half a unit of a float's last place, at least the smallest subnormal, carried into original
  // units by the factor, plus a little for the double arithmetic. With scaled 0.5 and factor 2 the
  // first part is about 6e-8.
  const double error = (std::fabs(scaled) * 0x1p-24 + 0x1p-149) * input.factor + std::fabs(original) * 0x1p-50;
  // Counts upwards, so the first hit is the shortest. For an original of 0.2000000030 held as
  // scaled 0.1 with factor 2, one digit gives "0.2", which already reads back close enough.
  for (int digits = 1; digits <= 9; ++digits) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*g", digits, original);
    const std::optional<float> shown = ParseReal(text);
    if (shown && std::isfinite(*shown) && std::fabs(*shown - original) <= error) return *shown;
  }
  // Reached when nine digits do not come close enough, as when a tiny factor makes the error
  // narrower than a float's spacing. The range is checked first, because casting a double beyond
  // the float range is undefined.
  return std::fabs(original) <= FLT_MAX ? static_cast<float>(original) : kMissingValue;
}

TEST(TableExport, ExportedValuesAreTheShortestPrintedDecimals) {
  // Scalings as min-max and z-score make them, and values whose nine digits
  // end in a tie, round up through nines, or lie far from 1.
  const SchemaAttribute scalings[] = {{{}, 0.0, 2.0}, {{}, -3.25, 0.1}, {{}, 1e-7, 3e-9}, {{}, 12345.678, 9876.5},
                                      {{}, -1e30, 1e31}, {{}, 0.5, 1e-40}};
  const double chosen[] = {0.0, -0.0, 1.0, 0.5, 0.25, 0.125, 0.0625, 0.75, 9.99999999999, -9.5, 1.05, 2.675,
                           0.15, 1e-30, 3.0e38, -1.7e-45, 123456789.5, 0.999999999};
  // A fixed seed repeats the same values with the same library, so a failure can be reproduced.
  std::mt19937_64 rng(7);
  std::uniform_real_distribution<double> unit(-1.0, 1.0);
  std::uniform_int_distribution<int> places(0, 6);
  for (const SchemaAttribute& scaling : scalings) {
    std::vector<double> originals(std::begin(chosen), std::end(chosen));
    for (int k = 0; k < 4000; ++k) {
      // Mostly decimals of a few places, as data files hold them.
      const double p = std::pow(10.0, places(rng));
      // Odd rounds give decimals: with p = 100 a value such as 123.45. Even rounds spread the size
      // from 1e-15 to 1e15 in steps of five powers of ten.
      originals.push_back(k % 2 ? std::round(unit(rng) * 1000 * p) / p : unit(rng) * std::pow(10.0, places(rng) * 5 - 15));
    }
    for (const double original : originals) {
      // Goes through float, because the export has to work from the rounded value a table holds,
      // not from the exact quotient.
      const double scaled = static_cast<float>((original - scaling.offset) / scaling.factor);
      const double expected = ShortestPrinted(scaling, scaled);
      const double got = ExportedValue(scaling, scaled);
      // Two missing values count as a match without relying on ==, which is false for NaN.
      ASSERT_TRUE(got == expected || (IsMissing(got) && IsMissing(expected)))
          << "original " << original << " scaled " << scaled << ": " << got << " instead of " << expected;
      // == takes 0.0 and -0.0 for equal, so the sign is checked apart.
      ASSERT_EQ(std::signbit(got), std::signbit(expected)) << original;
    }
  }
}

}  // namespace
}  // namespace velk
