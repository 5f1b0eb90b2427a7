// Batch training: the list's count and names, the models and logs it leaves,
// the "WARNING" stop at a missing data set, and the refusals of lists that
// cannot be followed to their end.
#include "experiments/batch_training.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <vector>

#include "learn/training.h"
#include "store/instance_file.h"
#include "store/model_file.h"
#include "store/named_instances.h"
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

// Writes small batch lists beside copied fixtures, runs BatchTrain on them and checks the returned
// status, the files left on disk, the figures and the progress calls. Batch is the common setting:
// building it lays out the folders and three data sets, Run writes the list and trains, and
// Trained looks for the results. Expected contents come mostly from doing the same work by hand in
// a separate folder, not from stored files. The table-driven cases cover how a list is parsed and
// where a batch stops.
void CopyFixture(const std::string& fixture, const std::string& to) {
  std::filesystem::copy_file(FixturePath("experiments/data/" + fixture + ".net"), to + ".net");
}

// The list lives in lists/, the result in out/: names are found beside the list.
struct Batch {
  // Declared first because the paths below are built from it, and members are initialized in the
  // order of their declaration.
  TempDir dir;
  Workbench wb;
  // Ends in a slash, so a data set's name can be appended directly.
  std::string lists = dir.File("lists") + "/";
  // A base name without ".bat"; Run writes the file with the extension, and tests check that this
  // string is unchanged afterwards.
  std::string listName = lists + "runs";
  std::string result = dir.File("out/result");

  // The folders must exist before the fixtures are copied, as copy_file does not create them.
  // Tests refer to the fixtures by the short names set1, set2 and set3.
  Batch() {
    std::filesystem::create_directory(dir.File("lists"));
    std::filesystem::create_directory(dir.File("out"));
    CopyFixture("two_clusters", lists + "set1");
    CopyFixture("three_classes", lists + "set2");
    CopyFixture("one_class", lists + "set3");
  }
  // The list is always written to runs.bat, while the batch reads whatever listName says; a test
  // that changes listName therefore calls BatchTrain itself.
  Status Run(const std::string& listText) {
    WriteFile(lists + "runs.bat", listText);
    return BatchTrain(wb, listName, result);
  }
  // Both files are required, so a data set that was trained but whose model was not saved does not
  // count.
  bool Trained(const std::string& name) const {
    return FileExists(lists + name + ".log") && FileExists(lists + name + ".sav");
  }
};

// What loading, training and saving one data set by hand leaves.
std::string SavedByHand(const std::string& fixture) {
  // Uses a new session with default settings, so the result matches a batch only if that batch
  // also ran with the defaults. The checks are EXPECT because ASSERT returns without a value and
  // can't be used in a function that returns a string.
  TempDir dir;
  Workbench wb;
  const std::string base = dir.File("by_hand");
  CopyFixture(fixture, base);
  EXPECT_TRUE(CreateInstances(wb, base).ok());
  EXPECT_TRUE(TrainInstances(wb, base).ok());
  EXPECT_TRUE(SaveAbstractedInstances(wb, base).ok());
  return ReadFile(base + ".log") + ReadFile(base + ".sav");
}

