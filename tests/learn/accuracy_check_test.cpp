// The accuracy test run: the report byte for byte, the three figures, the
// progress bars, and runs that stop with a message instead of inventing
// examples.
#include "learn/accuracy_check.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "learn/classification_run.h"
#include "learn/example_file.h"
#include "learn/examples_ahead.h"
#include "store/instance_file.h"
#include "store/settings.h"
#include "store/text_format.h"
#include "tests/support/test_support.h"

namespace velk {
namespace {

using velk::testing::FileExists;
using velk::testing::FixturePath;
using velk::testing::FullDisk;
using velk::testing::ReadFile;
using velk::testing::RecordingDisplay;
using velk::testing::SameText;
using velk::testing::TempDir;
using velk::testing::WriteFile;

// One instance for Fill. The vectors must have the lengths of the table's shape, since Fill takes
// their sizes as they come.
struct Row {
  std::vector<double> inputs;
  std::vector<double> radii;
  std::vector<double> outputs;
  // Braces with three lists leave the instance active; a fourth value of 0, as in {{0}, {1}, {1},
  // 0}, switches it off.
  int active = 1;
};

// Reshape comes first because the copies write straight into the table's own arrays. Nothing
// checks a row against numInputs and numOutputs: a longer vector would write past its place, a
// shorter one leave values unset by this function.
void Fill(Workbench& wb, std::uint32_t numInputs, std::uint32_t numOutputs, const std::vector<Row>& rows) {
  wb.table.Reshape(numInputs, numOutputs, static_cast<std::uint32_t>(rows.size()));
  for (std::size_t k = 0; k < rows.size(); ++k) {
    std::copy(rows[k].inputs.begin(), rows[k].inputs.end(), wb.table.inputs(k));
    std::copy(rows[k].radii.begin(), rows[k].radii.end(), wb.table.radii(k));
    std::copy(rows[k].outputs.begin(), rows[k].outputs.end(), wb.table.outputs(k));
    wb.table.active(k) = rows[k].active;
  }
}

// One instance at 0 with radius 1 and output 1: the table of the one-output
// examples.
void OneOutputTable(Workbench& wb) { Fill(wb, 1, 1, {{{0}, {1}, {1}}}); }

// A report that cannot be written whole (beyond a file-size limit, as on a
// full disk) leaves the earlier report byte for byte; one that is a FIFO is
// refused without blocking.
TEST(TestInstances, AReportThatCannotBeReplacedKeepsTheEarlierOne) {
  TempDir dir;
  WriteFile(dir.File("r.out"), "earlier report\n");
  std::string many = "T 400\n";
  for (int k = 0; k < 400; ++k) many += "0 1\n";
  WriteFile(dir.File("t.tes"), many);
  // The file-size limit holds for a whole process, so it is set in a child; the test program
  // itself must go on writing files freely.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // An example classified right takes at least 84 characters of report, so 400 of them need over
    // 33000, far beyond 4096. Only the soft limit is lowered.
    const rlimit limit{4096, RLIM_INFINITY};  // the report of 400 examples takes more
    // The exit code carries the child's result: 10 when the limit can not be set, 11 when the
    // status or message is wrong, 0 when both are right. _exit leaves at once, without running the
    // exit handlers or flushing the buffers copied from the parent.
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(10);
    Workbench wb;
    OneOutputTable(wb);
    TestFigures figures;
    // The names are given without their endings: the run reads t.tes and writes r.out.
    const Status status = TestInstances(wb, dir.File("t"), dir.File("r"), figures);
    ::_exit(!status.ok() && status.message().text == "Can not write the report \"" + dir.File("r.out") + "\"." ? 0 : 11);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  // Writing beyond the limit raises SIGXFSZ, which by default ends the process. The child installs
  // no handling of its own here, so a run ended by that signal is reported at this point rather
  // than as a wrong exit code.
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(ReadFile(dir.File("r.out")), "earlier report\n");

  // Opening a FIFO for writing waits until someone reads it, and nobody does here. A run that
  // simply opened the report would hang instead of reaching the checks below.
  ASSERT_EQ(::mkfifo(dir.File("pipe.out").c_str(), 0600), 0);
  Workbench wb;
  OneOutputTable(wb);
  TestFigures figures;
  const Status refused = TestInstances(wb, dir.File("t"), dir.File("pipe"), figures);
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.message().text, "Can not write the report \"" + dir.File("pipe.out") + "\": it is not a regular file.");
}

// Nothing loaded: refused as "Train" is, and no report is written.
TEST(TestInstances, AnEmptyTableIsRefusedAsTrainingIs) {
  TempDir dir;
  // The test file is well formed, so the empty table is the one reason left for a refusal.
  WriteFile(dir.File("t.tes"), "T 1\n0 1\n");
  Workbench wb;
  TestFigures figures;
  const Status status = TestInstances(wb, dir.File("t"), dir.File("r"), figures);
  ASSERT_FALSE(status.ok());
  // The whole message is compared, caption and icon included, because this refusal is shown as
  // information and not under the "Failure" caption of the file errors.
  EXPECT_EQ(status.message(),
            (Message{"At least one instance needs to be loaded!", "Error", MessageIcon::Information}));
  EXPECT_FALSE(FileExists(dir.File("r.out")));
  EXPECT_EQ(figures.NumTested, 0u);
}

// The stored instance answers 1 for both examples of the fixture; one of them expects something
// else, hence one error in two and exactly 50 percent.
TEST(TestInstances, OneOutputReportMatchesTheGoldenFile) {
  TempDir dir;
  Workbench wb;
  OneOutputTable(wb);
  TestFigures figures;
  ASSERT_TRUE(TestInstances(wb, FixturePath("learn/data/accuracy_one_output"), dir.File("report"), figures).ok());
  EXPECT_TRUE(SameText(ReadFile(FixturePath("learn/data/accuracy_one_output.out")), ReadFile(dir.File("report.out"))));
  EXPECT_EQ(figures.NumTested, 2u);
  EXPECT_EQ(figures.NumErrors, 1u);
  EXPECT_EQ(figures.TestAccuracy, 50.0);
}

// One run from text in memory: the settings and table to build, the test file's contents, and the
// report and figures that must come out. Each case has its own delta because being right means
// differing from the expected output by less than it.
struct ReportCase {
  const char* name;
  LearnMode mode;
  double delta;
  std::uint32_t numInputs;
  std::uint32_t numOutputs;
  std::vector<Row> rows;
  const char* tests;
  const char* report;
  std::uint32_t tested;
  std::uint32_t errors;
  double accuracy;
};

const ReportCase kReportCases[] = {
    {"second_output_wrong_after_an_actual_line",
     LearnMode::Velk1,
     0.05,
     1,
     2,
     {{{0}, {1}, {1, 0}}},
     "T 1\n0 1 5\n",
     "Example 1:\nActual-0=1.00000\t(CF=1.00000)\t\tExpected-0=1.00000\nError occured\n\n"
     "Number Examples=1, Total Errors=1, Accuracy=0.000000 %",
     1,
     1,
     0.0},
    {"first_output_wrong_ends_the_example",
     LearnMode::Velk1,
     0.05,
     1,
     2,
     {{{0}, {1}, {1, 0}}},
     "T 1\n0 4 0\n",
     "Example 1:\nError occured\n\nNumber Examples=1, Total Errors=1, Accuracy=0.000000 %",
     1,
     1,
     0.0},
    {"both_outputs_right_same_cf",
     LearnMode::Velk1,
     0.05,
     1,
     2,
     {{{0}, {2}, {-1, 0.5}}},
     "T 1\n0.5 -1 0.52\n",
     "Example 1:\nActual-0=-1.00000\t(CF=0.75000)\t\tExpected-0=-1.00000\n"
     "Actual-1=0.50000\t(CF=0.75000)\t\tExpected-1=0.52000\nCorrectly Classified.\n\n"
     "Number Examples=1, Total Errors=0, Accuracy=100.000000 %",
     1,
     0,
     100.0},
    {"difference_equal_to_delta_is_wrong",
     LearnMode::Velk1,
     0.5,
     1,
     1,
     {{{0}, {1}, {1.5}}},
     "T 2 0 1.0 0 1.1",
     "Example 1:\nError occured\n\nExample 2:\nActual-0=1.50000\t(CF=1.00000)\t\tExpected-0=1.10000\n"
     "Correctly Classified.\n\nNumber Examples=2, Total Errors=1, Accuracy=50.000000 %",
     2,
     1,
     50.0},
    {"any_header_word_and_values_after_the_last_example",
     LearnMode::Velk1,
     0.05,
     1,
     1,
     {{{0}, {1}, {1}}},
     "%%12.5e# 1\n0 1\n7 7 seven\n",
     "Example 1:\nActual-0=1.00000\t(CF=1.00000)\t\tExpected-0=1.00000\nCorrectly Classified.\n\n"
     "Number Examples=1, Total Errors=0, Accuracy=100.000000 %",
     1,
     0,
     100.0},
    {"box_confidence_factor",
     LearnMode::Velk2,
     0.05,
     2,
     1,
     {{{0, 0}, {1, 2}, {3}}},
     "T 1 0.5 1 3",
     "Example 1:\nActual-0=3.00000\t(CF=0.50000)\t\tExpected-0=3.00000\nCorrectly Classified.\n\n"
     "Number Examples=1, Total Errors=0, Accuracy=100.000000 %",
     1,
     0,
     100.0},
    {"no_active_instance_is_an_unclassified_error",
     LearnMode::Velk1,
     0.05,
     1,
     1,
     {{{0}, {1}, {1}, 0}},
     "T 2 0 1 5 1",
     "Example 1:\nUnclassified: no instance found.\nError occured\n\n"
     "Example 2:\nUnclassified: no instance found.\nError occured\n\n"
     "Number Examples=2, Total Errors=2, Accuracy=0.000000 %",
     2,
     2,
     0.0},
    {"too_far_for_every_instance_is_an_unclassified_error",
     LearnMode::Velk1,
     0.05,
     1,
     1,
     {{{0}, {1}, {1}}},
     "T 2 3e8 1 0.5 1",
     "Example 1:\nUnclassified: no instance found.\nError occured\n\n"
     "Example 2:\nActual-0=1.00000\t(CF=0.50000)\t\tExpected-0=1.00000\nCorrectly Classified.\n\n"
     "Number Examples=2, Total Errors=1, Accuracy=50.000000 %",
     2,
     1,
     50.0},
    {"no_examples_reads_as_zero_percent",
     LearnMode::Velk1,
     0.05,
     1,
     1,
     {{{0}, {1}, {1}}},
     "NTestPatterns 0\n",
     "Number Examples=0, Total Errors=0, Accuracy=0.000000 %",
     0,
     0,
     0.0},
};

// Needs no state of its own; each case builds its table afresh in the test body.
class AccuracyReport : public ::testing::TestWithParam<ReportCase> {};

TEST_P(AccuracyReport, IsWrittenByteForByte) {
  const ReportCase& c = GetParam();
  Workbench wb;
  wb.settings.LEARN_MODE = c.mode;
  wb.settings.DELTA = c.delta;
  Fill(wb, c.numInputs, c.numOutputs, c.rows);
  std::istringstream tests(c.tests);
  std::ostringstream report;
  TestFigures figures;
  // Works on streams, so no file is touched; the two names serve the messages.
  ASSERT_TRUE(RunAccuracyTest(wb, tests, "t.tes", report, "r.out", figures).ok());
  EXPECT_TRUE(SameText(c.report, report.str()));
  EXPECT_EQ(figures.NumTested, c.tested);
  EXPECT_EQ(figures.NumErrors, c.errors);
  // Exact comparison is possible because the cases give 0, 50 or 100, which a double holds without
  // rounding.
  EXPECT_EQ(figures.TestAccuracy, c.accuracy);
}

// The case's name becomes part of the test's name, so names must be unique and made of letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, AccuracyReport, ::testing::ValuesIn(kReportCases),
                         [](const ::testing::TestParamInfo<ReportCase>& info) { return info.param.name; });

