// The abstracted-instance file: the saved layout byte for byte, the load
// compacting the active rows, and refused files that leave the table and
// LEARN_MODE exactly as they were.
#include "store/model_file.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <vector>

#include "store/row_allocation.h"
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

// Five VELK-2 rows of two inputs and one output; rows 1 and 3 removed.
void FiveRowsTwoRemoved(Workbench& wb) {
  // Sets the learning mode that is later saved as 1 in the header. It also differs from the mode 0
  // a fresh workbench saves, so a load that takes over the mode shows in the tests.
  wb.settings.LEARN_MODE = LearnMode::Velk2;
  // Two inputs, one output and five rows make room for exactly 10 inputs, 10 radii and 5 outputs.
  // The copies below do not check bounds, so the arrays have to keep these lengths.
  wb.table.Reshape(2, 1, 5);
  // Values lie row after row: row 0 is 0.5, -0.5 and row 2 is 2.25, 3. The removed rows hold 9s,
  // so a removed row that slips into a file or a loaded table is easy to spot.
  const double inputs[] = {0.5, -0.5, 9, 9, 2.25, 3, 9, 9, -1, 10.1};
  // One radius for each input of each row. The radius 0.0000004 is there for its loss of digits:
  // the load test gets it back as 0.
  const double radii[] = {UnboundedRadius, 0.0000004, 9, 9, 0.125, UnboundedRadius, 9, 9, 0.0625, 2};
  const double outputs[] = {1, 9, 0, 9, 2};
  std::copy(std::begin(inputs), std::end(inputs), wb.table.inputValues.begin());
  std::copy(std::begin(radii), std::end(radii), wb.table.radiusValues.begin());
  std::copy(std::begin(outputs), std::end(outputs), wb.table.outputValues.begin());
  // The flags are reset before rows 1 and 3 are cleared, since a reset afterwards could undo the
  // removal.
  ResetInstanceFlags(wb.table);
  wb.table.active(1) = wb.table.active(3) = 0;
}

// Everything a refused load must leave alone.
struct Snapshot {
  // The fields are full copies, not references, so a later change to the workbench cannot reach a
  // snapshot already taken.
  std::uint32_t NumInputs, NumOutputs, NumInstances;
  std::vector<double> inputs, radii, outputs;
  std::vector<int> active, processed;
  LearnMode learnMode;
  // Compares all fields exactly, doubles included, without a tolerance. A NaN in a table would
  // make a snapshot differ from itself, so the fixtures hold none.
  bool operator==(const Snapshot&) const = default;
};

// The braces fill Snapshot by position. The order here has to follow the order of its fields: two
// swapped vectors of the same type would still compile.
Snapshot Take(const Workbench& wb) {
  const InstanceTable& t = wb.table;
  return {t.NumInputs,    t.NumOutputs,  t.NumInstances,   t.inputValues,         t.radiusValues,
          t.outputValues, t.activeFlags, t.processedFlags, wb.settings.LEARN_MODE};
}

TEST(SaveAbstractedInstances, WritesActiveRowsAndEmptyLinesForRemovedOnes) {
  TempDir dir;
  Workbench wb;
  FiveRowsTwoRemoved(wb);
  const Snapshot before = Take(wb);
  // Save and load take the path without its extension; the file itself is read back as model.sav.
  ASSERT_TRUE(SaveAbstractedInstances(wb, dir.File("model")).ok());
  EXPECT_TRUE(
      SameText(ReadFile(FixturePath("store/data/model_rows_1_and_3_removed.sav")), ReadFile(dir.File("model.sav"))));
  // Saving only reads: the removed rows keep their slots in the table and are left out of the file
  // alone.
  EXPECT_EQ(Take(wb), before);
}

TEST(LoadAbstractedInstances, CompactsTheActiveRowsAndTakesTheLearningMode) {
  Workbench wb;
  // The workbench starts with another mode, another input count and another row count than the
  // file, so the values checked below cannot be leftovers.
  wb.settings.LEARN_MODE = LearnMode::Velk1;
  wb.table.Reshape(1, 1, 5);
  ResetInstanceFlags(wb.table);
  // Marks slots 0, 2 and 4 as processed, a pattern the load is expected to keep by slot.
  for (std::uint32_t k = 0; k < 5; ++k) wb.table.processed(k) = k % 2 == 0;
  // Slot 1 starts inactive but must be active after the load, which shows that the load sets the
  // active flags itself.
  wb.table.active(1) = 0;
  ASSERT_TRUE(LoadAbstractedInstances(wb, FixturePath("store/data/model_rows_1_and_3_removed")).ok());
  const InstanceTable& t = wb.table;
  EXPECT_EQ(wb.settings.LEARN_MODE, LearnMode::Velk2);
  // Of the five saved slots only 0, 2 and 4 were active; they come back as rows 0, 1 and 2.
  EXPECT_EQ(t.NumInstances, 3u);
  EXPECT_EQ(t.NumInputs, 2u);
  EXPECT_EQ(t.NumOutputs, 1u);
  // Every value through single precision: 10.1 comes back as 10.1f, the
  // unbounded radius exactly, 0.0000004 as 0.
  EXPECT_EQ(t.inputValues, (std::vector<double>{0.5, -0.5, 2.25, 3, -1, 10.1f}));
  EXPECT_EQ(t.radiusValues, (std::vector<double>{UnboundedRadius, 0, 0.125, UnboundedRadius, 0.0625, 2}));
  EXPECT_EQ(t.outputValues, (std::vector<double>{1, 0, 2}));
  for (std::uint32_t k = 0; k < 3; ++k) {
    EXPECT_EQ(t.active(k), 1) << k;
    EXPECT_EQ(t.processed(k), k % 2 == 0) << k;  // left as they were
  }
}

