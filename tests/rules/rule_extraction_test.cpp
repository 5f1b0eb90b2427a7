// Rule extraction: the rule file byte for byte for small tables, its progress,
// the files it cannot write, and the import of what it wrote.
#include "rules/rule_extraction.h"

#include <gtest/gtest.h>

#include <sstream>
#include <streambuf>
#include <string>
#include <vector>

#include "rules/rule_import.h"
#include "tests/rules/round_trip_check.h"
#include "store/settings.h"
#include "tests/support/test_support.h"

namespace velk {
namespace {

using velk::testing::FixturePath;
using velk::testing::FullDisk;
using velk::testing::ReadFile;
using velk::testing::RecordingDisplay;
using velk::testing::SameText;
using velk::testing::TempDir;
using velk::testing::WriteFile;

constexpr double U = UnboundedRadius;

struct Row {
  std::vector<double> inputs;
  std::vector<double> radii;
  std::vector<double> outputs;
  int active = 1;
};

struct TableCase {
  const char* name;
  std::uint32_t inputs;
  std::uint32_t outputs;
  std::vector<Row> rows;
  std::string expected;  // a fixture under rules/data/, or the text itself when it starts with '='
};

void Fill(Workbench& wb, const TableCase& c) {
  wb.settings.LEARN_MODE = LearnMode::Velk2;
  wb.table.Reshape(c.inputs, c.outputs, static_cast<std::uint32_t>(c.rows.size()));
  for (std::size_t k = 0; k < c.rows.size(); ++k) {
    std::copy(c.rows[k].inputs.begin(), c.rows[k].inputs.end(), wb.table.inputs(k));
    std::copy(c.rows[k].radii.begin(), c.rows[k].radii.end(), wb.table.radii(k));
    std::copy(c.rows[k].outputs.begin(), c.rows[k].outputs.end(), wb.table.outputs(k));
    wb.table.active(k) = c.rows[k].active;
  }
}

std::string Expected(const TableCase& c) {
  if (!c.expected.empty() && c.expected[0] == '=') return c.expected.substr(1);
  return ReadFile(FixturePath("rules/data/" + c.expected));
}

const TableCase kTables[] = {
    {"OneOutputBox", 3, 1, {{{0.2, 5.0, 0.6}, {0.1, U, 0.1}, {1.0}}}, "one_output_box.rul"},
    {"OneOutputValues", 1, 1,
     {{{0}, {0}, {-0.25}}, {{7}, {U}, {0.5}}, {{1}, {3}, {12.345678}}},
     "one_output_values.rul"},
    // Rows 0 and 2 are removed; a radius of exactly 1e8 is unbounded, one of
    // 99999999 is not.
    {"RemovedRowsRenumbered", 2, 3,
     {{{9, 9}, {1, 1}, {1, 1, 1}, 0},
      {{1, 2}, {0.5, U}, {0, 1, 1}},
      {{9, 9}, {1, 1}, {1, 1, 1}, 0},
      {{-1, 3}, {99999999.0, 0.25}, {1, 0, 0}}},
     "removed_rows_renumbered.rul"},
    {"UnconstrainedRows", 2, 3,
     {{{1, 2}, {U, 2 * U}, {0, -0.0, 0}}, {{1, 2}, {U, U}, {0, 0, 2.5}}},
     "unconstrained_rows.rul"},
    {"NoOutputs", 1, 0, {{{1}, {U}, {}}}, "=RULE 1:\n\n  IF THEN ;\n\n\n"},
    {"NoRows", 2, 1, {}, "="},
    {"NoActiveRow", 1, 1, {{{1}, {1}, {1}, 0}, {{1}, {1}, {1}, 0}}, "="},
};

class RuleExtraction : public ::testing::TestWithParam<TableCase> {};

TEST_P(RuleExtraction, WritesTheRuleFile) {
  const TableCase& c = GetParam();
  TempDir dir;
  Workbench wb;
  Fill(wb, c);
  const InstanceTable before = wb.table;
  const std::string base = dir.File("model");
  WriteFile(base + ".rul", std::string(5000, 'x'));  // an existing file is overwritten
  const Status status = ExtractRules(wb, base);
  ASSERT_TRUE(status.ok()) << status.message().text;
  EXPECT_TRUE(SameText(Expected(c), ReadFile(base + ".rul")));
  EXPECT_EQ(wb.table.inputValues, before.inputValues);
  EXPECT_EQ(wb.table.radiusValues, before.radiusValues);
  EXPECT_EQ(wb.table.activeFlags, before.activeFlags);
}

// What extraction wrote imports back as the same boxes: bounds through six
// decimals, one output value through five decimals and single precision,
// several outputs as 1 for each non-zero one, unbounded features as exactly
// UnboundedRadius around 0.
TEST_P(RuleExtraction, ImportsBackAsTheSameBoxes) {
  const TableCase& c = GetParam();
  if (c.outputs == 0) GTEST_SKIP() << "import needs at least one output";
  // An empty rule file lacks the opening RULE, which the reader requires.
  if (Expected(c).empty()) GTEST_SKIP() << "no rule to import";
  TempDir dir;
  Workbench wb;
  Fill(wb, c);
  ASSERT_TRUE(ExtractRules(wb, dir.File("model")).ok());
  Workbench back;
  back.table.Reshape(c.inputs, c.outputs, 0);
  ASSERT_TRUE(ImportRules(back, dir.File("model")).ok());
  velk::testing::ExpectImportedBoxes(wb.table, back.table, 0);
}

INSTANTIATE_TEST_SUITE_P(Tables, RuleExtraction, ::testing::ValuesIn(kTables),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ExtractRules, ShowsProgressForEveryRowSlot) {
  TempDir dir;
  Workbench wb;
  RecordingDisplay display;
  wb.SetDisplay(&display);
  Fill(wb, kTables[2]);
  ASSERT_TRUE(ExtractRules(wb, dir.File("model")).ok());
  EXPECT_EQ(display.calls, (std::vector<std::string>{"ShowProgress 1 green 1/4", "ShowProgress 1 green 2/4",
                                                    "ShowProgress 1 green 3/4", "ShowProgress 1 green 4/4"}));
}

TEST(ExtractRules, FileThatCannotBeCreated) {
  TempDir dir;
  Workbench wb;
  Fill(wb, kTables[0]);
  const std::string base = dir.File("missing-folder/model");
  const Status status = ExtractRules(wb, base);
  ASSERT_FALSE(status.ok());
  EXPECT_EQ(status.message().text, "Can not create the rule file \"" + base + ".rul\".");
  EXPECT_EQ(status.message().caption, "Failure");
  EXPECT_FALSE(velk::testing::FileExists(base + ".rul"));
}

TEST(WriteRules, ReportsAStreamThatFails) {
  Workbench wb;
  Fill(wb, kTables[2]);
  for (std::size_t room : {0u, 10u, 80u}) {
    SCOPED_TRACE(room);
    FullDisk device(room);
    std::ostream out(&device);
    EXPECT_FALSE(WriteRules(wb, out));
  }
  FullDisk roomy(1 << 20);
  std::ostream out(&roomy);
  EXPECT_TRUE(WriteRules(wb, out));
  EXPECT_EQ(roomy.written, ReadFile(FixturePath("rules/data/removed_rows_renumbered.rul")));
}

}  // namespace
}  // namespace velk
