// The round trip on a trained model: the rules extracted from VELK-2 boxes
// trained on the iris data import back as the same boxes, changed only where
// the rule text rounds them, and extract again to the same text.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "learn/training.h"
#include "rules/rule_extraction.h"
#include "rules/rule_import.h"
#include "store/instance_file.h"
#include "store/settings.h"
#include "tests/rules/round_trip_check.h"
#include "tests/support/test_support.h"

namespace velk {
namespace {

using velk::testing::ReadFile;
using velk::testing::SamplePath;
using velk::testing::SameText;
using velk::testing::TempDir;

// The iris table as loaded, or with its class index spread over three
// outputs (1 for the class, 0 for the others).
void LoadIris(Workbench& wb, bool oneHot) {
  ASSERT_TRUE(CreateInstances(wb, SamplePath("iris")).ok());
  if (!oneHot) return;
  InstanceTable spread;
  spread.Reshape(wb.table.NumInputs, 3, wb.table.NumInstances);
  for (std::uint32_t k = 0; k < wb.table.NumInstances; ++k) {
    std::copy_n(wb.table.inputs(k), wb.table.NumInputs, spread.inputs(k));
    spread.outputs(k)[static_cast<std::size_t>(wb.table.outputs(k)[0])] = 1.0;
  }
  ResetInstanceFlags(spread);
  wb.table = std::move(spread);
}

// Rows first.. of `table` as a table of their own.
InstanceTable RowsFrom(const InstanceTable& table, std::uint32_t first) {
  InstanceTable rows;
  rows.Reshape(table.NumInputs, table.NumOutputs, table.NumInstances - first);
  std::copy(table.inputValues.begin() + first * table.NumInputs, table.inputValues.end(), rows.inputValues.begin());
  std::copy(table.radiusValues.begin() + first * table.NumInputs, table.radiusValues.end(),
            rows.radiusValues.begin());
  std::copy(table.outputValues.begin() + first * table.NumOutputs, table.outputValues.end(),
            rows.outputValues.begin());
  ResetInstanceFlags(rows);
  return rows;
}

struct RoundTripCase {
  const char* name;
  bool oneHot;
};

class RuleRoundTrip : public ::testing::TestWithParam<RoundTripCase> {};

TEST_P(RuleRoundTrip, TrainedModelImportsBackWithOnlyTheNamedChanges) {
  TempDir dir;
  Workbench wb;
  LoadIris(wb, GetParam().oneHot);
  wb.settings.LEARN_MODE = LearnMode::Velk2;
  TrainingFigures figures;
  ASSERT_TRUE(TrainInstances(wb, dir.File("iris"), &figures).ok());
  const InstanceTable trained = wb.table;
  const std::uint32_t numTrained = trained.NumInstances;
  // The model must show what the file format has to carry: removed rows,
  // bounded and unbounded features.
  ASSERT_GT(figures.NumRemoved, 0u);
  ASSERT_LT(figures.NumRemoved, numTrained);
  const auto& radii = trained.radiusValues;
  ASSERT_TRUE(std::any_of(radii.begin(), radii.end(), [](double r) { return r < UnboundedRadius; }));
  ASSERT_TRUE(std::any_of(radii.begin(), radii.end(), [](double r) { return r >= UnboundedRadius; }));

  ASSERT_TRUE(ExtractRules(wb, dir.File("model")).ok());
  // Imported into the trained table, as the Import command does.
  wb.settings.InstancesBeforeImport = 0;
  const Status status = ImportRules(wb, dir.File("model"));
  ASSERT_TRUE(status.ok()) << status.message().text;
  EXPECT_EQ(wb.settings.InstancesBeforeImport, numTrained);
  EXPECT_EQ(wb.table.NumInstances, numTrained + CountActive(trained));
  // The rows that were there stay as they were.
  EXPECT_TRUE(std::equal(trained.inputValues.begin(), trained.inputValues.end(), wb.table.inputValues.begin()));
  EXPECT_TRUE(std::equal(trained.radiusValues.begin(), trained.radiusValues.end(), wb.table.radiusValues.begin()));
  EXPECT_TRUE(std::equal(trained.outputValues.begin(), trained.outputValues.end(), wb.table.outputValues.begin()));
  EXPECT_TRUE(std::equal(trained.activeFlags.begin(), trained.activeFlags.begin() + numTrained,
                         wb.table.activeFlags.begin()));
  velk::testing::ExpectImportedBoxes(trained, wb.table, numTrained);

  // The imported rows carry nothing the text did not: they write the same text.
  Workbench again;
  again.settings.LEARN_MODE = LearnMode::Velk2;
  again.table = RowsFrom(wb.table, numTrained);
  ASSERT_TRUE(ExtractRules(again, dir.File("again")).ok());
  EXPECT_TRUE(SameText(ReadFile(dir.File("model.rul")), ReadFile(dir.File("again.rul"))));
}

const RoundTripCase kRoundTrips[] = {{"OneOutputValue", false}, {"ThreeOutputsByIndex", true}};

INSTANTIATE_TEST_SUITE_P(Iris, RuleRoundTrip, ::testing::ValuesIn(kRoundTrips),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace velk