TEST(AbstractedInstances, AnEmptyTableSavesItsHeaderAndLoadsItsDimensions) {
  TempDir dir;
  Workbench saved;
  // Three inputs, two outputs and no rows. The learning mode is left at its default.
  saved.table.Reshape(3, 2, 0);
  ASSERT_TRUE(SaveAbstractedInstances(saved, dir.File("empty")).ok());
  // The header order is learning mode, instances, inputs, outputs: mode 0, 0 rows, 3 inputs, 2
  // outputs.
  EXPECT_EQ(ReadFile(dir.File("empty.sav")), "0 0 3 2\n");

  Workbench wb;
  // Loading over a filled VELK-2 table shows that a file without rows still replaces the mode, the
  // dimensions and the rows.
  FiveRowsTwoRemoved(wb);
  ASSERT_TRUE(LoadAbstractedInstances(wb, dir.File("empty")).ok());
  EXPECT_EQ(wb.settings.LEARN_MODE, LearnMode::Velk1);
  EXPECT_EQ(wb.table.NumInstances, 0u);
  EXPECT_EQ(wb.table.NumInputs, 3u);
  EXPECT_EQ(wb.table.NumOutputs, 2u);
}

TEST(AbstractedInstances, ReportProgressOnBarOneForEveryRowSlotWithoutDisplayInfo) {
  TempDir dir;
  Workbench wb;
  FiveRowsTwoRemoved(wb);
  // Guards the premise of the test: progress is reported although DisplayInfo is off.
  ASSERT_EQ(wb.settings.DisplayInfo, 0);
  RecordingDisplay display;
  wb.SetDisplay(&display);
  ASSERT_TRUE(SaveAbstractedInstances(wb, dir.File("m")).ok());
  std::vector<std::string> expected;
  // Saving counts slots, not active rows, so the two removed rows are reported too and the total
  // is 5.
  for (int k = 1; k <= 5; ++k) {
    expected.push_back("SetDisplayColour blue");
    expected.push_back("ShowProgress 1 green " + std::to_string(k) + "/5");
  }
  EXPECT_EQ(display.calls, expected);

  display.calls.clear();
  ASSERT_TRUE(LoadAbstractedInstances(wb, dir.File("m")).ok());
  expected.clear();
  // The file holds only the three active rows, so loading the same model counts to 3.
  for (int k = 1; k <= 3; ++k) {
    expected.push_back("SetDisplayColour blue");
    expected.push_back("ShowProgress 1 green " + std::to_string(k) + "/3");
  }
  EXPECT_EQ(display.calls, expected);
}

struct RefusalCase {
  // Becomes part of the test's name, so it has to be unique and made of letters, digits and
  // underscores.
  const char* name;
  const char* file;     // contents of m.sav; nullptr: no such file
  const char* message;  // %s stands for the file's path
};

const RefusalCase kRefusals[] = {
    {"file_missing", nullptr, "Can not open the model file \"%s\"."},
    {"empty_file", "", "The model file \"%s\" ends before its learning mode."},
    {"header_cut_short", "1 3 2", "The model file \"%s\" ends before its number of outputs."},
    {"header_word", "1 three 2 1\n",
     "The model file \"%s\" holds \"three\" on line 1 where its number of instances "
     "should be."},
    {"negative_inputs", "0\n1\n-2 1\n",
     "The model file \"%s\" holds \"-2\" on line 3 where its number of inputs "
     "should be."},
    {"unknown_learning_mode", "2 0 1 1\n",
     "The model file \"%s\" declares learning mode 2; only 0 (VELK-1) and 1 "
     "(VELK-2) exist."},
    {"rows_above_capacity", "0 1000001 1 1\n",
     "The model file \"%s\" declares 1000001 instances; at most 1000000 "
     "are allowed."},
    {"inputs_above_capacity", "0 1 1025 1\n",
     "The model file \"%s\" declares 1025 inputs; at most 1024 are "
     "allowed."},
    {"outputs_above_capacity", "0 1 1 257\n",
     "The model file \"%s\" declares 257 outputs; at most 256 are "
     "allowed."},
    {"ends_inside_instance_two", "0 2 1 1\n0.5 1 2 \n0.5 ", "The model file \"%s\" ends in instance 2 of 2."},
    {"large_count_without_rows", "0 900000 4 1\n", "The model file \"%s\" ends in instance 1 of 900000."},
    {"word_for_a_radius", "0 1 1 1\n0.5 abc 1 \n",
     "The model file \"%s\" holds \"abc\" in instance 1 (line 2), "
     "which is not a number."},
    {"word_for_an_output", "0 2 1 1\n0.5 1 2 \n\n0.5 1 two\n",
     "The model file \"%s\" holds \"two\" in instance 2 "
     "(line 4), which is not a number."},
    {"nan_radius", "1 1 1 1\n0.5 nan 1 \n",
     "The model file \"%s\" holds \"nan\" in instance 1 (line 2), which is not a finite single-precision number."},
    {"infinite_input", "0 1 1 1\n-inf 1 1 \n",
     "The model file \"%s\" holds \"-inf\" in instance 1 (line 2), which is not a finite single-precision number."},
    {"output_beyond_single_precision", "0 1 1 1\n0.5 1 1e39 \n",
     "The model file \"%s\" holds \"1e39\" in instance 1 (line 2), which is not a finite single-precision number."},
};

