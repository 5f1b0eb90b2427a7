// --json: every command that reports gives JSON lines that parse back, with
// caption, text and ok, and the results carry their figures as fields.
#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <sstream>

#include "shell/application.h"
#include "shell/cli/command_tokenizer.h"
#include "shell/cli/console_interface.h"
#include "shell/cli/result_fields.h"
#include "shell/cli/session_runner.h"
#include "tests/support/test_support.h"

namespace velk::cli {
namespace {

using nlohmann::json;

// Runs scripts of shell commands through RunScript against an Application whose console writes
// JSON lines, then checks the parsed lines against the figures the application itself holds. Run
// captures and parses what one script printed, Box picks the line with a given caption, and the
// tests compare its fields with app.workbench(), app.resultHistory() or app.lastFigures(). One app
// serves all the Run calls of a test, so the mode, the data set and the files left by one script
// are what the next one starts from. A new test starts again with its own app and directory.
class JsonOutputTest : public ::testing::Test {
 protected:
  JsonOutputTest() : ui(out, err, false), app(ui) {
    // The callback captures `this` and reads `app` when a line is written, so it is installed in
    // the body, where `app` already exists.
    ui.UseJson([this](int, const Message&, JsonLine& line) { AddResultFields(app, line); });
    // Set before Start, so that the application starts with a setup path inside the temporary
    // directory.
    app.SetStartupSetupPath(dir.File("config/velk.stp"));
    app.Start();
    // Commands get copies in the temporary directory, so what they write beside a data set never
    // lands among the fixtures.
    for (const char* name : {"two_clusters.net", "two_clusters.tes", "two_clusters.cls"}) {
      velk::testing::WriteFile(dir.File(name), velk::testing::ReadFile(velk::testing::FixturePath(std::string("shell/data/") + name)));
    }
    // One data set, listed by its bare name: ExperimentsCarryEveryRun expects one entry in
    // dataSets from it.
    velk::testing::WriteFile(dir.File("list.bat"), "1\ntwo_clusters\n");
    // The ? in the second row is the gap that the "Missing Values" case needs.
    velk::testing::WriteFile(dir.File("gaps.csv"), "a,b,class\n1,2,x\n?,3,y\n4,5,x\n7,8,y\n");
  }

  // Runs `commands` and returns the lines they printed, each parsed.
  std::vector<json> Run(const std::string& commands, int expectedStatus = 0) {
    // Only `out` is emptied, so the lines returned belong to this script alone, while `err`
    // gathers over all runs and can be checked once at the end.
    out.str("");
    std::istringstream script(commands);
    EXPECT_EQ(RunScript(app, ui, script, true), expectedStatus) << out.str();
    std::vector<json> lines;
    std::istringstream printed(out.str());
    for (std::string line; std::getline(printed, line);) {
      SCOPED_TRACE(line);
      json parsed;
      // A line that does not parse leaves `parsed` null, and the at() below then throws, which
      // ends the test at that line.
      EXPECT_NO_THROW(parsed = json::parse(line));
      EXPECT_TRUE(parsed.at("caption").is_string());
      EXPECT_TRUE(parsed.at("text").is_string());
      EXPECT_TRUE(parsed.at("ok").is_boolean());
      lines.push_back(parsed);
    }
    return lines;
  }

  // The one line of `lines` whose caption starts with `caption`.
  static json Box(const std::vector<json>& lines, const std::string& caption) {
    std::vector<json> found;
    for (const json& line : lines) {
      // rfind with position 0 matches at the start only, so "Training Results" also finds
      // "Training Results (VELK-2)" but not a caption that has the words further on.
      if (line.at("caption").get<std::string>().rfind(caption, 0) == 0) found.push_back(line);
    }
    EXPECT_EQ(found.size(), 1u) << caption;
    // With no match the empty object lets the caller go on to its first at(), which throws; with
    // several matches the count above fails and the first is used.
    return found.empty() ? json::object() : found.front();
  }

  // Paths are pasted into command lines, hence the quoting.
  std::string In(const std::string& name) { return QuoteWord(dir.File(name)); }