TEST(TestInstances, BarTwoShowsTheRunningErrorRateInWholePercent) {
  Workbench wb;
  OneOutputTable(wb);
  RecordingDisplay display;
  wb.SetDisplay(&display);
  // Having a display is not enough to draw: the next test sets one too but leaves DisplayInfo
  // alone, and expects no calls.
  wb.settings.DisplayInfo = 1;
  // Three examples with input 0 expecting 1, 2 and 1; the stored output is 1, so the second is the
  // wrong one.
  std::istringstream tests("T 3 0 1 0 2 0 1");
  std::ostringstream report;
  TestFigures figures;
  ASSERT_TRUE(RunAccuracyTest(wb, tests, "t.tes", report, "r.out", figures).ok());
  // After 2 right of 3 the accuracy 66.67 truncates to 66, so 34 shows.
  const std::vector<std::string> expected = {"ShowProgress 1 green 1/3", "ShowProgress 2 red 0/100",
                                             "ShowProgress 1 green 2/3", "ShowProgress 2 red 50/100",
                                             "ShowProgress 1 green 3/3", "ShowProgress 2 red 34/100"};
  // The order counts as well: for each example bar 1 moves before bar 2. The errors shown are 0
  // after the first example, 50 after one wrong in two, then 34.
  EXPECT_EQ(display.calls, expected);
  // The figure keeps its fraction; whole percents are for the bar alone. As 200/3 has no exact
  // double, the comparison allows a few units in the last place.
  EXPECT_DOUBLE_EQ(figures.TestAccuracy, 200.0 / 3);
}

