// Named data through the whole session: an ARFF file, the instance file with
// the same values and a CSV written from the ARFF train, save and test to the
// same bytes; a model's scaling travels to test files read after "Load";
// test files are matched to the data set by name.
#include "learn/named_runs.h"

#include <gtest/gtest.h>

#include <string>

#include "learn/accuracy_check.h"
#include "learn/predictions_file.h"
#include "learn/training.h"
#include "store/instance_file.h"
#include "store/model_file.h"
#include "store/named_instances.h"
#include "store/table_export.h"
#include "tests/support/test_support.h"

namespace velk {
namespace {

using velk::testing::ReadFile;
using velk::testing::SamplePath;
using velk::testing::SameText;
using velk::testing::TempDir;
using velk::testing::WriteFile;

// Holds the contents of the three files, not their paths, so the sessions can be compared after
// later ones have written theirs.
struct SessionFiles {
  std::string log, model, report;
};

// Trains in `mode`, saves the model and tests, each file under dir/name.
SessionFiles TrainSaveTest(Workbench& wb, const TempDir& dir, const std::string& name, const std::string& testPath,
                           bool named, LearnMode mode) {
  // A path without an extension: the steps below add .log, .sav and .out to it. Sessions that
  // share a directory need different names, or one would overwrite the files of another.
  const std::string base = dir.File(name);
  wb.settings.LEARN_MODE = mode;
  // EXPECT and not ASSERT, because a fatal GoogleTest assertion needs a function returning void.
  // After a failed step the remaining ones therefore still run.
  EXPECT_TRUE(TrainInstances(wb, base).ok());
  EXPECT_TRUE(SaveAbstractedInstances(wb, base).ok());
  TestFigures figures;
  const Status tested =
      named ? TestNamedInstances(wb, testPath, base, figures) : TestInstances(wb, testPath, base, figures);
  EXPECT_TRUE(tested.ok()) << tested.message().text;
  return {ReadFile(base + ".log"), ReadFile(base + ".sav"), ReadFile(base + ".out")};
}

TEST(NamedRuns, ArffNetAndCsvFromTheArffGiveTheSameLogsModelsAndReports) {
  // Each mode gets its own directory and newly read workbenches, so no radii or removed rows carry
  // over from the mode before.
  for (LearnMode mode : {LearnMode::Velk1, LearnMode::Velk2}) {
    SCOPED_TRACE(Number(mode));
    TempDir dir;
    Workbench fromNet;
    ASSERT_TRUE(CreateInstances(fromNet, SamplePath("iris")).ok());
    const SessionFiles net = TrainSaveTest(fromNet, dir, "net", SamplePath("iris"), false, mode);

    Workbench fromArff;
    // Must be set before the file is read. The instance file's values enter the table as they
    // stand, and scaled inputs would give other distances, hence other radii and another model.
    fromArff.named.options.scale = ScalingKind::None;
    ASSERT_TRUE(CreateNamedInstances(fromArff, SamplePath("iris.arff")).ok());
    const std::string csvPath = dir.File("written_from_arff.csv");
    // Exported before training, so the CSV holds the table as it was read from the ARFF file. The
    // schema supplies the names that the table of numbers lacks.
    ASSERT_TRUE(ExportTable(fromArff.table, &*fromArff.named.schema, csvPath).ok());
    const SessionFiles arff = TrainSaveTest(fromArff, dir, "arff", SamplePath("iris.csv"), true, mode);

    Workbench fromCsv;
    fromCsv.named.options.scale = ScalingKind::None;
    ASSERT_TRUE(CreateNamedInstances(fromCsv, csvPath).ok());
    const SessionFiles csv = TrainSaveTest(fromCsv, dir, "csv", csvPath, true, mode);

    // Three empty logs would be equal too; this line shows that there is training output to
    // compare.
    EXPECT_NE(net.log.find("Instances Removed:"), std::string::npos);
    for (const SessionFiles* other : {&arff, &csv}) {
      EXPECT_TRUE(SameText(net.log, other->log));
      EXPECT_TRUE(SameText(net.model, other->model));
      EXPECT_TRUE(SameText(net.report, other->report));
    }
    // The ARFF session was tested on the sample CSV and the CSV session on the exported one. Equal
    // bytes show that both saw the same examples, and that the export reproduces column order,
    // number format and line ends.
    EXPECT_EQ(ReadFile(SamplePath("iris.csv")), ReadFile(csvPath));
  }
}

TEST(NamedRuns, ScalingLearntOnTrainingDataIsAppliedToTestFilesAfterLoad) {
  TempDir dir;
  const std::string base = dir.File("iris");
  std::string inSession;
  {
    // The block ends this workbench before the second session starts: only the files under base
    // and the report text in inSession outlive it.
    Workbench wb;
    ASSERT_TRUE(CreateNamedInstances(wb, SamplePath("iris-train.csv")).ok());
    ASSERT_EQ(wb.named.schema->scaling, ScalingKind::MinMax);
    // Inputs count from 0, so index 2 is the third one. Min-max scaling subtracts the offset,
    // which turns the least value, 1.0, into 0.
    EXPECT_DOUBLE_EQ(wb.named.schema->inputs[2].offset, 1.0f);  // the least petal_length of the training part
    wb.settings.LEARN_MODE = LearnMode::Velk2;
    ASSERT_TRUE(TrainInstances(wb, base).ok());
    ASSERT_TRUE(SaveAbstractedInstances(wb, base).ok());
    ASSERT_TRUE(SaveSchemaBeside(wb, base).ok());
    // Reads the model back before testing, so both reports come from the values in the saved file
    // and rounding on saving cannot make them differ.
    ASSERT_TRUE(LoadAbstractedInstances(wb, base).ok());
    TestFigures figures;
    ASSERT_TRUE(TestNamedInstances(wb, SamplePath("iris-test.csv"), dir.File("in_session"), figures).ok());
    inSession = ReadFile(dir.File("in_session.out"));
  }
  // No option or setting is made by hand here; the model and the scaling have to come from the two
  // files loaded next.
  Workbench later;
  ASSERT_TRUE(LoadAbstractedInstances(later, base).ok());
  ASSERT_TRUE(LoadSchemaBeside(later, base).ok());
  ASSERT_TRUE(later.named.schema.has_value());
  TestFigures figures;
  const Status tested = TestNamedInstances(later, SamplePath("iris-test.csv"), dir.File("after_load"), figures);
  ASSERT_TRUE(tested.ok()) << tested.message().text;
  // Equality shows only that the two sessions agree, which they would also do if both left the
  // scaling out. The accuracy below rules that out.
  EXPECT_TRUE(SameText(inSession, ReadFile(dir.File("after_load.out"))));
  // Unscaled centimetres against a model in [0, 1] would miss most classes.
  EXPECT_GT(figures.TestAccuracy, 90.0);
  const std::string predictions = ReadFile(dir.File("after_load.predictions.csv"));
  // rfind with position 0 tries only the start of the text, so this is a prefix test; the digits
  // of CF after "0." are left open.
  EXPECT_EQ(predictions.rfind("example,predicted,CF,expected,correct\r\n1,Iris-setosa,0.", 0), 0u) << predictions;
}

TEST(NamedRuns, TestFilesAreMatchedByNameInAnyColumnOrder) {
  TempDir dir;
  Workbench wb;
  ASSERT_TRUE(CreateNamedInstances(wb, SamplePath("iris-train.csv")).ok());
  ASSERT_TRUE(TrainInstances(wb, dir.File("iris")).ok());
  TestFigures figures;
  ASSERT_TRUE(TestNamedInstances(wb, SamplePath("iris-test.csv"), dir.File("ordered"), figures).ok());
  // The same examples, columns reversed, as ARFF.
  std::string arff = "@relation reordered\n@attribute class {Iris-virginica,Iris-setosa,Iris-versicolor}\n";
  // With the class first and the inputs reversed, matching by position would put petal_width in
  // the place of sepal_length.
  for (const char* name : {"petal_width", "petal_length", "sepal_width", "sepal_length"}) {
    arff += std::string("@attribute ") + name + " numeric\n";
  }
  arff += "@data\n";
  const std::string csv = ReadFile(SamplePath("iris-test.csv"));
  // Starts after the header. Each row, the last included, has to end in \r\n, since the next one
  // is taken to begin at end + 2.
  for (std::size_t at = csv.find("\r\n") + 2; at < csv.size();) {
    const std::size_t end = csv.find("\r\n", at);
    std::vector<std::string> fields;
    std::string line = csv.substr(at, end - at);
    // Moves the text before each comma into fields; the erase runs after the push, while comma is
    // still valid. From "5.1,3.5,1.4,0.2,Iris-setosa" four fields result and line keeps
    // "Iris-setosa", so the row below becomes "Iris-setosa,0.2,1.4,3.5,5.1".
    for (std::size_t comma; (comma = line.find(',')) != std::string::npos; line.erase(0, comma + 1)) {
      fields.push_back(line.substr(0, comma));
    }
    arff += line + "," + fields[3] + "," + fields[2] + "," + fields[1] + "," + fields[0] + "\n";
    at = end + 2;
  }
  WriteFile(dir.File("reordered.arff"), arff);
  const Status tested = TestNamedInstances(wb, dir.File("reordered.arff"), dir.File("reordered"), figures);
  ASSERT_TRUE(tested.ok()) << tested.message().text;
  // Only the columns moved, not the rows, so example numbers and results must match byte for byte.
  EXPECT_TRUE(SameText(ReadFile(dir.File("ordered.out")), ReadFile(dir.File("reordered.out"))));
  EXPECT_EQ(ReadFile(dir.File("ordered.predictions.csv")), ReadFile(dir.File("reordered.predictions.csv")));
}

TEST(NamedRuns, RefusesTestFilesThatDoNotMatchBeforeWritingAnything) {
  TempDir dir;
  Workbench wb;
  ASSERT_TRUE(CreateNamedInstances(wb, SamplePath("iris-train.csv")).ok());
  struct Case {
    const char* name;
    const char* text;
    const char* message;
  };
  const Case cases[] = {
      {"missing_column", "sepal_length,sepal_width,petal_length,class\n5,3,1,Iris-setosa\n",
       "The test file \"%s\" has no column \"petal_width\"."},
      {"other_kind", "sepal_length,sepal_width,petal_length,petal_width,class\n5,3,1,wide,Iris-setosa\n",
       "The column \"petal_width\" of the test file \"%s\" holds names; in the data set it holds numbers."},
      {"unknown_label", "sepal_length,sepal_width,petal_length,petal_width,class\n5,3,1,1,Iris-nova\n",
       "The test file \"%s\" holds \"Iris-nova\" for \"class\" on line 2, a value the data set does not have."},
      {"missing_value", "sepal_length,sepal_width,petal_length,petal_width,class\n5,3,,1,Iris-setosa\n",
       "The file \"%s\" has no value for \"petal_length\" on line 2."},
      {"no_class", "sepal_length,sepal_width,petal_length,petal_width\n5,3,1,1\n",
       "The test file \"%s\" has no column \"class\"."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir.File(std::string(c.name) + ".csv");
    WriteFile(path, c.text);
    TestFigures figures;
    const Status status = TestNamedInstances(wb, path, dir.File(c.name), figures);
    ASSERT_FALSE(status.ok());
    char expected[512];
    // The message serves as the format, so a new case needs exactly one %s, for the path that is
    // known only at run time, and no other percent sign.
    std::snprintf(expected, sizeof expected, c.message, path.c_str());
    EXPECT_EQ(status.message().text, expected);
    // The columns and values must be checked before the report is opened, or a refused file would
    // leave a report behind.
    EXPECT_FALSE(velk::testing::FileExists(dir.File(std::string(c.name) + ".out")));
  }
  // A classification file may lack the class column.
  WriteFile(dir.File("new.csv"), "petal_width,sepal_length,sepal_width,petal_length\n0.2,5.1,3.5,1.4\n");
  // Uses the same workbench after five refusals, so these must leave the schema and the rows
  // usable. The columns are again out of order and are matched by name.
  ASSERT_TRUE(ClassifyNamedInstances(wb, dir.File("new.csv"), dir.File("new")).ok());
  const std::string predictions = ReadFile(dir.File("new.predictions.csv"));
  // Without a class column there is nothing to compare with, so the header stops at CF and has no
  // expected and correct columns.
  EXPECT_EQ(predictions.rfind("example,predicted,CF\r\n1,Iris-setosa,", 0), 0u) << predictions;
}

}  // namespace
}  // namespace velk
