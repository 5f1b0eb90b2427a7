// The evaluation commands through the dispatcher: Check Accuracy's class
// figures and matrix file, Cross-Validate with K, a seed or a fold file and
// its refusals, and the learning curve beside a random test's files.
#include "shell/evaluation_commands.h"

#include <gtest/gtest.h>

#include "dispatcher_fixture.h"
#include "shell/command_numbers.h"

namespace velk {
namespace {

using velk::testing::Contains;
using velk::testing::FileExists;
using velk::testing::InOrder;
using velk::testing::ReadFile;
using velk::testing::WriteFile;

// Each test copies sample files into dir, queues the answers to the input boxes in ui.texts, and
// passes Run a command number with the paths that the file dialogs would give. It then checks the
// calls Run returns, app.lastCommandFailed() and the files written under the result base path.
// Answers and settings must be in place before Run, because the command reads them while it runs.
// Settings on the workbench last from one Run to the next within a test. The refusal cases share
// this fixture and go through a table.
class EvaluationCommandsTest : public velk::testing::DispatcherTest {};

TEST_F(EvaluationCommandsTest, CheckAccuracyShowsTheClassFiguresAndWritesTheMatrix) {
  Copy("two_clusters.tes");
  CreateAndTrain();
  const std::vector<std::string> calls =
      Run(kCheckAccuracyCommand, {dir.File("two_clusters.tes"), dir.File("result")});
  ASSERT_FALSE(app.lastCommandFailed());
  // The order matters as well as the texts: both boxes come before the report is opened. The
  // matrix covers four examples, three of them on the diagonal, so one example of class 0 was
  // taken for class 1. The CSV file below holds the same cells.
  EXPECT_TRUE(InOrder({"Box Accuracy Results (VELK-1) for two_clusters",
                       "Box Class Figures for two_clusters: Confusion matrix (rows: actual class, columns: predicted "
                       "class):\nactual             0      1 unclassified\n0                  2      1            0\n"
                       "1                  0      1            0\n",
                       "OpenInViewer " + dir.File("result.out")},
                      calls));
  EXPECT_EQ(ReadFile(dir.File("result.matrix.csv")), "actual,0,1,unclassified\n0,2,1,0\n1,0,1,0\n");
}

TEST_F(EvaluationCommandsTest, CrossValidateWithKThenWithAnotherSeed) {
  Copy("two_clusters.net");
  wb().settings.ShowFiles = 0;
  ui.texts = {{"4"}};
  std::vector<std::string> calls = Run(kCrossValidateCommand, {dir.File("two_clusters.net"), dir.File("cv")});
  ASSERT_FALSE(app.lastCommandFailed());
  // Eight examples in four folds give two tested per fold. Only fold 3 has an error, so it scores
  // 1 of 2, or 50 %, and the pooled figure is 7 of 8, or 87.5 %.
  EXPECT_TRUE(InOrder({"CrossValidationBox", "Box Cross-Validation Results for two_clusters: 4 folds, stratified, "
                       "seed 1: Pooled accuracy: 87.500000 % (1 errors in 8 examples)\n",
                       "Box Success: Cross-validated Instances."},
                      calls));
  for (const char* file : {"cv.cv.out", "cv.cv.csv", "cv.matrix.csv", "cv.fold4.log", "cv.fold4.out"}) {
    EXPECT_TRUE(FileExists(dir.File(file))) << file;
  }
  EXPECT_EQ(ReadFile(dir.File("cv.cv.csv")),
            "fold,tested,errors,accuracy,kept\n1,2,0,100.000000,2\n2,2,0,100.000000,2\n3,2,1,50.000000,2\n"
            "4,2,0,100.000000,2\n");

  // The seed has a command of its own and stays in the workbench, so the next cross-validation
  // reports seed 7 without being asked for it. The answer " 2 " shows that blanks around the
  // number of folds are ignored.
  ui.texts = {{"7"}};
  EXPECT_TRUE(Contains(Run(kFoldSeedCommand), "FoldSeedBox"));
  EXPECT_EQ(wb().FoldSeed, 7u);
  ui.texts = {{" 2 "}};
  Run(kCrossValidateCommand, {dir.File("two_clusters.net"), dir.File("seven")});
  EXPECT_NE(ReadFile(dir.File("seven.cv.out")).find(": 2 folds, stratified, seed 7\n"), std::string::npos);
}

TEST_F(EvaluationCommandsTest, CrossValidateFromAFoldFile) {
  Copy("two_clusters.net");
  // Line n holds the fold of example n, so examples 1, 2, 5 and 6 form fold 1 and the other four
  // form fold 2. That is where "2 folds" and "tested 4" in the report come from.
  WriteFile(dir.File("halves.folds"), "1\n1\n2\n2\n1\n1\n2\n2\n");
  ui.texts = {{dir.File("halves.folds")}};
  Run(kCrossValidateCommand, {dir.File("two_clusters.net"), dir.File("cv")});
  ASSERT_FALSE(app.lastCommandFailed());
  // Searching backwards from position 0 can match only at the start, so a result of 0 means the
  // report begins with this text. The number of errors is left open.
  EXPECT_EQ(ReadFile(dir.File("cv.cv.out")).rfind("Cross-Validation of data set two_clusters: 2 folds from the fold "
                                                  "file \"halves.folds\"\n\nFold 1: tested 4, errors ",
                                                  0),
            0u);
}

TEST_F(EvaluationCommandsTest, AStoppedCrossValidationLeavesEveryFileAsItWas) {
  Copy("two_clusters.net");
  // An earlier report is put in place so that a stopped run which had already emptied or replaced
  // it would be noticed. The other names must not appear at all, not even those of the first fold.
  WriteFile(dir.File("cv.cv.out"), "an earlier report\n");
  ui.stopWork = true;
  ui.texts = {{"4"}};
  const std::vector<std::string> calls = Run(kCrossValidateCommand, {dir.File("two_clusters.net"), dir.File("cv")});
  EXPECT_TRUE(app.lastCommandFailed());
  EXPECT_TRUE(Contains(calls, "Box Stopped: Stopped."));
  EXPECT_EQ(ReadFile(dir.File("cv.cv.out")), "an earlier report\n");
  for (const char* name : {"cv.cv.csv", "cv.matrix.csv", "cv.fold1.log", "cv.fold1.out"}) {
    EXPECT_FALSE(FileExists(dir.File(name))) << name;
  }
}

// The table is built outside the fixture and can't know a test's directory, so folds and box hold
// "{dir}" where the path belongs, and the test passes both through InDir.
struct RefusalCase {
  const char* name;
  std::string folds;
  std::string box;
};

class CrossValidateRefusal : public EvaluationCommandsTest, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(CrossValidateRefusal, FailsWithItsMessageAndWritesNothing) {
  const RefusalCase& c = GetParam();
  Copy("two_clusters.net");
  ui.texts = {{InDir(c.folds)}};
  const std::vector<std::string> calls = Run(kCrossValidateCommand, {dir.File("two_clusters.net"), dir.File("cv")});
  EXPECT_TRUE(app.lastCommandFailed());
  EXPECT_TRUE(Contains(calls, InDir(c.box)));
  EXPECT_FALSE(FileExists(dir.File("cv.cv.out")));
}

// An answer is either a number of folds or the path of a fold file. Eleven digits are refused as 0
// folds instead of wrapping round to some valid number. Nine lies within 2 to 100 and fails only
// against the 8 examples in the file, so that message names the file.
const RefusalCase kRefusals[] = {
    {"one_fold", "1", "Box Failure: Can not cross-validate with 1 folds: the number of folds lies within 2 to 100."},
    {"too_many_digits", "12345678901",
     "Box Failure: Can not cross-validate with 0 folds: the number of folds lies within 2 to 100."},
    {"more_folds_than_examples", "9",
     "Box Failure: Can not cross-validate \"{dir}/two_clusters.net\" with 9 folds: it holds only 8 examples."},
    {"missing_fold_file", "{dir}/none.folds", "Box Failure: Can not open the fold file \"{dir}/none.folds\"."},
};

// GoogleTest needs these names to be unique and made of letters, digits and underscores, which a
// new row in the table must respect.
INSTANTIATE_TEST_SUITE_P(Cases, CrossValidateRefusal, ::testing::ValuesIn(kRefusals),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(EvaluationCommandsTest, RandomTestingWritesTheLearningCurve) {
  Copy("two_clusters.net");
  wb().settings.MAX_RUNS = 2;
  ui.texts = {{"50", "100", "50"}};
  Run(kRandomTestingCommand, {dir.File("two_clusters.net"), dir.File("random")});
  ASSERT_FALSE(app.lastCommandFailed());
  const std::string curve = ReadFile(dir.File("random.curve.csv"));
  // Two runs give the columns run1 and run2. The row for size 50 is checked only as far as its
  // size, while the row for 100 must show zero in both runs.
  EXPECT_EQ(curve.rfind("size,run1,run2,mean,sd,min,max,mean_kept\n50,", 0), 0u) << curve;
  EXPECT_NE(curve.find("\n100,0.000000,0.000000,"), std::string::npos) << curve;
}

}  // namespace
}  // namespace velk
