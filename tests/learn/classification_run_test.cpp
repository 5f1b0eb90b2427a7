// The classification run: one report line per example, the same report
// whatever the layout of the file, and runs that stop with a message
// instead of inventing examples.
#include "learn/classification_run.h"

#include <gtest/gtest.h>

#include <sstream>
#include <vector>

#include "store/settings.h"
#include "tests/support/test_support.h"

namespace velk {
namespace {

using velk::testing::FileExists;
using velk::testing::FixturePath;
using velk::testing::ReadFile;
using velk::testing::RecordingDisplay;
using velk::testing::SameText;
using velk::testing::TempDir;
using velk::testing::WriteFile;

// Two VELK-1 instances with two outputs: (0, 0) radius 0.5 -> (1, 0) and
// (4, 4) radius 1 -> (0, 1).
void TwoOutputTable(Workbench& wb) {
  // The sizes are inputs, outputs and instances, in that order. The reshape has to come first,
  // because the copies below write through begin() and need the room to be there.
  wb.table.Reshape(2, 2, 2);
  const double inputs[] = {0, 0, 4, 4}, outputs[] = {1, 0, 0, 1};
  // Both arrays hold one instance after another, so the four inputs split into (0, 0) and (4, 4).
  std::copy(std::begin(inputs), std::end(inputs), wb.table.inputValues.begin());
  std::copy(std::begin(outputs), std::end(outputs), wb.table.outputValues.begin());
  // VELK-1 uses one radius per instance, the first of its row, so the second entry is left alone.
  wb.table.radii(0)[0] = 0.5;
  wb.table.radii(1)[0] = 1;
  ResetInstanceFlags(wb.table);
}

// The parameter is the base name of a classification file. ClassifyInstances adds .cls to the base
// it reads and .out to the base it writes.
class ClassifyLayout : public ::testing::TestWithParam<const char*> {};

TEST_P(ClassifyLayout, GivesTheGoldenReport) {
  TempDir dir;
  Workbench wb;
  TwoOutputTable(wb);
  ASSERT_TRUE(ClassifyInstances(wb, FixturePath(std::string("learn/data/") + GetParam()), dir.File("r")).ok());
  EXPECT_TRUE(SameText(ReadFile(FixturePath("learn/data/classify_two_outputs.out")), ReadFile(dir.File("r.out"))));
}

INSTANTIATE_TEST_SUITE_P(Layouts, ClassifyLayout,
                         ::testing::Values("classify_one_example_per_line", "classify_one_value_per_line"));

// The examples are the whole text of a classification file: a leading word, the number of
// examples, then the values.
struct LineCase {
  const char* name;
  const char* examples;
  const char* report;
};

// The input (0.0625, 0) lies 0.0625 from instance 0 with its radius of 0.5, so its CF is 1 -
// 0.0625 / 0.5 = 0.875. An input of 3e8 is beyond the 1e8 limit for both instances, and the run
// goes on to (4, 4), which sits on instance 1 and gets CF 1.
const LineCase kLineCases[] = {
    {"no_examples_empty_report", "NClassifyPatterns 0\n", ""},
    {"values_after_the_last_example_ignored", "## 1 0.0625 0 junk", " 1.000000  0.000000 (CF=0.87500)\n"},
    {"too_far_for_every_instance_unclassified", "c 2 3e8 0 4 4",
     "Unclassified: no instance found.\n 0.000000  1.000000 (CF=1.00000)\n"},
};

class ClassifyLines : public ::testing::TestWithParam<LineCase> {};

TEST_P(ClassifyLines, AreWrittenByteForByte) {
  const LineCase& c = GetParam();
  Workbench wb;
  TwoOutputTable(wb);
  std::istringstream examples(c.examples);
  std::ostringstream report;
  // RunClassification works on open streams, so these cases need no folder; ClassifyInstances is
  // the form that takes file bases.
  ASSERT_TRUE(RunClassification(wb, examples, "c.cls", report, "r.out").ok());
  EXPECT_TRUE(SameText(c.report, report.str()));
}

// The case name becomes part of the test name, so it must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, ClassifyLines, ::testing::ValuesIn(kLineCases),
                         [](const ::testing::TestParamInfo<LineCase>& info) { return info.param.name; });

TEST(ClassifyInstances, NoActiveInstanceLeavesEveryExampleUnclassified) {
  Workbench wb;
  TwoOutputTable(wb);
  // Both examples lie exactly on an instance, so only the cleared flags can leave them
  // unclassified. The run still counts as a success.
  wb.table.active(0) = wb.table.active(1) = 0;
  std::istringstream examples("c 2 0 0 4 4");
  std::ostringstream report;
  ASSERT_TRUE(RunClassification(wb, examples, "c.cls", report, "r.out").ok());
  EXPECT_EQ(report.str(), "Unclassified: no instance found.\nUnclassified: no instance found.\n");
}

TEST(ClassifyInstances, ShowsProgressOnBarOneOnlyWithDisplayInfo) {
  for (int displayInfo : {0, 1}) {
    SCOPED_TRACE(displayInfo);
    Workbench wb;
    TwoOutputTable(wb);
    RecordingDisplay display;
    // The display is attached in both passes, so an empty call list with DisplayInfo 0 means that
    // the run stayed silent, not that it had nothing to call.
    wb.SetDisplay(&display);
    wb.settings.DisplayInfo = displayInfo;
    std::istringstream examples("c 2 0 0 4 4");
    std::ostringstream report;
    ASSERT_TRUE(RunClassification(wb, examples, "c.cls", report, "r.out").ok());
    const std::vector<std::string> shown = {"ShowProgress 1 green 1/2", "ShowProgress 1 green 2/2"};
    EXPECT_EQ(display.calls, displayInfo ? shown : std::vector<std::string>{});
  }
}

// For the report, nullptr means that the run stopped before creating the file, while an empty
// string means that the file was created and the run then failed before its first line.
struct FailureCase {
  const char* name;
  const char* examples;  // contents of c.cls; nullptr: no such file
  const char* result;    // result base inside the folder
  const char* message;   // %s stands for the folder
  const char* report;    // what the report holds afterwards; nullptr: not created
};

// Report lines are written while the examples are read, so a fault in example 2 leaves the line of
// example 1 in place. The row width is checked before any line is written: two rows of 3 values
// would be enough for two examples of 2, but the third value of the first row would then become
// the first input of example 2. The last case differs from the ignored trailing word above, since
// its four numbers run to the end of the file.
const FailureCase kFailureCases[] = {
    {"classification_file_missing", nullptr, "r", "Can not open the classification file \"%s/c.cls\".", nullptr},
    {"report_cannot_be_created", "c 1 0 0", "missing/r", "Can not create the report \"%s/missing/r.out\".", nullptr},
    {"empty_file", "", "r", "The classification file \"%s/c.cls\" ends before its number of examples.", ""},
    {"count_not_a_number", "c\n\n3.5\n", "r",
     "The classification file \"%s/c.cls\" holds \"3.5\" on line 3 where its number of examples should be.", ""},
    {"ends_inside_example_two", "c 3\n0.0625 0\n4\n", "r",
     "The classification file \"%s/c.cls\" ends in example 2 of 3.", " 1.000000  0.000000 (CF=0.87500)\n"},
    {"word_inside_example_one", "c 2\n0,5 0\n", "r",
     "The classification file \"%s/c.cls\" holds \"0,5\" in example 1 (line 2), which is not a number.", ""},    {"nan_input", "c 2\n0.0625 0\n0 NaN\n", "r",
     "The classification file \"%s/c.cls\" holds \"NaN\" in example 2 (line 3), which is not a finite "
     "single-precision number.",
     " 1.000000  0.000000 (CF=0.87500)\n"},    {"rows_wider_than_an_example", "c 2\n0 0 0\n0 0 0\n", "r",
     "The classification file \"%s/c.cls\" holds rows of 3 values, but an example of the table has 2 (its inputs).",
     ""},
    {"more_values_to_the_end_than_its_examples_take", "c 1\n0 0\n0 0\n", "r",
     "The classification file \"%s/c.cls\" holds 1 example of 4 values, but an example of the table has 2 (its "
     "inputs).",
     ""},
};

TEST(ClassifyInstances, AnEmptyTableIsRefusedAsTrainingIs) {
  TempDir dir;
  // The file itself is valid, so the refusal can only come from the table without instances.
  WriteFile(dir.File("c.cls"), "c 1\n0 0\n");
  Workbench wb;
  const Status status = ClassifyInstances(wb, dir.File("c"), dir.File("r"));
  ASSERT_FALSE(status.ok());
  // The whole message is compared here, caption and icon included; the failure cases below compare
  // only the text.
  EXPECT_EQ(status.message(),
            (Message{"At least one instance needs to be loaded!", "Error", MessageIcon::Information}));
  EXPECT_FALSE(FileExists(dir.File("r.out")));
}

class ClassifyFailure : public ::testing::TestWithParam<FailureCase> {};

TEST_P(ClassifyFailure, StopsWithAMessageAndNoInventedExamples) {
  const FailureCase& c = GetParam();
  TempDir dir;
  Workbench wb;
  TwoOutputTable(wb);
  // With nullptr nothing is written, which is what makes the file missing.
  if (c.examples) WriteFile(dir.File("c.cls"), c.examples);
  const Status status = ClassifyInstances(wb, dir.File("c"), dir.File(c.result));
  ASSERT_FALSE(status.ok());
  char message[512];
  // The text is cut at 511 characters, so a very long folder path makes the comparison fail
  // instead of overrunning the buffer.
  std::snprintf(message, sizeof message, c.message, dir.path().c_str());
  EXPECT_EQ(status.message().text, message);
  const std::string report = dir.File(std::string(c.result) + ".out");
  if (c.report) {
    EXPECT_TRUE(SameText(c.report, ReadFile(report)));
  } else {
    EXPECT_FALSE(FileExists(report));
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, ClassifyFailure, ::testing::ValuesIn(kFailureCases),
                         [](const ::testing::TestParamInfo<FailureCase>& info) { return info.param.name; });

}  // namespace
}  // namespace velk