// Two CSV files whose class is their first column, read unscaled: the batch
// reads each as Create does with the session's choices, and refuses a file
// without the chosen class column with Create's message.
TEST(BatchTrain, ReadsCsvEntriesWithTheSessionsChoices) {
  const std::pair<const char*, const char*> sets[] = {
      {"a.csv", "kind,x,y\nred,1,50\nblue,2,70\nred,1.5,55\nblue,3,80\nred,0.5,40\n"},
      {"b.csv", "kind,x,y\nup,0.1,9\ndown,0.9,1\nup,0.2,8\ndown,0.7,3\nup,0.3,9.5\ndown,0.8,2\n"},
  };
  DataOptions options;
  options.className = "kind";
  options.scale = ScalingKind::None;
  TempDir dir;
  for (const auto& [name, text] : sets) WriteFile(dir.File(name), text);
  // The entries keep their ".csv", and so do the names of the results: a.csv leaves a.csv.log,
  // a.csv.sav and a.csv.schema.
  WriteFile(dir.File("runs.bat"), "2\na.csv\nb.csv\n");
  Workbench wb;
  wb.settings.LEARN_MODE = LearnMode::Velk2;
  wb.named.options = options;
  ASSERT_TRUE(BatchTrain(wb, dir.File("runs"), dir.File("result")).ok());
  for (const auto& [name, text] : sets) {
    SCOPED_TRACE(name);
    // The hand-made files get the same file name in another folder, so they can't overwrite what
    // the batch left.
    TempDir hand;
    const std::string base = hand.File(name);
    WriteFile(base, text);
    Workbench byHand;
    byHand.settings.LEARN_MODE = LearnMode::Velk2;
    // The settings and data options must equal the batch session's, or the files would differ for
    // reasons unrelated to the batch.
    byHand.named.options = options;
    ASSERT_TRUE(CreateDataSet(byHand, base).ok());
    // Three columns less the class column "kind" leave two inputs.
    EXPECT_EQ(byHand.table.NumInputs, 2u) << "the first column is the class";
    ASSERT_TRUE(TrainInstances(byHand, base).ok());
    ASSERT_TRUE(SaveAbstractedInstances(byHand, base).ok());
    ASSERT_TRUE(SaveSchemaBeside(byHand, base).ok());
    const std::string entry = dir.File(name);
    EXPECT_TRUE(SameText(ReadFile(entry + ".log"), ReadFile(base + ".log")));
    EXPECT_TRUE(SameText(ReadFile(entry + ".sav"), ReadFile(base + ".sav")));
    EXPECT_EQ(ReadFile(entry + ".schema"), ReadFile(base + ".schema"));
    // Equal schemas alone would not show that the choice was honoured, since both could have
    // ignored it; this checks that the unscaled reading is recorded.
    EXPECT_NE(ReadFile(entry + ".schema").find("scaling none\n"), std::string::npos);
  }

  // Has no "kind" column, while both sessions still ask for it, so the batch and the direct
  // reading must each refuse it.
  WriteFile(dir.File("plain.csv"), "x,y\n1,0\n2,1\n");
  WriteFile(dir.File("plain.bat"), "1\nplain.csv\n");
  const Status batch = BatchTrain(wb, dir.File("plain"), dir.File("result"));
  Workbench create;
  create.named.options = options;
  const Status byHand = CreateDataSet(create, dir.File("plain.csv"));
  // Both must have failed before their messages are read and compared.
  ASSERT_FALSE(byHand.ok());
  ASSERT_FALSE(batch.ok());
  EXPECT_EQ(batch.message().text, byHand.message().text);
  EXPECT_EQ(batch.message().caption, byHand.message().caption);
}

TEST(BatchTrain, ThreeDataSetsLeaveTheirLogsAndModels) {
  Batch b;
  std::filesystem::create_directory(b.lists + "sub");
  // Moves the third set into a subfolder, so that a list entry with a folder in its name is
  // covered; its log and model must then appear in that subfolder.
  std::filesystem::rename(b.lists + "set3.net", b.lists + "sub/set3.net");
  // Blank lines after the count; the last name has no line end.
  ASSERT_TRUE(b.Run("3\n\n  \nset1\nset2\nsub/set3").ok());
  const std::pair<const char*, const char*> sets[] = {
      {"set1", "two_clusters"}, {"set2", "three_classes"}, {"sub/set3", "one_class"}};
  for (const auto& [name, fixture] : sets) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(b.Trained(name));
    // Log and model are joined in the same order as SavedByHand joins them, so one comparison
    // covers both files.
    EXPECT_EQ(ReadFile(b.lists + name + ".log") + ReadFile(b.lists + name + ".sav"), SavedByHand(fixture));
  }
  EXPECT_EQ(ReadFile(b.result + ".out"), "Batch Results for file runs:\n\n");
  EXPECT_EQ(b.listName, b.lists + "runs") << "the caller's name stays as given";
  EXPECT_EQ(b.wb.table.NumInstances, 5u);  // the last data set trained
}

