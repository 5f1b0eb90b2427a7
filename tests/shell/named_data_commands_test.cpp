// The commands for data with names, through the headless front end: a CSV
// session from Create to the named rules, the model's schema after Load, and
// the choices of the Data menu.
#include <gtest/gtest.h>

#include <sstream>

#include "shell/cli/console_interface.h"
#include "shell/cli/session_runner.h"
#include "tests/support/test_support.h"

namespace velk::cli {
namespace {

using velk::testing::FileExists;
using velk::testing::ReadFile;
using velk::testing::SamplePath;
using velk::testing::WriteFile;

// Runs command scripts through one headless application and keeps what it prints. Members are
// built in declaration order, and the front end takes the two streams and the application takes
// the front end, so the streams must stay declared first, then ui, then app.
class NamedSession {
 public:
  explicit NamedSession(const velk::testing::TempDir& dir) : ui(out, err, false), app(ui) {
    // The setup path goes in before Start and lies in the test's own temporary directory. Two
    // sessions made from one directory get the same path.
    app.SetStartupSetupPath(dir.File("config/velk.stp"));
    app.Start();
  }
  // Returns the status of RunScript: the tests expect 0 when every command succeeds and 1 after a
  // refusal. The table, the model and the Data menu choices last from one call to the next, and
  // out and err keep growing, so a later search also sees the text of earlier calls.
  int Run(const std::string& commands) {
    std::istringstream script(commands);
    return RunScript(app, ui, script, false);
  }
  std::ostringstream out, err;
  ConsoleInterface ui;
  Application app;
};

class NamedDataCommands : public ::testing::Test {
 protected:
  NamedDataCommands() {
    // The samples are copied because commands write next to their data: training on iris-train.csv
    // leaves iris-train.log in the same directory.
    for (const char* name : {"iris-train.csv", "iris-test.csv"}) WriteFile(dir.File(name), ReadFile(SamplePath(name)));
  }
  // Puts the path in quotes so that one holding a space stays a single argument of the script. The
  // name may lack its extension, as In("iris") does for iris.net.
  std::string In(const std::string& name) {
    std::string quoted = "\"";
    quoted += dir.File(name);
    quoted += '"';
    return quoted;
  }
  velk::testing::TempDir dir;
};

TEST_F(NamedDataCommands, CsvSessionWritesPredictionsNamedRulesSchemaAndExport) {
  NamedSession s(dir);
  const int status = s.Run("create " + In("iris-train.csv") + "; mode velk2; train; save " + In("model") + "; load " + In("model") +
                           "; test " + In("iris-test.csv") + " " + In("result") + "; extract " + In("rules") + "; export " +
                           In("back.arff"));
  ASSERT_EQ(status, 0) << s.err.str();
  EXPECT_NE(s.out.str().find("Success: Created Instances.\n"), std::string::npos);
  EXPECT_NE(s.out.str().find("Success: Exported Instances.\n"), std::string::npos);
  EXPECT_TRUE(FileExists(dir.File("iris-train.log")));
  EXPECT_TRUE(FileExists(dir.File("model.schema")));
  EXPECT_TRUE(FileExists(dir.File("result.out")));
  // rfind with position 0 can match only at the start, so a result of 0 means the text begins with
  // this header. The same prefix test is used throughout.
  EXPECT_EQ(ReadFile(dir.File("result.predictions.csv")).rfind("example,predicted,CF,expected,correct\r\n", 0), 0u);
  // The plain rules number the inputs from 0, so Feature_2 is the third column. The named rules
  // call that same column petal_length.
  EXPECT_NE(ReadFile(dir.File("rules.rul")).find("Feature_2"), std::string::npos);
  EXPECT_NE(ReadFile(dir.File("rules.named.rul")).find(" < petal_length < "), std::string::npos);
  EXPECT_NE(ReadFile(dir.File("back.arff")).find("@attribute class {Iris-setosa,Iris-versicolor,Iris-virginica}"),
            std::string::npos);

  // A later session: the model and its schema, the same report.
  NamedSession later(dir);
  // No create runs here, so the attribute names needed to match the CSV test file can come only
  // from the schema saved beside the model.
  ASSERT_EQ(later.Run("load " + In("model") + "; mode velk2; test " + In("iris-test.csv") + " " + In("again") +
                      "; import " + In("rules.named.rul")),
            0)
      << later.err.str();
  EXPECT_EQ(ReadFile(dir.File("again.out")), ReadFile(dir.File("result.out")));
  EXPECT_NE(later.out.str().find("Success: Imported Rules.\n"), std::string::npos);
}

TEST_F(NamedDataCommands, DataMenuChoicesApplyToTheNextRead) {
  // The class column stands between the two inputs, and the only row of class y is the one without
  // a value for b.
  WriteFile(dir.File("gaps.csv"), "a,kind,b\n1,x,5\n2,y,\n3,x,7\n");
  NamedSession s(dir);
  ASSERT_EQ(s.Run("class kind; outputs onehot; missing drop; scale none; create " + In("gaps.csv")), 0)
      << s.err.str();
  const Workbench& wb = s.app.workbench();
  // A notice is a report: standard output.
  EXPECT_NE(s.out.str().find("Missing Values: Left out 1 row of \"gaps.csv\" with a missing value.\n"),
            std::string::npos)
      << s.out.str();
  // Of three rows the second is dropped. The inputs are a and b. Both remaining rows are of class
  // x, yet there are two one-hot outputs: the dropped row's class y still counts.
  ASSERT_EQ(wb.table.NumInstances, 2u);
  EXPECT_EQ(wb.table.NumInputs, 2u);
  EXPECT_EQ(wb.table.NumOutputs, 2u);
  // The second kept row is the third of the file, and b is input 1 because the class column is
  // skipped. It reads 7.0 as written since scaling is off.
  EXPECT_EQ(wb.table.inputs(1)[1], 7.0);
  EXPECT_EQ(wb.named.schema->classAttribute.name, "kind");

  // Refusals name the file and line and keep the table.
  ASSERT_EQ(s.Run("missing refuse; create " + In("gaps.csv")), 1);
  EXPECT_NE(s.err.str().find("has no value for \"b\" on line 3."), std::string::npos) << s.err.str();
  EXPECT_EQ(s.app.workbench().table.NumInstances, 2u);
}

TEST_F(NamedDataCommands, RandomTestingOfACsvFileRunsAsOnTheInstanceFile) {
  WriteFile(dir.File("iris.csv"), ReadFile(SamplePath("iris.csv")));
  WriteFile(dir.File("iris.net"), ReadFile(SamplePath("iris.net")));
  NamedSession s(dir);
  // Scaling is turned off because the instance file's values are used as they stand. With scaled
  // inputs the two reports could differ.
  ASSERT_EQ(s.Run("mode velk2; scale none; randomtest " + In("iris.csv") + " " + In("csv") + " 30 70 20"), 0)
      << s.err.str();
  NamedSession net(dir);
  ASSERT_EQ(net.Run("mode velk2; randomtest " + In("iris") + " " + In("net") + " 30 70 20"), 0) << net.err.str();
  const std::string fromCsv = ReadFile(dir.File("csv.out"));
  const std::string fromNet = ReadFile(dir.File("net.out"));
  EXPECT_EQ(fromCsv.rfind("Batch Results for data set iris.csv:", 0), 0u) << fromCsv;
  // The first line names the data set and so differs. From the first line break on, the reports
  // must be equal, which needs both sessions to draw the same random splits.
  EXPECT_EQ(fromCsv.substr(fromCsv.find('\n')), fromNet.substr(fromNet.find('\n')));
  EXPECT_NE(fromCsv.find("Average Accuracy"), std::string::npos);
}

TEST_F(NamedDataCommands, RunsOnTheWorkbenchsOwnFilesWritePredictionsToo) {
  for (const char* name : {"iris.net", "iris.tes"}) WriteFile(dir.File(name), ReadFile(SamplePath(name)));
  WriteFile(dir.File("two.cls"), "Examples 2\n5.1 3.5 1.4 0.2\n6.3 3.3 6.0 2.5\n");
  NamedSession s(dir);
  ASSERT_EQ(s.Run("create " + In("iris") + "; train; test " + In("iris.tes") + " " + In("t") + "; classify " +
                  In("two.cls") + " " + In("c")),
            0)
      << s.err.str();
  const std::string tested = ReadFile(dir.File("t.predictions.csv"));
  // With no schema there are no class names, so the predicted and expected columns hold class
  // numbers, here 0 for both.
  EXPECT_EQ(tested.rfind("example,predicted,CF,expected,correct\r\n1,0,1.00000,0,yes\r\n", 0), 0u) << tested;
  // Classify has no known answers to compare with, so the expected and correct columns are absent.
  // The whole file is compared, which also fixes the five decimals of CF.
  EXPECT_EQ(ReadFile(dir.File("c.predictions.csv")), "example,predicted,CF\r\n1,0,1.00000\r\n2,2,0.17928\r\n");

  // With the schema of a CSV data set, the labels are the class's.
  ASSERT_EQ(s.Run("create " + In("iris-train.csv") + "; train; classify " + In("two.cls") + " " + In("c")), 0)
      << s.err.str();
  const std::string labelled = ReadFile(dir.File("c.predictions.csv"));
  // The header "example,predicted,CF" has 20 characters and its line end two more, so the first
  // row starts at offset 22.
  EXPECT_EQ(labelled.find("1,Iris-"), 22u) << labelled;
}

TEST_F(NamedDataCommands, BatchListsNameCsvFilesWithTheirExtension) {
  WriteFile(dir.File("iris.net"), ReadFile(SamplePath("iris.net")));
  // The list starts with the number of its entries, then gives one name a line. The CSV entry
  // keeps its extension in the names of its results, while iris gives iris.sav.
  WriteFile(dir.File("list.bat"), "2\niris-train.csv\niris\n");
  NamedSession s(dir);
  ASSERT_EQ(s.Run("batch " + In("list.bat") + " " + In("batch")), 0) << s.err.str();
  EXPECT_TRUE(FileExists(dir.File("iris-train.csv.sav")));
  EXPECT_TRUE(FileExists(dir.File("iris-train.csv.log")));
  EXPECT_EQ(ReadFile(dir.File("iris-train.csv.schema")).rfind("velkarion schema 1\n", 0), 0u);
  EXPECT_TRUE(FileExists(dir.File("iris.sav")));
  // An instance file brings no attribute names, so no schema is written for it.
  EXPECT_FALSE(FileExists(dir.File("iris.schema")));

  // The model and its schema test the CSV file as Save and Load do.
  NamedSession later(dir);
  // The model's name here is the whole "iris-train.csv", to which Load adds its own extensions.
  // The data file of that very name is not what it reads.
  ASSERT_EQ(later.Run("load " + In("iris-train.csv") + "; test " + In("iris-test.csv") + " " + In("r")), 0)
      << later.err.str();
  EXPECT_TRUE(FileExists(dir.File("r.predictions.csv")));
}

// An instance file is scaled only through its export: the CSV file it gives
// is created with the session's scaling, and a later CSV test file is scaled
// by the training data, not by its own values.
TEST_F(NamedDataCommands, AnInstanceFileIsScaledThroughItsExportToCsv) {
  for (const char* name : {"iris-train.net", "iris.net"}) WriteFile(dir.File(name), ReadFile(SamplePath(name)));
  NamedSession s(dir);
  const std::string notice = "Input Scaling: The scaling applies to CSV and ARFF files";
  ASSERT_EQ(s.Run("create " + In("iris-train") + "; scale zscore; export " + In("train.csv") + "; create " +
                  In("iris") + "; export " + In("all.csv")),
            0)
      << s.err.str();
  EXPECT_NE(s.out.str().find(notice), std::string::npos) << s.out.str();
  ASSERT_EQ(ReadFile(dir.File("train.csv")).rfind("Feature_0,Feature_1,Feature_2,Feature_3,Output_0\r\n", 0), 0u);

  const std::string all = ReadFile(dir.File("all.csv"));
  std::size_t end = 0;
  // Takes the header and ten rows. Each pass moves end just past the next line break. The file
  // needs at least 11 lines, because npos + 1 is 0 and the search would start over.
  for (int line = 0; line < 11; ++line) end = all.find('\n', end) + 1;
  WriteFile(dir.File("first10.csv"), all.substr(0, end));
  ASSERT_EQ(s.Run("create " + In("train.csv") + "; scale zscore; mode velk2; train; test " + In("all.csv") + " " +
                  In("all") + "; test " + In("first10.csv") + " " + In("ten")),
            0)
      << s.err.str();
  // The output of both runs is in one stream. First and last match at the same place means the
  // notice was printed once, by the first run, although the second sets zscore again.
  EXPECT_EQ(s.out.str().find(notice), s.out.str().rfind(notice)) << "no notice once the table has names";
  const Workbench& wb = s.app.workbench();
  ASSERT_TRUE(wb.named.schema.has_value());
  EXPECT_EQ(wb.named.schema->scaling, ScalingKind::ZScore);
  double sum = 0.0;
  // The table still holds the training data after the two test commands, so the mean of its third
  // input shows the scaling.
  for (std::uint32_t k = 0; k < wb.table.NumInstances; ++k) sum += wb.table.inputs(k)[2];
  EXPECT_NEAR(sum / wb.table.NumInstances, 0.0, 1e-5) << "the training data has mean 0";

  const std::string report = ReadFile(dir.File("all.out"));
  // Reads the number after the last "Accuracy=", whose length is 9.
  EXPECT_GT(std::stod(report.substr(report.rfind("Accuracy=") + 9)), 90.0) << report;
  const std::string predictions = ReadFile(dir.File("all.predictions.csv"));
  const std::string firstTen = ReadFile(dir.File("ten.predictions.csv"));
  // The ten-row file must give the same header and first ten lines as the full file. Scaling each
  // file by its own mean and spread would change the inputs of those rows.
  EXPECT_EQ(predictions.substr(0, firstTen.size()), firstTen);
}

TEST_F(NamedDataCommands, NamedTestFileNeedsNamedData) {
  NamedSession s(dir);
  // The instance file gives a table without attribute names, so the columns of the CSV file have
  // nothing to match and the command is refused before a report is written.
  ASSERT_EQ(s.Run("create " + velk::testing::SamplePath("iris") + "; test " + In("iris-test.csv") + " " + In("r")), 1);
  EXPECT_NE(s.err.str().find("is matched by attribute names"), std::string::npos) << s.err.str();
  EXPECT_FALSE(FileExists(dir.File("r.out")));
}

}  // namespace
}  // namespace velk::cli