  // The order of these members counts: `ui` is built on the streams and `app` on `ui`, and
  // destruction runs the other way, so the directory and the streams outlive both.
  velk::testing::TempDir dir;
  std::ostringstream out, err;
  ConsoleInterface ui;
  Application app;
};

TEST_F(JsonOutputTest, EveryCommandThatReportsGivesParsableLines) {
  struct Case {
    std::string commands;
    std::string caption;  ///< of a line the command must print
    // Stands for two things: the script's exit status (0 when true, 1 when false) and the "ok"
    // field of the line looked for.
    bool ok;
  };
  // The order of the cases matters, as they share one session. The import reads the rules.rul that
  // the extract before it wrote, each load reads what a save wrote, and the history cases need the
  // earlier train and test. "missing drop" stays in force for gaps.csv, whereas "class c" has to
  // be undone by "class class" first.
  const Case cases[] = {
      {"create " + In("two_clusters"), "Success", true},
      {"mode velk2", "", true},  // a choice prints nothing
      {"showfiles", "", true},
      {"train", "Training Results (VELK-2)", true},
      {"test " + In("two_clusters.tes") + " " + In("r"), "Accuracy Results (VELK-2)", true},
      {"classify " + In("two_clusters.cls") + " " + In("c"), "Success", true},
      {"randomtest " + In("two_clusters") + " " + In("rt") + " 50 90 40", "Success", true},
      {"create " + In("two_clusters") + "; train; extract " + In("rules"), "Success", true},
      {"import " + In("rules.rul"), "Success", true},
      {"batch " + In("list") + " " + In("b"), "Success", true},
      {"cv " + In("two_clusters") + " " + In("cv") + " 2", "Cross-Validation Results", true},
      {"save " + In("kept"), "Success", true},
      {"export " + In("back.csv"), "Success", true},
      {"threads 2; class c; outputs onehot; missing drop; scale none", "", true},  // print nothing
      // Notices say what was done: not failures.
      {"class class; outputs index; create " + In("gaps.csv"), "Missing Values", true},
      {"create " + In("two_clusters") + "; scale minmax", "Input Scaling", true},
      {"load " + In("kept"), "Success", true},
      {"setup save " + In("s"), "Success", true},
      {"setup load " + In("s"), "Success", true},
      {"resources", "VELK Resources", true},
      {"memory", "System Memory Resources", true},
      {"about", "About VELK", true},
      {"history train 1", "Training Results", true},
      {"history test 1", "Accuracy Results", true},
      {"show", "Settings", true},
      {"help", "Help", true},
      {"help create", "Help", true},
      {"showfiles; train", "Result File", true},
      {"mode velk1; extract " + In("x"), "Failure", false},
      {"craete", "velk", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.commands);
    const std::vector<json> lines = Run(c.commands, c.ok ? 0 : 1);
    // With no caption to look for, the case still checks the exit status and that whatever was
    // printed parses.
    if (c.caption.empty()) continue;
    // Box would not do here, since it wants exactly one match and a script of several commands may
    // print the same caption more than once.
    const bool found = std::any_of(lines.begin(), lines.end(), [&c](const json& line) {
      return line.at("caption").get<std::string>().rfind(c.caption, 0) == 0 && line.at("ok") == c.ok;
    });
    EXPECT_TRUE(found) << out.str();
  }
  EXPECT_EQ(err.str(), "");  // everything went to standard output
}

TEST_F(JsonOutputTest, TrainingAndTestCarryTheirFigures) {
  const std::vector<json> lines =
      Run("create " + In("two_clusters") + "; mode velk2; train; test " + In("two_clusters.tes") + " " + In("r"));
  const Workbench& wb = app.workbench();
  // Worked out from the table, independently of the printed line: the instances that are no longer
  // active.
  const std::uint32_t removed = wb.table.NumInstances - CountActive(wb.table);
  const ResultHistory& history = app.resultHistory();
  // The script tests once, so exactly one record must exist before accuracy[0] is read.
  ASSERT_EQ(history.AccuracyRecordCount, 1u);
  const AccuracyRecord& tested = history.accuracy[0];
  const json training = Box(lines, "Training Results");
  EXPECT_EQ(training.at("mode"), "VELK-2");
  EXPECT_EQ(training.at("instances"), wb.table.NumInstances);
  EXPECT_EQ(training.at("inputs"), wb.table.NumInputs);
  EXPECT_EQ(training.at("outputs"), wb.table.NumOutputs);
  EXPECT_EQ(training.at("removed"), removed);
  // Training only splits the instances into kept and removed, so the two must add up to the whole
  // table.
  EXPECT_EQ(training.at("kept").get<std::uint32_t>() + training.at("removed").get<std::uint32_t>(),
            wb.table.NumInstances);
  // The readable text and the field must give the same number.
  EXPECT_NE(training.at("text").get<std::string>().find("Removed Instances = " + std::to_string(removed)),
            std::string::npos);
  const json accuracy = Box(lines, "Accuracy Results");
  EXPECT_EQ(accuracy.at("tested"), tested.patternsTested);
  EXPECT_EQ(accuracy.at("errors"), tested.misclassified);
  // Exact equality on purpose: the printed digits must read back to the very same double, so a
  // value rounded for display would fail.
  EXPECT_EQ(accuracy.at("accuracy").get<double>(), tested.accuracy);
  // Without this, a test run over no instances would pass the comparisons above as 0 equal to 0.
  EXPECT_GT(accuracy.at("tested").get<std::uint32_t>(), 0u);

  // A history item carries the figures of its record, not those of the last command.
  const json again = Box(Run("mode velk1; train; history train 1"), "Training Results (VELK-2)");
  // The velk1 training prints a "Training Results" line of its own, so the caption asked for above
  // includes the mode; otherwise Box would find two lines.
  EXPECT_EQ(again.at("removed"), training.at("removed"));
  EXPECT_EQ(again.at("mode"), "VELK-2");
  EXPECT_EQ(Box(Run("history test 1"), "Accuracy Results").at("accuracy"), accuracy.at("accuracy"));
}

TEST_F(JsonOutputTest, ExperimentsCarryEveryRun) {
  std::vector<json> lines = Run("runs 2; randomtest " + In("two_clusters") + " " + In("rt") + " 50 90 40");
  // std::get throws when the last command left another kind of result, so the figures are fetched
  // right after the command that made them and used before the next Run.
  const RandomTestFigures& figures = std::get<RandomTestResult>(app.lastFigures()).figures;
  // Sizes go from 50 to 90 in steps of 40, which gives two: 50 and 90.
  ASSERT_EQ(figures.sizes.size(), 2u);
  const json sizes = Box(lines, "Success").at("sizes");
  ASSERT_EQ(sizes.size(), figures.sizes.size());
  for (std::size_t i = 0; i < sizes.size(); ++i) {
    EXPECT_EQ(sizes[i].at("partitionSize"), figures.sizes[i].partitionSize);
    EXPECT_EQ(sizes[i].at("averageAccuracy").get<double>(), figures.sizes[i].averageAccuracy);
    // "runs 2" sets the number of runs for each size; the inner loop relies on it.
    ASSERT_EQ(sizes[i].at("runs").size(), 2u);
    for (std::size_t r = 0; r < 2; ++r) {
      const RunFigures& run = figures.sizes[i].runs[r];
      EXPECT_EQ(sizes[i].at("runs")[r].at("accuracy").get<double>(), run.accuracy);
      EXPECT_EQ(sizes[i].at("runs")[r].at("kept"), run.kept);
      EXPECT_EQ(sizes[i].at("runs")[r].at("tested"), run.tested);
      EXPECT_EQ(sizes[i].at("runs")[r].at("errors"), run.errors);
    }
  }
  lines = Run("cv " + In("two_clusters") + " " + In("cv") + " 2");
  const CrossValidationFigures& cv = std::get<CrossValidationResult>(app.lastFigures()).figures;
  const json validated = Box(lines, "Cross-Validation Results");
  EXPECT_EQ(validated.at("folding"), cv.folding);
  ASSERT_EQ(validated.at("folds").size(), 2u);
  // Summed over the folds, to check that the total on the line is the sum of its parts.
  std::uint32_t tested = 0;
  for (std::size_t f = 0; f < 2; ++f) {
    EXPECT_EQ(validated.at("folds")[f].at("fold"), cv.folds[f].fold);
    EXPECT_EQ(validated.at("folds")[f].at("tested"), cv.folds[f].tested);
    EXPECT_EQ(validated.at("folds")[f].at("errors"), cv.folds[f].errors);
    EXPECT_EQ(validated.at("folds")[f].at("accuracy").get<double>(), cv.folds[f].accuracy);
    EXPECT_EQ(validated.at("folds")[f].at("kept"), cv.folds[f].kept);
    tested += cv.folds[f].tested;
  }
  EXPECT_EQ(validated.at("tested"), tested);

  lines = Run("batch " + In("list") + " " + In("b"));
  const json sets = Box(lines, "Success").at("dataSets");
  // list.bat names a single data set, so index 0 is the only entry.
  ASSERT_EQ(sets.size(), 1u);
  const BatchFigures& batch = std::get<BatchResult>(app.lastFigures()).figures;
  EXPECT_EQ(sets[0].at("name"), batch.dataSets.at(0).name);
  EXPECT_EQ(sets[0].at("instances"), batch.dataSets.at(0).instances);
  EXPECT_EQ(sets[0].at("kept"), batch.dataSets.at(0).kept);
}

// Merged jobs leave the figures the run in one process leaves, for the
// window's tables and --json alike.
TEST_F(JsonOutputTest, MergedJobsCarryTheFiguresOfTheRunInOneProcess) {
  // The run in one process, in a session of its own: its random draws start
  // where those of the session planning the jobs start.
  std::ostringstream aloneOut, aloneErr;
  ConsoleInterface aloneUi(aloneOut, aloneErr, false);
  Application aloneApp(aloneUi);
  // A setup path of its own keeps this session apart from the fixture's, which uses
  // config/velk.stp.
  aloneApp.SetStartupSetupPath(dir.File("alone/velk.stp"));
  aloneApp.Start();
  std::istringstream aloneScript("runs 2; randomtest " + In("two_clusters") + " " + In("rt") + " 50 90 40");
  ASSERT_EQ(RunScript(aloneApp, aloneUi, aloneScript, true), 0) << aloneOut.str();
  // A copy, to be compared after the jobs have been planned, run and merged.
  const RandomTestFigures alone = std::get<RandomTestResult>(aloneApp.lastFigures()).figures;
  Run("cv " + In("two_clusters") + " " + In("cv") + " 2");
  // This has to be a copy too: the commands below run in the same `app` and replace its last
  // figures.
  const CrossValidationFigures cvAlone = std::get<CrossValidationResult>(app.lastFigures()).figures;

  // The first list is named with its extension and the second without, yet both are read back
  // below as .jobs files.
  Run("runs 2; jobs randomtest " + In("two_clusters") + " " + In("rtj") + " " + In("rtj.jobs") + " 50 90 40; jobs cv " +
      In("two_clusters") + " " + In("cvj") + " 2 " + In("cvj"));
  for (const std::string list : {"rtj.jobs", "cvj.jobs"}) {
    const std::string jobs = testing::ReadFile(dir.File(list));
    // The list holds one line per job, so the number of line ends is the number of jobs.
    const auto count = static_cast<int>(std::count(jobs.begin(), jobs.end(), '\n'));
    // An empty list would skip the loop below and leave the merge with nothing to show.
    ASSERT_GT(count, 0) << list;
    // Jobs are numbered from 1. They run one after the other in this session, and each must end
    // with status 0.
    for (int job = 1; job <= count; ++job) Run("job run " + std::to_string(job) + " " + In(list));
  }
  Run("jobs merge " + In("rtj.jobs"));
  const RandomTestFigures& merged = std::get<RandomTestResult>(app.lastFigures()).figures;
  // Asserted before the loops, which index both results by the sizes of `alone`.
  ASSERT_EQ(merged.sizes.size(), alone.sizes.size());
  for (std::size_t i = 0; i < alone.sizes.size(); ++i) {
    EXPECT_EQ(merged.sizes[i].partitionSize, alone.sizes[i].partitionSize);
    // Compared exactly: merging must not change an average even in its last digit.
    EXPECT_EQ(merged.sizes[i].averageAccuracy, alone.sizes[i].averageAccuracy);
    ASSERT_EQ(merged.sizes[i].runs.size(), alone.sizes[i].runs.size());
    for (std::size_t r = 0; r < alone.sizes[i].runs.size(); ++r) {
      EXPECT_EQ(merged.sizes[i].runs[r].accuracy, alone.sizes[i].runs[r].accuracy);
      EXPECT_EQ(merged.sizes[i].runs[r].kept, alone.sizes[i].runs[r].kept);
    }
  }
  // Replaces the figures of the merge before, so the random test is compared first.
  Run("jobs merge " + In("cvj.jobs"));
  const CrossValidationFigures& cvMerged = std::get<CrossValidationResult>(app.lastFigures()).figures;
  ASSERT_EQ(cvMerged.folds.size(), cvAlone.folds.size());
  for (std::size_t f = 0; f < cvAlone.folds.size(); ++f) {
    EXPECT_EQ(cvMerged.folds[f].tested, cvAlone.folds[f].tested);
    EXPECT_EQ(cvMerged.folds[f].errors, cvAlone.folds[f].errors);
    EXPECT_EQ(cvMerged.folds[f].kept, cvAlone.folds[f].kept);
  }
}

TEST_F(JsonOutputTest, ShowCarriesTheSettingsAndTheDataSet) {
  const json shown = Box(Run("mode velk2; measure euclidean; learning 0.5 0.1 0.01; create " + In("two_clusters") + "; show"),
                         "Settings");
  const Workbench& wb = app.workbench();
  EXPECT_EQ(shown.at("mode"), "velk2");
  // The command accepts "euclidean", but the setting is reported in the spelling "euclidian".
  EXPECT_EQ(shown.at("measure"), "euclidian");
  EXPECT_EQ(shown.at("alpha").get<double>(), wb.settings.ALPHA);
  EXPECT_EQ(shown.at("delta").get<double>(), wb.settings.DELTA);
  EXPECT_EQ(shown.at("epsilon").get<double>(), wb.settings.EPSILON);
  // The name alone, although the data set was created from a full path.
  EXPECT_EQ(shown.at("dataSet"), "two_clusters");
  EXPECT_EQ(shown.at("instances"), wb.table.NumInstances);
  // No command here sets it; the value is the default, on.
  EXPECT_EQ(shown.at("showFiles"), true);
}

// classes, matrix (rows actual, columns predicted, the last unclassified)
// and perClass on a line: consistent with each other and with the counts.
void ExpectMatrixFields(const json& line, std::uint32_t tested, std::uint32_t errors) {
  const json& classes = line.at("classes");
  const json& matrix = line.at("matrix");
  const json& perClass = line.at("perClass");
  ASSERT_GE(classes.size(), 2u);
  // One row for each actual class, and one perClass entry in the same order.
  ASSERT_EQ(matrix.size(), classes.size());
  ASSERT_EQ(perClass.size(), classes.size());
  // For two classes with rows 8 2 0 and 1 8 1, total is 20 and diagonal 16, so tested must be 20
  // and errors 4. The recall of the first class is 8 / 10 = 0.8.
  std::uint32_t total = 0, diagonal = 0;
  for (std::size_t r = 0; r < matrix.size(); ++r) {
    ASSERT_EQ(matrix[r].size(), classes.size() + 1);  // the unclassified column
    std::uint32_t row = 0;
    for (std::size_t c = 0; c < matrix[r].size(); ++c) row += matrix[r][c].get<std::uint32_t>();
    total += row;
    diagonal += matrix[r][r].get<std::uint32_t>();
    EXPECT_EQ(perClass[r].at("class"), classes[r]);
    EXPECT_EQ(perClass[r].at("support"), row);
    // A class with no tested instance has recall 0 rather than the result of 0 / 0.
    const double recall = row == 0 ? 0.0 : static_cast<double>(matrix[r][r].get<std::uint32_t>()) / row;
    EXPECT_DOUBLE_EQ(perClass[r].at("recall").get<double>(), recall);
    // These two are only held to their range and not worked out again from the matrix.
    for (const char* key : {"precision", "f1"}) {
      EXPECT_GE(perClass[r].at(key).get<double>(), 0.0);
      EXPECT_LE(perClass[r].at(key).get<double>(), 1.0);
    }
  }
  // Each tested instance falls into exactly one cell, the unclassified column included.
  EXPECT_EQ(total, tested);
  // What lies off the diagonal is an error, so an unclassified instance counts as one.
  EXPECT_EQ(diagonal, tested - errors);
}

TEST_F(JsonOutputTest, TestsAndCrossValidationsCarryTheirMatrixAndPerClassFigures) {
  const std::vector<json> lines =
      Run("create " + In("two_clusters") + "; mode velk2; train; test " + In("two_clusters.tes") + " " + In("r"));
  const json accuracy = Box(lines, "Accuracy Results");
  // The json values convert to the unsigned counts of the parameters.
  ExpectMatrixFields(accuracy, accuracy.at("tested"), accuracy.at("errors"));

  const json validated = Box(Run("cv " + In("two_clusters") + " " + In("cv") + " 3"), "Cross-Validation Results");
  // The matrix covers all three folds together, so it is checked against the totals of the line
  // and not against one fold.
  ExpectMatrixFields(validated, validated.at("tested"), validated.at("errors"));

  // A CSV data set names its classes.
  velk::testing::WriteFile(dir.File("iris.csv"), velk::testing::ReadFile(velk::testing::SamplePath("iris.csv")));
  const json named = Box(Run("cv " + In("iris.csv") + " " + In("cvn") + " 3"), "Cross-Validation Results");
  // The braces build a JSON array of three strings, so the order of the classes is compared as
  // well.
  EXPECT_EQ(named.at("classes"), (json{"Iris-setosa", "Iris-versicolor", "Iris-virginica"}));
  // Cross-validation tests every row once over its folds, so the 150 rows of the sample must all
  // be counted.
  ExpectMatrixFields(named, 150, named.at("errors"));
}

TEST_F(JsonOutputTest, IgnoreLeavesColumnsOutOfTheNextDataSet) {
  velk::testing::WriteFile(dir.File("with_id.csv"),
                           velk::testing::ReadFile(velk::testing::FixturePath("store/data/with_id.csv")));
  const std::vector<json> lines = Run("ignore 'id, weight'; create " + In("with_id.csv") + "; show");
  // The quotes make the list one argument, and the space after the comma is dropped when it is
  // echoed.
  EXPECT_EQ(lines.front().at("text"), "ignore id,weight\n");
  EXPECT_EQ(Box(lines, "Settings").at("inputs"), 3);  // colour=red, colour=blue, size
  // "show" ran last, so its line is at the back; the leading line end makes sure that the setting
  // has a line of its own.
  EXPECT_NE(lines.back().at("text").get<std::string>().find("\nignore id,weight\n"), std::string::npos);
  // "ignore none" empties the list, and id and weight come back as one input each: 3 + 2 = 5.
  EXPECT_EQ(Box(Run("ignore none; create " + In("with_id.csv") + "; show"), "Settings").at("inputs"), 5);
  // The file has no column "species", so create fails with status 1 and the message names the
  // columns there are.
  const std::vector<json> wrong = Run("class species; create " + In("with_id.csv"), 1);
  EXPECT_NE(wrong.back().at("text").get<std::string>().find("its columns are \"id\", \"colour\""), std::string::npos);
}

TEST_F(JsonOutputTest, FailuresOfTheFrontEndSayWhere) {
  const std::vector<json> lines = Run("train\nmode velk3", 1);
  // Two lines show that the script went on after the failed train.
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].at("text"), "At least one instance needs to be loaded!");
  EXPECT_EQ(lines[0].at("ok"), false);
  EXPECT_EQ(lines[1].at("caption"), "velk");
  // The line number counts lines of the script, which is why the two commands are parted by a line
  // end and not by a semicolon.
  EXPECT_EQ(lines[1].at("text"), "line 2: unknown choice 'velk3' for mode; did you mean 'velk1'?");
}

}  // namespace
}  // namespace velk::cli