// The figures returned name each data set saved, with the rows it loaded and
// the instances its model file holds; a batch that stops keeps those saved.
TEST(BatchTrain, ReturnedFiguresAgreeWithTheSavedModels) {
  Batch b;
  BatchFigures figures;
  // The list is written here because Run calls the form of BatchTrain that returns no figures.
  WriteFile(b.lists + "runs.bat", "3\nset1\nset2\nset3\n");
  ASSERT_TRUE(BatchTrain(b.wb, b.listName, b.result, figures).ok());
  ASSERT_EQ(figures.dataSets.size(), 3u);
  const char* names[] = {"set1", "set2", "set3"};
  for (std::size_t k = 0; k < 3; ++k) {
    const BatchDataSetFigures& set = figures.dataSets[k];
    SCOPED_TRACE(names[k]);
    EXPECT_EQ(set.name, names[k]);
    // The model file begins with the mode and then the number of instances kept; the mode is read
    // only to reach the second number.
    std::istringstream model(ReadFile(b.lists + set.name + ".sav"));
    unsigned mode = 0, kept = 0;
    model >> mode >> kept;
    EXPECT_EQ(set.kept, kept);
    EXPECT_GE(set.instances, set.kept);
  }
  EXPECT_EQ(figures.dataSets.back().instances, 5u);

  // The same figures object is passed again. Its size must drop from 3 to 1, which shows that a
  // batch replaces earlier figures instead of adding to them, and that set2 stays listed although
  // the batch fails at the next name.
  WriteFile(b.lists + "runs.bat", "2\nset2\nabsent\n");
  EXPECT_FALSE(BatchTrain(b.wb, b.listName, b.result, figures).ok());
  ASSERT_EQ(figures.dataSets.size(), 1u);
  EXPECT_EQ(figures.dataSets[0].name, "set2");
}

TEST(BatchTrain, ShowsTheDataSetsFinishedOnBarOne) {
  Batch b;
  RecordingDisplay display;
  b.wb.SetDisplay(&display);
  b.wb.settings.DisplayInfo = 1;
  ASSERT_TRUE(b.Run("3\nset1\nset2\nset3\n").ok());
  // Calling front() on an empty vector is undefined, so the test must end here if nothing was
  // drawn.
  ASSERT_FALSE(display.calls.empty());
  EXPECT_EQ(display.calls.front(), "ShowProgress 1 green 0/3");
  std::vector<std::string> batchSteps;
  // Trainings draw on the same display, so only bar 1 calls with the batch's total of 3 are kept.
  for (const std::string& call : display.calls) {
    if (call.rfind("ShowProgress 1 green ", 0) == 0 && call.ends_with("/3")) batchSteps.push_back(call);
  }
  // A step shows how many data sets are finished before the next one begins: 0, 1 and 2 of 3. No
  // 3/3 is drawn after the last.
  EXPECT_EQ(batchSteps, (std::vector<std::string>{"ShowProgress 1 green 0/3", "ShowProgress 1 green 1/3",
                                                  "ShowProgress 1 green 2/3"}));
}

// A row gives the list's text, the names that must and must not have been trained, and the
// expected end. The default caption suits lists that can't be followed or loaded; rows for a data
// set that does not exist set "WARNING".
struct ListCase {
  const char* name;
  std::string listText;
  std::vector<std::string> trained;
  std::vector<std::string> notTrained;
  std::string message;  // empty: the batch succeeds; "{list}" is the list's file, "{dir}" its folder
  std::string caption = "Failure";
};

class BatchList : public ::testing::TestWithParam<ListCase> {};

// Beside the three usual sets, each case gets a file whose name ends in a blank, a truncated
// instance file and a folder named like an instance file, so one setting serves all rows.
TEST_P(BatchList, TrainsWhatTheListNamesAndStopsWhereItMust) {
  const ListCase& c = GetParam();
  Batch b;
  // With "set1 .net" present, a trailing blank in the list leads to a different data set than
  // "set1" and shows that the blank is kept.
  CopyFixture("two_clusters", b.lists + "set1 ");
  CopyFixture("truncated", b.lists + "bad");
  // The path exists but is a folder, so a check for mere existence would accept it; the batch must
  // report it as missing.
  std::filesystem::create_directory(b.lists + "sub.net");
  const Status status = b.Run(c.listText);
  if (c.message.empty()) {
    EXPECT_TRUE(status.ok()) << status.message().text;
  } else {
    ASSERT_FALSE(status.ok());
    std::string message = c.message;
    // The marks stand for paths known only once the temporary folder exists. Only the first
    // occurrence of each is replaced, so a message may hold each mark once.
    for (const auto& [mark, text] : {std::pair<std::string, std::string>{"{list}", b.lists + "runs.bat"},
                                     std::pair<std::string, std::string>{"{dir}", b.lists}}) {
      if (const auto at = message.find(mark); at != std::string::npos) message.replace(at, mark.size(), text);
    }
    EXPECT_EQ(status.message().text, message);
    EXPECT_EQ(status.message().caption, c.caption);
  }
  for (const std::string& name : c.trained) EXPECT_TRUE(b.Trained(name)) << "«" << name << "»";
  // The absence of a log is enough here, while a trained set needs both its log and its model.
  for (const std::string& name : c.notTrained) EXPECT_FALSE(FileExists(b.lists + name + ".log")) << name;
  // The header is written however the list goes on, and the name keeps ".bat".
  EXPECT_EQ(ReadFile(b.result + ".out"), "Batch Results for file runs:\n\n");
  EXPECT_EQ(b.listName, b.lists + "runs") << "the caller's name stays as given";
}