TEST(TestInstances, DrawsNothingWithoutDisplayInfo) {
  Workbench wb;
  OneOutputTable(wb);
  RecordingDisplay display;
  wb.SetDisplay(&display);
  // One right and one wrong example, so there would be both progress and an error rate to show.
  std::istringstream tests("T 2 0 1 0 2");
  std::ostringstream report;
  TestFigures figures;
  ASSERT_TRUE(RunAccuracyTest(wb, tests, "t.tes", report, "r.out", figures).ok());
  EXPECT_TRUE(display.calls.empty());
}

// One run that must stop with a message. A nullptr and an empty string mean different things in
// tests and report: no file at all against a file with nothing in it.
struct FailureCase {
  const char* name;
  const char* tests;    // contents of t.tes; nullptr: no such file
  const char* result;   // result base inside the folder
  // Used as a printf format with the folder as its one argument, so any other percent sign would
  // have to be doubled.
  const char* message;  // %s stands for the folder
  const char* report;   // what the report holds afterwards; nullptr: not created
  std::uint32_t tested;
};

// The order of the run can be read from the reports. A missing test file leaves no report, but a
// bad count leaves an empty one, so the report is created before the count is read. A bad value in
// example 2 leaves example 1 written and counted. Shape errors leave the report empty even where
// the first example could be read: "0 1 5" is no multiple of the 2 values an example takes, while
// "0 1 0 1" could be two examples on a row and is refused for its 8 values where 2 examples take
// 4.
const FailureCase kFailureCases[] = {
    {"test_file_missing", nullptr, "r", "Can not open the test file \"%s/t.tes\".", nullptr, 0},
    {"report_cannot_be_created", "T 1 0 1", "missing/r", "Can not create the report \"%s/missing/r.out\".", nullptr, 0},
    {"empty_test_file", "", "r", "The test file \"%s/t.tes\" ends before its number of examples.", "", 0},
    {"header_word_only", "NTestPatterns\n", "r", "The test file \"%s/t.tes\" ends before its number of examples.", "",
     0},
    {"count_not_a_number", "NTestPatterns two\n0 1\n", "r",
     "The test file \"%s/t.tes\" holds \"two\" on line 1 where its number of examples should be.", "", 0},
    {"negative_count", "T\n-2\n0 1\n", "r",
     "The test file \"%s/t.tes\" holds \"-2\" on line 2 where its number of examples should be.", "", 0},
    {"ends_inside_example_two", "T 3\n0 1\n0\n", "r", "The test file \"%s/t.tes\" ends in example 2 of 3.",
     "Example 1:\nActual-0=1.00000\t(CF=1.00000)\t\tExpected-0=1.00000\nCorrectly Classified.\n\n", 1},
    {"ends_before_example_one", "T 4000000000\n", "r", "The test file \"%s/t.tes\" ends in example 1 of 4000000000.",
     "", 0},
    {"word_inside_example_two", "T 2\n0 1\n0 one\n", "r",
     "The test file \"%s/t.tes\" holds \"one\" in example 2 (line 3), which is not a number.",
     "Example 1:\nActual-0=1.00000\t(CF=1.00000)\t\tExpected-0=1.00000\nCorrectly Classified.\n\n", 1},    {"infinite_expected_output", "T 2\n0 1\n0 -infinity\n", "r",
     "The test file \"%s/t.tes\" holds \"-infinity\" in example 2 (line 3), which is not a finite single-precision "
     "number.",
     "Example 1:\nActual-0=1.00000\t(CF=1.00000)\t\tExpected-0=1.00000\nCorrectly Classified.\n\n", 1},
    {"input_beyond_single_precision", "T 1\n1e39 1\n", "r",
     "The test file \"%s/t.tes\" holds \"1e39\" in example 1 (line 2), which is not a finite single-precision number.",
     "", 0},    // A file of another shape is refused before any example is tested.
    {"rows_wider_than_an_example", "T 2\n0 1 5\n0 1 5\n", "r",
     "The test file \"%s/t.tes\" holds rows of 3 values, but an example of the table has 2 (1 input, 1 output).", "",
     0},
    {"examples_twice_as_wide_to_the_end", "T 2\n0 1 0 1\n0 1 0 1\n", "r",
     "The test file \"%s/t.tes\" holds 2 examples of 4 values, but an example of the table has 2 (1 input, 1 "
     "output).",
     "", 0},
    {"more_values_to_the_end_than_its_examples_take", "T 2\n0 1\n0 1\n0\n", "r",
     "The test file \"%s/t.tes\" holds 5 values after its count, more than its 2 examples of 2 (1 input, 1 output) "
     "take.",
     "", 0},
};