namespace velk::cli {
namespace {

using velk::testing::FileExists;
using velk::testing::ReadFile;
using velk::testing::SamplePath;
using velk::testing::WriteFile;

// Inherits the copied iris CSV files and In for the tests on matching files to a model by name or
// by position.
class NamedFileMatching : public NamedDataCommands {};

// The same rows by position and by name test the same against a model
// trained on scaled CSV data: the positional values are scaled first, and a
// notice says so.
TEST_F(NamedFileMatching, PositionalFilesAreScaledForAScaledModel) {
  WriteFile(dir.File("iris-test.tes"), ReadFile(SamplePath("iris-test.tes")));
  NamedSession s(dir);
  // No scale command is given, so the minmax named in the notice is the scaling a new session
  // starts with.
  ASSERT_EQ(s.Run("create " + In("iris-train.csv") + "; mode velk2; train; test " + In("iris-test.tes") + " " +
                  In("by_position") + "; test " + In("iris-test.csv") + " " + In("by_name")),
            0)
      << s.err.str();
  // Both streams are joined so that the check holds whichever of them carries the notice.
  const std::string shown = s.out.str() + s.err.str();
  EXPECT_NE(shown.find("gives its values by position: they were taken in the units of the data set the model was "
                       "trained on and scaled as its training data was (minmax)."),
            std::string::npos)
      << shown;
  EXPECT_EQ(ReadFile(dir.File("by_position.out")), ReadFile(dir.File("by_name.out")));
  EXPECT_EQ(ReadFile(dir.File("by_position.predictions.csv")), ReadFile(dir.File("by_name.predictions.csv")));
  // Without scaling the values are the table's already.
  NamedSession unscaled(dir);
  ASSERT_EQ(unscaled.Run("scale none; create " + In("iris-train.csv") + "; mode velk2; train; test " +
                         In("iris-test.tes") + " " + In("plain")),
            0)
      << unscaled.err.str();
  EXPECT_EQ((unscaled.out.str() + unscaled.err.str()).find("by position"), std::string::npos);
}

TEST_F(NamedFileMatching, UnlabelledRowsAreClassifiedAndDroppedRowsReported) {
  const std::string header = "sepal_length,sepal_width,petal_length,petal_width,class\n";
  // A "?" in the class column marks an unknown answer. Classify needs only the inputs, so these
  // rows are kept.
  WriteFile(dir.File("unlabelled.csv"), header + "5.1,3.5,1.4,0.2,?\n6.3,3.3,6.0,2.5,?\n");
  WriteFile(dir.File("one_lacking.csv"), header + "5.1,3.5,1.4,0.2,Iris-setosa\n6.3,3.3,,2.5,Iris-virginica\n");
  // Both spellings of a missing value are covered: the first row has "?" for petal_length and the
  // second an empty cell.
  WriteFile(dir.File("all_lacking.csv"), header + "5.1,3.5,?,0.2,Iris-setosa\n6.3,3.3,,2.5,Iris-virginica\n");
  NamedSession s(dir);
  ASSERT_EQ(s.Run("create " + In("iris-train.csv") + "; train; classify " + In("unlabelled.csv") + " " + In("c")), 0)
      << s.err.str();
  const std::string predictions = ReadFile(dir.File("c.predictions.csv"));
  EXPECT_EQ(predictions.rfind("example,predicted,CF\r\n1,Iris-setosa,", 0), 0u) << predictions;

  // The choice to drop rows stays in force for the later calls on this session.
  ASSERT_EQ(s.Run("missing drop; test " + In("one_lacking.csv") + " " + In("t")), 0) << s.err.str();
  EXPECT_NE(s.out.str().find("Left out 1 row of \"one_lacking.csv\" with a missing value."), std::string::npos)
      << s.out.str();
  ASSERT_EQ(s.Run("classify " + In("one_lacking.csv") + " " + In("k")), 0) << s.err.str();
  EXPECT_NE(s.out.str().find("Left out 1 row of \"one_lacking.csv\""), std::string::npos);

  // A run left with no example is no success, and writes nothing.
  EXPECT_NE(s.Run("test " + In("all_lacking.csv") + " " + In("none")), 0);
  EXPECT_NE((s.out.str() + s.err.str()).find("holds no example with every value: all 2 rows lack one and were left out."),
            std::string::npos);
  EXPECT_FALSE(FileExists(dir.File("none.out")));
}

// Nominal values written as numbers stay nominal through an export and in
// the test files of a model trained on them.
TEST_F(NamedFileMatching, NominalNumbersStayNominal) {
  WriteFile(dir.File("g.arff"),
            "@relation g\n@attribute grade {1,2,3}\n@attribute x numeric\n@attribute class {1,2}\n@data\n"
            "1,0.5,1\n2,0.7,1\n3,2.5,2\n1,2.9,2\n");
  // In a CSV file the grades and classes are bare digits that could pass for numbers. They are to
  // be taken as the nominal values of the trained model.
  WriteFile(dir.File("g-test.csv"), "grade,x,class\n1,0.6,1\n3,2.6,2\n");
  NamedSession s(dir);
  ASSERT_EQ(s.Run("create " + In("g.arff") + "; mode velk2; train; test " + In("g-test.csv") + " " + In("t") +
                  "; export " + In("g.csv") + "; create " + In("g.csv") + "; train; save " + In("again")),
            0)
      << s.err.str();
  EXPECT_NE(ReadFile(dir.File("t.out")).find("Accuracy"), std::string::npos);
  const std::string schema = ReadFile(dir.File("again.schema"));
  // The number at the end is the count of values: two classes and three grades, as the ARFF file
  // declares them.
  EXPECT_NE(schema.find("class nominal \"class\" 2\n"), std::string::npos) << schema;
  EXPECT_NE(schema.find("nominal \"grade\" 3\n"), std::string::npos) << schema;
}

}  // namespace
}  // namespace velk::cli