const ListCase kListCases[] = {
    {"CountZeroTrainsNothing", "0\nset1\n", {}, {"set1"}, ""},
    {"NameOnTheCountLine", "1 set1", {"set1"}, {}, ""},
    {"CarriageReturnLineEnds", "2\r\nset1\r\nset2\r\n", {"set1", "set2"}, {}, ""},
    {"TrailingBlanksArePartOfTheName", "1\nset1 \n", {"set1 "}, {"set1"}, ""},
    {"TrailingBlankNamesAMissingFile",
     "1\nset2 \n",
     {},
     {"set2"},
     "Instance File set2  does not exist!",
     "WARNING"},
    {"MissingSecondStopsTheBatch",
     "3\nset1\nmissing\nset3\n",
     {"set1"},
     {"set3"},
     "Instance File missing does not exist!",
     "WARNING"},
    {"LeadingBlanksOfLaterLinesCount",
     "2\n   set1\n set2\n",
     {"set1"},
     {"set2"},
     "Instance File  set2 does not exist!",
     "WARNING"},
    {"LongestLineIsAccepted",
     "1\n" + std::string(254, 'x') + "\n",
     {},
     {},
     "Instance File " + std::string(254, 'x') + " does not exist!",
     "WARNING"},
    {"LineTooLong",
     "3\nset1\n" + std::string(255, 'x') + "\nset2\n",
     {"set1"},
     {"set2"},
     "Line 3 of the batch list \"{list}\" is longer than 254 characters."},
    {"NameHoldsANul",
     std::string("2\nset1\nse\0t2\n", 13),
     {"set1"},
     {},
     "Line 3 of the batch list \"{list}\" holds a NUL character."},
    {"DataSetIsAFolder",
     "2\nset1\nsub\nset2\n",
     {"set1"},
     {"set2"},
     "Instance File sub does not exist!",
     "WARNING"},
    {"EndsBeforeItsCount",
     "3\nset1\nset2\n",
     {"set1", "set2"},
     {},
     "The batch list \"{list}\" ends on line 4 after 2 of its 3 data sets."},
    {"NegativeCount",
     "\n-1\nset1\n",
     {},
     {"set1"},
     "Line 2 of the batch list \"{list}\": the number of data sets -1 is negative."},
    {"CountTooLarge",
     "2147483648\nset1\n",
     {},
     {"set1"},
     "Line 1 of the batch list \"{list}\": the number of data sets 2147483648 is too large."},
    {"CountNotANumber",
     "two\nset1\n",
     {},
     {"set1"},
     "Line 1 of the batch list \"{list}\": \"two\" is not a number of data sets."},
    {"EmptyList", " \n", {}, {}, "The batch list \"{list}\" ends before its number of data sets."},
    {"DataSetCannotBeLoaded",
     "3\nset1\nbad\nset2\n",
     {"set1"},
     {"set2"},
     "The instance file \"{dir}bad.net\" ends in example 2 of 3."},
};

// The row's name becomes part of the test's name, so it must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Lists, BatchList, ::testing::ValuesIn(kListCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(BatchTrain, ListThatCannotBeOpenedTrainsNothing) {
  Batch b;
  // Only the base name is changed and no file is written, so opening the list with ".bat" added
  // fails.
  b.listName = b.lists + "absent";
  const Status status = BatchTrain(b.wb, b.listName, b.result);
  ASSERT_FALSE(status.ok());
  EXPECT_EQ(status.message().text, "Can not open the batch list \"" + b.lists + "absent.bat\".");
  EXPECT_EQ(b.listName, b.lists + "absent");
}

TEST(BatchTrain, ResultThatCannotBeCreatedTrainsNothing) {
  Batch b;
  // The folder "missing" is never created, so the report can't be made there. That set1 stays
  // untrained shows the report is created before the first training, and a bad result path costs
  // no training time.
  b.result = b.dir.File("missing/result");
  const Status status = b.Run("1\nset1\n");
  ASSERT_FALSE(status.ok());
  EXPECT_EQ(status.message().text, "Can not write the batch report \"" + b.result + ".out\".");
  EXPECT_FALSE(b.Trained("set1"));
}

}  // namespace
}  // namespace velk