class AccuracyFailure : public ::testing::TestWithParam<FailureCase> {};

// Goes through TestInstances and real files, since whether a report exists afterwards is part of
// what is checked.
TEST_P(AccuracyFailure, StopsWithAMessageAndNoInventedExamples) {
  const FailureCase& c = GetParam();
  TempDir dir;
  Workbench wb;
  OneOutputTable(wb);
  TestFigures figures;
  // Figures as an earlier run might leave them. They must be replaced even when the test file can
  // not be opened, or the old 57 percent would pass for this run's result.
  figures.NumTested = 7;
  figures.NumErrors = 3;
  figures.TestAccuracy = 57.0;
  if (c.tests) WriteFile(dir.File("t.tes"), c.tests);
  const Status status = TestInstances(wb, dir.File("t"), dir.File(c.result), figures);
  ASSERT_FALSE(status.ok());
  char message[512];
  // A folder path too long for the buffer would cut the text and make the comparison below fail,
  // not overflow it.
  std::snprintf(message, sizeof message, c.message, dir.path().c_str());
  EXPECT_EQ(status.message().text, message);
  EXPECT_EQ(status.message().caption, "Failure");
  // For the base "missing/r" this lies in a folder nobody creates, which is what makes the report
  // impossible to create.
  const std::string report = dir.File(std::string(c.result) + ".out");
  if (c.report) {
    EXPECT_TRUE(SameText(c.report, ReadFile(report)));
  } else {
    EXPECT_FALSE(FileExists(report));
  }
  EXPECT_EQ(figures.NumTested, c.tested);
  EXPECT_EQ(figures.NumErrors, 0u);
  // The examples finished before a stop are right in all these cases, so the accuracy is 100 after
  // one example; with none tested it is 0, not a division by zero.
  EXPECT_EQ(figures.TestAccuracy, c.tested ? 100.0 : 0.0);
}

