// Reading instance files: the layouts the format allows, the flags after a
// load, and refusals that leave the table exactly as it was.
#include "store/instance_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "store/row_allocation.h"
#include "tests/support/test_support.h"

namespace velk {
namespace {

using velk::testing::FixturePath;
using velk::testing::RecordingDisplay;
using velk::testing::SamplePath;

// Feeds instance text to a Workbench, either as a file named by its base path or as a string
// stream with a made-up name, and compares the resulting counts, flat value blocks and row flags
// exactly. The tests for bad content and for exhausted memory first load the three-row one_line
// fixture, so that there is a filled table to lose, and then check that it survived. Values hands
// back a copy of a block for those comparisons.
std::vector<double> Values(const std::vector<double>& block) { return block; }

// The three layouts all describe the same table.
class InstanceFileLayout : public ::testing::TestWithParam<const char*> {};

// The parameter is the base name of a fixture; the load adds the extension .net itself.
TEST_P(InstanceFileLayout, GivesTheSameTable) {
  Workbench wb;
  ASSERT_TRUE(CreateInstances(wb, FixturePath(std::string("store/data/") + GetParam())).ok());
  EXPECT_EQ(wb.table.NumInputs, 2u);
  EXPECT_EQ(wb.table.NumOutputs, 1u);
  EXPECT_EQ(wb.table.NumInstances, 3u);
  // Blocks lie row after row: with two inputs, row 0 is 0.1 and 2, row 1 is -3 and 40, row 2 is
  // 0.5 and 5. The first value must be written 0.1f because the comparison is exact; the others
  // are the same in single and double precision.
  const std::vector<double> inputs = {0.1f, 2, -3, 40, 0.5, 5};
  EXPECT_EQ(Values(wb.table.inputValues), inputs);
  EXPECT_EQ(Values(wb.table.outputValues), (std::vector<double>{1, 0, 1}));
  // Three rows of two inputs make six radii, one per input of a row, and a load leaves them at 0.
  EXPECT_EQ(Values(wb.table.radiusValues), std::vector<double>(6, 0.0));
  // Single precision widened: not the double 0.1.
  EXPECT_EQ(wb.table.inputs(0)[0], 0.100000001490116119384765625);
}

INSTANTIATE_TEST_SUITE_P(Layouts, InstanceFileLayout,
                         ::testing::Values("preamble_digits", "one_line", "one_value_per_line"));

TEST(CreateInstances, FirstFieldAfterTheHashIsALabelEvenWhenNumeric) {
  Workbench wb;
  // Labels and counts alternate after the hash: 4 is a label and 2 the inputs, 3 a label and 1 the
  // outputs, Count a label and 1 the instances. The rest is the row, inputs 7 and 8 and output 9.
  // Reading 4 as a count would give four inputs.
  std::istringstream in("# 4 2 3 1 Count 1  7 8 9");
  ASSERT_TRUE(ReadInstanceFile(wb, in, "x.net").ok());
  EXPECT_EQ(wb.table.NumInputs, 2u);
  EXPECT_EQ(wb.table.NumOutputs, 1u);
  EXPECT_EQ(wb.table.NumInstances, 1u);
}

TEST(CreateInstances, ResetsFlagsAndShrinksToTheNewCount) {
  Workbench wb;
  ASSERT_TRUE(CreateInstances(wb, SamplePath("iris")).ok());
  ASSERT_EQ(wb.table.NumInstances, 150u);
  // Row 2 is the last one to survive the shrink from 150 rows to 3, so a stale processed flag or
  // radius there would show after the second load. Row 4 falls outside the new count.
  wb.table.active(4) = 0;
  wb.table.processed(2) = 1;
  wb.table.radii(2)[0] = 3.0;
  ASSERT_TRUE(CreateInstances(wb, FixturePath("store/data/one_line")).ok());
  EXPECT_EQ(wb.table.NumInstances, 3u);
  for (std::uint32_t k = 0; k < 3; ++k) {
    EXPECT_EQ(wb.table.active(k), 1);
    EXPECT_EQ(wb.table.processed(k), 0);
  }
  EXPECT_EQ(wb.table.radii(2)[0], 0.0);
}

TEST(CreateInstances, ZeroInstancesGiveAnEmptyTableWithTheShape) {
  Workbench wb;
  // With a count of 0 the text may end right after the header; the shape comes from the header
  // alone.
  std::istringstream in("#\nInputs 5 Outputs 2\nInstances 0\n");
  ASSERT_TRUE(ReadInstanceFile(wb, in, "empty.net").ok());
  EXPECT_EQ(wb.table.NumInputs, 5u);
  EXPECT_EQ(wb.table.NumOutputs, 2u);
  EXPECT_EQ(wb.table.NumInstances, 0u);
}

TEST(CreateInstances, ReportsProgressOnlyWithDisplayInfo) {
  Workbench wb;
  RecordingDisplay display;
  wb.SetDisplay(&display);
  ASSERT_TRUE(CreateInstances(wb, FixturePath("store/data/one_line")).ok());
  // DisplayInfo starts at 0, so an attached display alone brings no calls. The list is still empty
  // here, which lets the next load be compared without clearing it.
  EXPECT_TRUE(display.calls.empty());
  wb.settings.DisplayInfo = 1;
  ASSERT_TRUE(CreateInstances(wb, FixturePath("store/data/one_line")).ok());
  const std::vector<std::string> expected = {
      "SetDisplayColour blue", "ShowProgress 1 green 1/3", "SetDisplayColour blue",
      "ShowProgress 1 green 2/3", "SetDisplayColour blue", "ShowProgress 1 green 3/3"};
  EXPECT_EQ(display.calls, expected);
}

// One refused text with the complete message it must give. The fields are bare pointers, so
// strings built at run time must outlive the tests.
struct RefusalCase {
  const char* name;
  const char* text;
  const char* message;
};

class CreateInstancesRefusal : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(CreateInstancesRefusal, LeavesTheTableAsItWas) {
  Workbench wb;
  ASSERT_TRUE(CreateInstances(wb, FixturePath("store/data/one_line")).ok());
  // A fresh load leaves this flag at 0, so setting it to 1 exposes a load that resets the flags
  // before it refuses.
  wb.table.processed(1) = 1;
  const InstanceTable before = wb.table;
  // The text comes from memory; "bad.net" serves as the name quoted in the message.
  std::istringstream in(GetParam().text);
  const Status status = ReadInstanceFile(wb, in, "bad.net");
  ASSERT_FALSE(status.ok());
  EXPECT_EQ(status.message().text, GetParam().message);
  EXPECT_EQ(status.message().caption, "Failure");
  EXPECT_EQ(wb.table.NumInstances, before.NumInstances);
  EXPECT_EQ(wb.table.inputValues, before.inputValues);
  EXPECT_EQ(wb.table.outputValues, before.outputValues);
  EXPECT_EQ(wb.table.processedFlags, before.processedFlags);
}

// A number far beyond single precision, named shortened in the message.
const std::string kTenThousandDigits = "#\nInputs 1 Outputs 1\nInstances 1\n" + std::string(10000, '9') + " 1\n";
const std::string kTenThousandDigitsRefused = "The instance file \"bad.net\" holds \"" + std::string(60, '9') +
                                              "...\" in example 1 (line 4), which is not a finite single-precision "
                                              "number.";

// Each text breaks one rule. In EndsEarly the third row has its two inputs, .5 and 5., but no
// output, so the message names example 3 of 3. The count 4000000000 still fits 32 unsigned bits,
// so it is the limit of 1000000 that refuses it. The value -3.5e38 fits a double but lies beyond
// the largest float, about 3.4e38.
const RefusalCase kRefusals[] = {
    {"NoHash", "Inputs 2 Outputs 1", "The instance file \"bad.net\" ends before its \"#\"."},
    {"NoCounts", "# Inputs 2", "The instance file \"bad.net\" ends before its number of outputs."},
    {"CountNotANumber", "# Inputs two Outputs 1 Instances 1",
     "The instance file \"bad.net\" holds \"two\" on line 1 where its number of inputs should be."},
    {"NegativeCount", "# Inputs 2 Outputs 1 Instances -1",
     "The instance file \"bad.net\" holds \"-1\" on line 1 where its number of instances should be."},
    {"TooManyInputs", "# Inputs 5000 Outputs 1 Instances 1",
     "The instance file \"bad.net\" declares 5000 inputs; at most 1024 are allowed."},
    {"TooManyRows", "# Inputs 1 Outputs 1 Instances 4000000000",
     "The instance file \"bad.net\" declares 4000000000 instances; at most 1000000 are allowed."},
    {"EndsEarly", "#\nInputs 2 Outputs 1\nInstances 3\n0.1 2 1\n-3 4e1 0\n.5 5.\n",
     "The instance file \"bad.net\" ends in example 3 of 3."},
    {"ValueNotANumber", "#\nInputs 2 Outputs 1\nInstances 2\n0.1 2 1\n-3 x 0\n",
     "The instance file \"bad.net\" holds \"x\" in example 2 (line 5), which is not a number."},
    {"NotANumberValue", "#\nInputs 2 Outputs 1\nInstances 2\n0.1 2 1\n-3 nan 0\n",
     "The instance file \"bad.net\" holds \"nan\" in example 2 (line 5), which is not a finite single-precision "
     "number."},
    {"Infinity", "#\nInputs 2 Outputs 1\nInstances 2\n0.1 2 1\n-3 4 Infinity\n",
     "The instance file \"bad.net\" holds \"Infinity\" in example 2 (line 5), which is not a finite "
     "single-precision number."},
    {"BeyondSinglePrecision", "#\nInputs 2 Outputs 1\nInstances 1\n-3.5e38 2 1\n",
     "The instance file \"bad.net\" holds \"-3.5e38\" in example 1 (line 4), which is not a finite "
     "single-precision number."},
    {"TenThousandDigits", kTenThousandDigits.c_str(), kTenThousandDigitsRefused.c_str()},
};

// The case name becomes the end of the test name, so it must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(BadFiles, CreateInstancesRefusal, ::testing::ValuesIn(kRefusals),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CreateInstances, MissingFileFails) {
  Workbench wb;
  const Status status = CreateInstances(wb, "/nonexistent/velk/none");
  ASSERT_FALSE(status.ok());
  EXPECT_EQ(status.message().text, "Can not open the instance file \"/nonexistent/velk/none.net\".");
}

// On Linux a folder can be opened for reading and fails only at the first read, so a successful
// open does not yet prove that there is a file.
TEST(CreateInstances, AFolderIsRefusedLikeAMissingFile) {
  velk::testing::TempDir dir;
  std::filesystem::create_directory(dir.File("folder.net"));
  Workbench wb;
  const Status status = CreateInstances(wb, dir.File("folder"));
  ASSERT_FALSE(status.ok());
  EXPECT_EQ(status.message().text, "Can not open the instance file \"" + dir.File("folder.net") + "\".");
}

TEST(CreateInstances, OutOfMemoryNamesTheVectorAndKeepsTheTable) {
  Workbench wb;
  ASSERT_TRUE(CreateInstances(wb, FixturePath("store/data/one_line")).ok());
  const char* expected[] = {"Out of Memory when loading Instances (inputs).",
                            "Out of Memory when loading Instances (radii).",
                            "Out of Memory when loading Instances (outputs)."};
  // The number passed to FailAfter is how many row allocations succeed before one fails: 0 hits
  // the inputs, 1 the radii, 2 the outputs. The same workbench serves all three passes, so a
  // failed load must also leave it fit for the next one.
  for (long call = 0; call < 3; ++call) {
    wb.rowAllocation.FailAfter(call);
    const Status status = CreateInstances(wb, SamplePath("iris"));
    wb.rowAllocation.FailAfter(-1);
    ASSERT_FALSE(status.ok());
    EXPECT_EQ(status.message(), (Message{expected[call], "Error", MessageIcon::Information}));
    EXPECT_EQ(wb.table.NumInstances, 3u);
  }
}

}  // namespace
}  // namespace velk