class ModelRefusal : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(ModelRefusal, LeavesTheTableAndLearningModeAsTheyWere) {
  const RefusalCase& c = GetParam();
  TempDir dir;
  // A null pointer leaves the file out, while an empty string creates a file of no bytes; the two
  // give different messages.
  if (c.file) WriteFile(dir.File("m.sav"), c.file);
  Workbench wb;
  FiveRowsTwoRemoved(wb);
  // Gives the processed flags a mark of their own, so a refused load that resets them is noticed.
  wb.table.processed(2) = 1;
  const Snapshot before = Take(wb);
  const Status status = LoadAbstractedInstances(wb, dir.File("m"));
  ASSERT_FALSE(status.ok());
  // snprintf cuts a message that is too long for the buffer; a very long temporary path would then
  // fail the comparison, not overrun the array.
  char message[512];
  std::snprintf(message, sizeof message, c.message, dir.File("m.sav").c_str());
  EXPECT_EQ(status.message().text, message);
  EXPECT_EQ(status.message().caption, "Failure");
  EXPECT_EQ(Take(wb), before);
}

INSTANTIATE_TEST_SUITE_P(Cases, ModelRefusal, ::testing::ValuesIn(kRefusals),
                         [](const ::testing::TestParamInfo<RefusalCase>& info) { return info.param.name; });

TEST(LoadAbstractedInstances, OutOfMemoryNamesTheVectorAndKeepsTheTable) {
  // The order in which the load asks for its vectors. Changing that order in the loader means
  // changing it here.
  const char* const vectors[] = {"inputs", "outputs", "radii"};
  for (long calls = 0; calls < 3; ++calls) {
    SCOPED_TRACE(calls);
    // A new workbench for each round, because the failure is armed on the workbench's own row
    // allocation.
    Workbench wb;
    FiveRowsTwoRemoved(wb);
    const Snapshot before = Take(wb);
    // Lets that many allocations succeed and fails the next: 0 hits the inputs, 1 the outputs, 2
    // the radii. In the last round two vectors are already allocated, yet the table must stay
    // whole.
    wb.rowAllocation.FailAfter(calls);
    const Status status = LoadAbstractedInstances(wb, FixturePath("store/data/model_rows_1_and_3_removed"));
    ASSERT_FALSE(status.ok());
    EXPECT_EQ(status.message(), (Message{std::string("Out of Memory loading Instances (") + vectors[calls] + ").",
                                         "Error", MessageIcon::Information}));
    EXPECT_EQ(Take(wb), before);
  }
}

TEST(SaveAbstractedInstances, AFileThatCannotBeCreatedFails) {
  TempDir dir;
  Workbench wb;
  FiveRowsTwoRemoved(wb);
  // The folder "missing" does not exist, and saving does not create it.
  const Status status = SaveAbstractedInstances(wb, dir.File("missing/m"));
  ASSERT_FALSE(status.ok());
  EXPECT_EQ(status.message().text, "Can not create the model file \"" + dir.File("missing/m.sav") + "\".");
}

TEST(SaveAbstractedInstances, AFileThatCannotBeWrittenFails) {
  // With 0 the disk is full from the start; with 30 it takes a beginning and fails later. Both
  // must end in the same message.
  for (std::size_t room : {0, 30}) {
    SCOPED_TRACE(room);
    Workbench wb;
    FiveRowsTwoRemoved(wb);
    FullDisk disk(room);
    std::ostream out(&disk);
    const Status status = WriteAbstractedInstances(wb, out, "m.sav");
    ASSERT_FALSE(status.ok());
    EXPECT_EQ(status.message().text, "Can not write the model file \"m.sav\".");
  }
}

}  // namespace
}  // namespace velk