INSTANTIATE_TEST_SUITE_P(Cases, AccuracyFailure, ::testing::ValuesIn(kFailureCases),
                         [](const ::testing::TestParamInfo<FailureCase>& info) { return info.param.name; });

// The shape check counts the values past the first row on several threads, a
// few MiB at a time: files of several pieces, fields cut where a piece ends,
// a word or a missing value near the end, give the one-thread answer.
TEST(TestInstances, TheShapeCheckCountsAsOneThreadDoes) {
  std::string numbers;
  // Values of two lengths, 12 and 8 bytes with their separator, and rows of different lengths,
  // written until the text reaches 9 MiB so that it takes several pieces.
  for (int k = 0; numbers.size() < (std::size_t{9} << 20); ++k) numbers += k % 7 == 0 ? "0.125000001\n" : "-3.5e-2 ";
  // Each value is followed by exactly one space or newline, so counting these counts the values
  // without parsing them.
  const std::size_t values = static_cast<std::size_t>(std::count(numbers.begin(), numbers.end(), ' ')) +
                             static_cast<std::size_t>(std::count(numbers.begin(), numbers.end(), '\n'));
  const std::string count = std::to_string(values / 2);
  const std::string texts[] = {
      "T " + count + "\n" + numbers,                // exactly its examples
      "T " + count + "\n" + numbers + "7",          // one value too many
      "T " + count + "\n" + numbers + "seven 7 7",  // a word ends the numbers
      "T " + count + "\n0 1 5\n" + numbers,         // a first row of three
      "T " + std::to_string(values / 4) + "\n" + numbers,
      "T 1 " + numbers + "x",
  };
  for (const std::string& text : texts) {
    std::string messages[2];
    for (int threaded = 0; threaded < 2; ++threaded) {
      std::istringstream in(text);
      ExampleReader reader(in, "t.tes", "test file");
      std::uint32_t n = 0;
      // The count has to be read first: it moves the reader to the examples, and CheckShape needs
      // n to know how many values they take.
      ASSERT_TRUE(reader.ReadCount(n).ok());
      // One input and one output make examples of two values; the last argument is the number of
      // threads, 7 against 1.
      const Status status = reader.CheckShape(n, 1, 1, threaded ? 7u : 1u);
      messages[threaded] = status.ok() ? "ok" : status.message().text;
      // The check leaves the reader where the examples start.
      double first[2];
      // Asked for after a refusal as well as after an acceptance: counting ahead through the file
      // must not use up the first example.
      ASSERT_TRUE(reader.ReadExample(1, n, first, 2).ok());
    }
    // Only the start of the text names the case on failure, as each text is over 9 MiB long.
    EXPECT_EQ(messages[1], messages[0]) << text.substr(0, 40);
  }
}

