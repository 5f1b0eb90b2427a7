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

class NamedSession {
 public:
  explicit NamedSession(const velk::testing::TempDir& dir) : ui(out, err, false), app(ui) {
    app.SetStartupSetupPath(dir.File("config/velk.stp"));
    app.Start();
  }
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
    for (const char* name : {"iris-train.csv", "iris-test.csv"}) WriteFile(dir.File(name), ReadFile(SamplePath(name)));
  }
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
  EXPECT_EQ(ReadFile(dir.File("result.predictions.csv")).rfind("example,predicted,CF,expected,correct\r\n", 0), 0u);
  EXPECT_NE(ReadFile(dir.File("rules.rul")).find("Feature_2"), std::string::npos);
  EXPECT_NE(ReadFile(dir.File("rules.named.rul")).find(" < petal_length < "), std::string::npos);
  EXPECT_NE(ReadFile(dir.File("back.arff")).find("@attribute class {Iris-setosa,Iris-versicolor,Iris-virginica}"),
            std::string::npos);

  // A later session: the model and its schema, the same report.
  NamedSession later(dir);
  ASSERT_EQ(later.Run("load " + In("model") + "; mode velk2; test " + In("iris-test.csv") + " " + In("again") +
                      "; import " + In("rules.named.rul")),
            0)
      << later.err.str();
  EXPECT_EQ(ReadFile(dir.File("again.out")), ReadFile(dir.File("result.out")));
  EXPECT_NE(later.out.str().find("Success: Imported Rules.\n"), std::string::npos);
}

TEST_F(NamedDataCommands, DataMenuChoicesApplyToTheNextRead) {
  WriteFile(dir.File("gaps.csv"), "a,kind,b\n1,x,5\n2,y,\n3,x,7\n");
  NamedSession s(dir);
  ASSERT_EQ(s.Run("class kind; outputs onehot; missing drop; scale none; create " + In("gaps.csv")), 0)
      << s.err.str();
  const Workbench& wb = s.app.workbench();
  EXPECT_NE(s.err.str().find("Missing Values: Left out 1 row of \"gaps.csv\" with a missing value.\n"),
            std::string::npos)
      << s.err.str();
  ASSERT_EQ(wb.table.NumInstances, 2u);
  EXPECT_EQ(wb.table.NumInputs, 2u);
  EXPECT_EQ(wb.table.NumOutputs, 2u);
  EXPECT_EQ(wb.table.inputs(1)[1], 7.0);
  EXPECT_EQ(wb.named.schema->classAttribute.name, "kind");

  // Refusals name the file and line and keep the table.
  ASSERT_EQ(s.Run("missing refuse; create " + In("gaps.csv")), 1);
  EXPECT_NE(s.err.str().find("has no value for \"b\" on line 3."), std::string::npos) << s.err.str();
  EXPECT_EQ(s.app.workbench().table.NumInstances, 2u);
}

TEST_F(NamedDataCommands, NamedTestFileNeedsNamedData) {
  NamedSession s(dir);
  ASSERT_EQ(s.Run("create " + velk::testing::SamplePath("iris") + "; test " + In("iris-test.csv") + " " + In("r")), 1);
  EXPECT_NE(s.err.str().find("is matched by attribute names"), std::string::npos) << s.err.str();
  EXPECT_FALSE(FileExists(dir.File("r.out")));
}

}  // namespace
}  // namespace velk::cli