// Files of 6 KiB and more are read whole and parsed on the threads, and
// read field by field again when anything in their examples is amiss: every
// case gives one thread's status, message, report and results, in both runs,
// at the usual size threshold and with every file read whole (so that small
// files are cut into pieces of a few bytes).
TEST(TestInstances, ExamplesParsedOnThreadsGiveOneThreadsRun) {
  // Examples of `width` values each, one to a line, varied enough that the
  // run meets examples classified right, wrongly and not at all.
  auto lines = [](int n, int width) {
    std::vector<std::string> out;
    for (int k = 0; k < n; ++k) {
      // The inputs run from -2 to 2 in steps of 0.1, on both sides of the instance at 0 and beyond
      // its radius of 1. The small k * 1e-7 makes rows differ that would otherwise repeat every
      // 41, so a row taken from the wrong place shows in the run.
      std::string line = Format("%.9g", (k % 41) / 10.0 - 2.0 + k * 1e-7);
      // The table's output is 1, so the 0 expected on every third row is what makes examples
      // wrong. Rows of width 1 have no expected output.
      if (width == 2) line += Format(" %d", k % 3 == 0 ? 0 : 1);
      out.push_back(line);
    }
    return out;
  };
  // Writes the header, then the rows, each closed by end. With an empty count and the usual end
  // the header is the three characters "T \n", which is why the cases below cut rows out with
  // substr(3).
  auto file = [](const std::string& count, const std::vector<std::string>& rows, const char* end = "\n") {
    std::string text = "T " + count + end;
    for (const std::string& row : rows) text += row + end;
    return text;
  };
  constexpr int kMany = 6000;  // 60 to 70 KiB: read whole at the usual threshold
  // A field of 303 characters, meant to be cut where one thread's piece ends and the next begins.
  const std::string longNumber = "0." + std::string(300, '0') + "1";
  // With one input and one output, a test example has two values and an example to classify has
  // one, so the width also decides which of the two runs is made.
  for (const int width : {2, 1}) {
    SCOPED_TRACE(width == 2 ? "test run" : "classification run");
    const std::vector<std::string> many = lines(kMany, width);
    auto with = [&](int example, const std::string& field) {
      std::vector<std::string> rows = many;
      // Replaces the first value of a row. In a row of width 1 there is no space, find gives npos,
      // and replace then takes the whole row, as intended. The index counts from 0, so kMany - 3
      // is example 5998 of the messages.
      rows[static_cast<std::size_t>(example)].replace(0, rows[static_cast<std::size_t>(example)].find(' '), field);
      return file(std::to_string(kMany), rows);
    };
    // All the values joined into a single row, so line ends can not serve to find where examples
    // start.
    std::vector<std::string> oneRow = {""};
    for (const std::string& row : many) oneRow[0] += row + " ";
    std::vector<std::string> longFields = lines(12, width);
    // Puts the long number in place of the first value and keeps the rest. Without a space the cut
    // is made at row.size(), giving an empty rest; substr(npos) would throw.
    for (std::string& row : longFields) row = longNumber + row.substr(row.find(' ') == std::string::npos ? row.size() : row.find(' '));
    const struct {
      const char* name;
      std::string text;
    } cases[] = {
        {"well formed", file(std::to_string(kMany), many)},
        {"crlf line ends", file(std::to_string(kMany), many, "\r\n")},
        {"blank lines before the examples", "T " + std::to_string(kMany) + "\n\n\r\n" + file("", many).substr(3)},
        {"all on one row", file(std::to_string(kMany), oneRow)},
        {"text after the examples", file(std::to_string(kMany), many) + "that is all\n"},
        {"a word in a late example", with(kMany - 3, "x7")},
        {"a word in the first example", with(0, "x7")},
        {"an infinite value late", with(kMany - 50, "1e39")},
        {"a nan late", with(kMany - 2, "nan")},
        {"too few values", file(std::to_string(kMany + 1), many)},
        {"the last value missing", file(std::to_string(kMany), many).substr(0, file(std::to_string(kMany), many).size() - 3)},
        {"too many values", file(std::to_string(kMany - 1), many)},
        {"a first row of three", "T 12\n0 1 5\n" + file("", lines(11, width)).substr(3)},
        {"long numbers across the cuts", file("12", longFields)},
        {"no examples", "T 0\n"},
    };
    for (const std::size_t from : {ParallelReadingFrom(), std::size_t{0}}) {
      // The threshold is shared by the whole program, so the value found here is put back after
      // each round; the second round sets it to 0.
      const std::size_t usual = ParallelReadingFrom();
      SetParallelReadingFrom(from);
      for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + (from == 0 ? ", every file read whole" : ""));
        std::string runs[2];
        for (int threaded = 0; threaded < 2; ++threaded) {
          // A new table for each run, so nothing the first run did can influence the second.
          Workbench wb;
          OneOutputTable(wb);
          wb.training.threads = threaded ? 7 : 1;
          std::istringstream in(c.text);
          std::ostringstream report;
          // The classification run does not take the figures, so there they stay as declared and
          // compare equal.
          TestFigures figures;
          const Status status = width == 2 ? RunAccuracyTest(wb, in, "t.tes", report, "r.out", figures)
                                           : RunClassification(wb, in, "t.cls", report, "r.out");
          // Status, figures and report are joined in one text, so a single comparison covers them
          // and a difference in any part fails it.
          runs[threaded] = (status.ok() ? "ok" : status.message().text) + "\n" +
                           Format("%u %u %f\n", figures.NumTested, figures.NumErrors, figures.TestAccuracy) +
                           report.str();
        }
        // EXPECT and not ASSERT: a return from here would skip the line that restores the
        // threshold and leave it changed for the tests that follow.
        EXPECT_EQ(runs[1], runs[0]);
      }
      SetParallelReadingFrom(usual);
    }
  }
}

// The wine examples (13 inputs, 1 output) against a model of the iris
// sample (4 inputs, 1 output): refused, naming both shapes.
TEST(TestInstances, AFileOfAnotherDataSetIsRefused) {
  // The table comes from a real sample here, so the shapes in the message are those of the loaded
  // data: 13 + 1 = 14 values in a row against 4 + 1 = 5.
  TempDir dir;
  Workbench wb;
  TestFigures figures;
  ASSERT_TRUE(CreateInstances(wb, velk::testing::SamplePath("iris-train")).ok());
  const Status status = TestInstances(wb, velk::testing::FixturePath("learn/data/roundtrip_wine_norm"), dir.File("r"),
                                      figures);
  ASSERT_FALSE(status.ok());
  EXPECT_EQ(status.message().text, "The test file \"" + velk::testing::FixturePath("learn/data/roundtrip_wine_norm.tes") +
                                       "\" holds rows of 14 values, but an example of the table has 5 (4 inputs, 1 "
                                       "output).");
  // The refusal comes before any example is tested, although the file holds enough numbers to fill
  // examples of 5.
  EXPECT_EQ(figures.NumTested, 0u);
}

TEST(TestInstances, AReportThatCannotBeWrittenFails) {
  // The first example's block alone takes 84 characters, so a report cut at 0, 20 or 80 does not
  // hold even one complete example.
  for (std::size_t room : {0, 20, 80}) {
    SCOPED_TRACE(room);
    Workbench wb;
    OneOutputTable(wb);
    FullDisk disk(room);
    std::ostream report(&disk);
    std::istringstream tests("T 2 0 1 0 1");
    TestFigures figures;
    const Status status = RunAccuracyTest(wb, tests, "t.tes", report, "r.out", figures);
    ASSERT_FALSE(status.ok());
    // The message names the report as it was passed in, the same text a failed write gives through
    // TestInstances.
    EXPECT_EQ(status.message().text, "Can not write the report \"r.out\".");
  }
}

// The report is written while later examples are still classified: a write
// that fails part-way stops the run at the same example, with the same
// counts and the same text written, on one thread and on seven.
TEST(TestInstances, AWriteFailingPartWayStopsAtTheSameExampleOnAnyThreads) {
  std::string many = "T 300\n";
  // The table answers 1, so the rows "0 0" are wrong: examples 1, 8, 15 and so on, 43 in all.
  // Right and wrong blocks differ in length (84 and 26 characters at least), and the error count
  // depends on where the run stops.
  for (int k = 0; k < 300; ++k) many += k % 7 == 0 ? "0 0\n" : "0 1\n";
  // The full report needs more than 22000 characters, so none of these is enough: the write fails
  // at the very start, early on, or well into the run.
  for (const std::size_t room : {std::size_t{0}, std::size_t{1000}, std::size_t{9000}}) {
    SCOPED_TRACE(room);
    std::string runs[2];
    for (int threaded = 0; threaded < 2; ++threaded) {
      Workbench wb;
      OneOutputTable(wb);
      wb.training.threads = threaded ? 7 : 1;
      FullDisk disk(room);
      std::ostream report(&disk);
      std::istringstream tests(many);
      TestFigures figures;
      const Status status = RunAccuracyTest(wb, tests, "t.tes", report, "r.out", figures);
      EXPECT_FALSE(status.ok());
      // Only the examples whose block reached the report are counted.
      std::uint32_t whole = 0;
      // A block ends with an empty line and holds no other, so counting "\n\n" counts the blocks
      // written whole. In a report cut at 1000 characters, examples 1 and 8 take 26 each, the
      // right ones 84, or 85 from example 10 on; example 13 ends at 980 and 14 is cut, which makes
      // 13.
      for (std::size_t at = disk.written.find("\n\n"); at != std::string::npos; at = disk.written.find("\n\n", at + 2)) {
        ++whole;
      }
      // An example classified ahead on another thread, or cut in the middle of its block, must not
      // be in the figures.
      EXPECT_EQ(figures.NumTested, whole);
      // The text that reached the disk is compared too, so a cut block must break off at the same
      // character on one thread and on seven.
      runs[threaded] = status.message().text + "\n" + Format("%u %u\n", figures.NumTested, figures.NumErrors) +
                       disk.written;
    }
    EXPECT_EQ(runs[1], runs[0]);
  }
}

}  // namespace
}  // namespace velk
