// Every menu command through DispatchCommand: its dialogs in order, its
// preconditions, progress texts, reports and history records.
#include <gtest/gtest.h>

#include "dispatcher_fixture.h"
#include "rules/rule_extraction.h"
#include "shell/command_numbers.h"
#include "shell/setup_file.h"
#include "store/model_file.h"

namespace velk::testing {
namespace {

// The calls with the start folder of each file dialog left out.
std::vector<std::string> WithoutStart(std::vector<std::string> calls) {
  for (std::string& c : calls) {
    // "Open Rules(*.RUL)|*.rul| in '/tmp/x/'" is cut back to "Open Rules(*.RUL)|*.rul|". The test
    // of the first letter keeps the text of boxes whole even if it holds the same characters.
    // Without the cut, the expected texts would need the name of the temporary folder.
    if (const auto at = c.find(" in '"); at != std::string::npos && (c[0] == 'O' || c[0] == 'S')) c.resize(at);
  }
  return calls;
}

// This is the beginning of kNetOrNamed below, and the same holds for kTes and kCls. InOrder
// compares beginnings, so the short form serves there; CancelTest compares whole calls and needs
// the long one.
const char* const kNet = "Open Instances(*.NET)|*.net|";
// The first word is the kind of dialog and the rest is its filter, so "Save Save Instances" below
// is a save dialog for the filter named "Save Instances".
const char* const kSavOpen = "Open Save Instances(*.SAV)|*.sav|";
const char* const kSavSave = "Save Save Instances(*.SAV)|*.sav|";
const char* const kTes = "Open Test(*.TES)|*.tes|";
const char* const kCls = "Open Classification(*.CLS)|*.cls|";
// Create, Check Accuracy and Classify also offer CSV and ARFF files.
const char* const kNetOrNamed = "Open Instances(*.NET)|*.net|Data with names(*.CSV;*.ARFF)|*.csv;*.arff|";
const char* const kTesOrNamed = "Open Test(*.TES)|*.tes|Data with names(*.CSV;*.ARFF)|*.csv;*.arff|";
const char* const kClsOrNamed = "Open Classification(*.CLS)|*.cls|Data with names(*.CSV;*.ARFF)|*.csv;*.arff|";
const char* const kOut = "Save Output(*.OUT)|*.out|";
const char* const kRulSave = "Save Rules(*.RUL)|*.rul|";
const char* const kRulOpen = "Open Rules(*.RUL)|*.rul|";
const char* const kStpOpen = "Open Setup(*.STP)|*.stp|";
const char* const kStpSave = "Save Setup(*.STP)|*.stp|";
const char* const kBat = "Open Batch Instance Files(*.BAT)|*.bat|";

// ---------------------------------------------------------------------------
// A cancelled dialog ends the command with its failure box and nothing else.

struct CancelCase {
  const char* name;
  int command;
  // Extract and import need 1 here. In VELK-1 they are refused before a dialog opens, and there
  // would be nothing to cancel.
  int learnMode;
  int answered;  // dialogs answered before the one that is cancelled
  // The complete list of calls, not a selection: a busy state or a progress text after the
  // cancelled dialog fails the test.
  std::vector<std::string> calls;
};

// Commands with two file dialogs have a row for each dialog being cancelled. In the second one the
// first dialog has been answered, so both dialogs appear before the box. Batch training shows the
// same failure text as random testing.
const CancelCase kCancels[] = {
    {"create", kCreateCommand, 0, 0, {kNetOrNamed, "Box Failure: Can not Create Instances."}},
    {"load", kLoadCommand, 0, 0, {kSavOpen, "Box Failure: Can not Load Abstracted Instances."}},
    {"save", kSaveCommand, 0, 0, {kSavSave, "Box Failure: Can not Save Abstracted Instances."}},
    {"test_first", kCheckAccuracyCommand, 0, 0, {kTesOrNamed, "Box Failure: Can not test instances."}},
    {"test_second", kCheckAccuracyCommand, 0, 1, {kTesOrNamed, kOut, "Box Failure: Can not test instances."}},
    {"classify_first", kClassifyCommand, 0, 0, {kClsOrNamed, "Box Failure: Can not classify instances."}},
    {"classify_second", kClassifyCommand, 0, 1, {kClsOrNamed, kOut, "Box Failure: Can not classify instances."}},
    {"random_first", kRandomTestingCommand, 0, 0, {kNetOrNamed, "Box Failure: Can not random test instances."}},
    {"random_second", kRandomTestingCommand, 0, 1, {kNetOrNamed, kOut, "Box Failure: Can not random test instances."}},
    {"batch_first", kBatchTrainingCommand, 0, 0, {kBat, "Box Failure: Can not random test instances."}},
    {"batch_second", kBatchTrainingCommand, 0, 1, {kBat, kOut, "Box Failure: Can not random test instances."}},
    {"extract", kExtractRulesCommand, 1, 0, {kRulSave, "Box Failure: Can not extract rules from instances."}},
    {"import", kImportRulesCommand, 1, 0, {kRulOpen, "Box Failure: Can not Import Rules."}},
    {"setup_load", kLoadSetupCommand, 0, 0, {kStpOpen, "Box Abort: Can not load setup file."}},
    {"setup_save", kSaveSetupCommand, 0, 0, {kStpSave, "Box Abort: Can not save setup file."}},
};

// DispatcherTest is already a GoogleTest fixture, so the parameter comes in through
// WithParamInterface. TestWithParam would bring in a second Test base.
class CancelTest : public DispatcherTest, public ::testing::WithParamInterface<CancelCase> {};

TEST_P(CancelTest, ShowsItsFailureAndChangesNothingElse) {
  const CancelCase& c = GetParam();
  CreateTwoClusters(static_cast<LearnMode>(c.learnMode));
  const std::string dataSet = wb().DataSetName;
  std::vector<std::optional<std::string>> files;
  // With one answered dialog the queue is "answered0.x" and then nullopt, which the scripted
  // dialog takes as a cancel. The files need not exist, since the command ends before it reads
  // them.
  for (int i = 0; i < c.answered; ++i) files.push_back(dir.File("answered" + std::to_string(i) + ".x"));
  files.push_back(std::nullopt);
  EXPECT_EQ(WithoutStart(Run(c.command, files)), c.calls);
  EXPECT_TRUE(app.lastCommandFailed());
  EXPECT_EQ(wb().table.NumInstances, 8u);
  // Only a cancel in the first dialog has to leave the data set's name alone; an answered first
  // dialog may already have replaced it, as in random testing.
  if (c.answered == 0) {
    EXPECT_EQ(wb().DataSetName, dataSet);
  }
  // A name filled by an earlier dialog of the same command stays changed.
  if (c.command == kCheckAccuracyCommand && c.answered == 1) {
    // The name is kept without its extension: "answered0.x" was chosen and "answered0" remains.
    EXPECT_EQ(wb().TestSetName, dir.File("answered0"));
  }
}

INSTANTIATE_TEST_SUITE_P(Table, CancelTest, ::testing::ValuesIn(kCancels),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// Preconditions are tested before any dialog opens.

struct PreconditionCase {
  const char* name;
  int command;
  int learnMode;
  // Whether the two_clusters instances are created before the command runs.
  bool loaded;
  const char* box;
};

// On an empty table in VELK-1 the import complains about the learn mode and not about the missing
// instances, so the mode is tested first. The value 7 is neither of the two modes and is refused
// as VELK-1 is.
const PreconditionCase kPreconditions[] = {
    {"extract_in_velk1", kExtractRulesCommand, 0, true, "Box Failure: Can not extract rules in Learn Mode VELK_1."},
    {"import_in_velk1_on_empty_table", kImportRulesCommand, 0, false, "Box Failure: Can not import rules in Learn Mode VELK_1."},
    {"import_in_velk1", kImportRulesCommand, 0, true, "Box Failure: Can not import rules in Learn Mode VELK_1."},
    {"import_on_empty_table", kImportRulesCommand, 1, false, "Box Failure: Can not import rules. Pre-load instances first."},
    {"extract_in_mode_seven", kExtractRulesCommand, 7, false, "Box Failure: Can not extract rules in Learn Mode VELK_1."},
};

class PreconditionTest : public DispatcherTest, public ::testing::WithParamInterface<PreconditionCase> {};

TEST_P(PreconditionTest, RefusesBeforeAnyDialog) {
  const PreconditionCase& c = GetParam();
  if (c.loaded) CreateTwoClusters();
  // The mode is set straight in the settings after the instances are created, which lets the table
  // try a number that the mode dialog does not offer.
  wb().settings.LEARN_MODE = static_cast<LearnMode>(c.learnMode);
  // A file answer lies ready, so a dialog opened too early would show up as a further call before
  // the box and break the comparison.
  EXPECT_EQ(Run(c.command, {dir.File("never.rul")}), std::vector<std::string>{c.box});
  EXPECT_TRUE(app.lastCommandFailed());
}

INSTANTIATE_TEST_SUITE_P(Table, PreconditionTest, ::testing::ValuesIn(kPreconditions),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// The course of a working command: busy, progress texts, operation, clear,
// end of busy, report; with DisplayInfo on the title and captions.

struct CourseCase {
  const char* name;
  int command;
  // Off, the command shows one status text; on, it shows a title and one or two captions in its
  // place.
  bool displayInfo;
  int learnMode;
  std::vector<std::string> files;  // "{dir}" is the temporary folder
  std::vector<std::string> calls;  // in this order, other calls between
};

// Each command has one row with the status text and one with the captions. Most clear the display
// before the busy state ends, but random testing and batch training end it first, show their box
// and clear last. The two spaces in "data set  in" stand where the name of a test set would go,
// which is empty in these runs. Classify has no box here because its message is tested on its own
// further down.
const CourseCase kCourses[] = {
    {"create_status", kCreateCommand, false, 0, {"{dir}/two_clusters.net"},
     {kNet, "BeginBusy", "ShowStatus Creating Instances!", "ClearDisplay", "EndBusy", "Box Success: Created Instances."}},
    {"create_captions", kCreateCommand, true, 0, {"{dir}/two_clusters.net"},
     {"BeginBusy", "ShowTitle two_clusters", "ShowCaption 1 Loading Instances", "ClearDisplay", "EndBusy",
      "Box Success: Created Instances."}},
    {"save_status", kSaveCommand, false, 0, {"{dir}/model.sav"},
     {kSavSave, "BeginBusy", "ShowStatus Saving AbstractedInstances!", "ClearDisplay", "EndBusy",
      "Box Success: Saved Abstracted Instances."}},
    {"save_captions", kSaveCommand, true, 0, {"{dir}/model"},
     {"BeginBusy", "ShowTitle model", "ShowCaption 1 Saving Abstracted Instances", "ClearDisplay", "EndBusy",
      "Box Success: Saved Abstracted Instances."}},
    {"train_status", kTrainCommand, false, 0, {},
     {"BeginBusy", "ShowStatus Training Instances!", "ClearDisplay", "EndBusy", "Box Success: Trained on Instances."}},
    {"train_captions", kTrainCommand, true, 0, {},
     {"BeginBusy", "ShowTitle two_clusters", "ShowCaption 1 Determining Instance Neighborhood", "ClearDisplay",
      "EndBusy", "Box Success: Trained on Instances."}},
    {"test_status", kCheckAccuracyCommand, false, 0, {"{dir}/two_clusters.tes", "{dir}/result"},
     {kTes, kOut, "BeginBusy", "ShowStatus Determining Predictive Accuracy!", "ClearDisplay", "EndBusy",
      "Box Success: Tested Instances."}},
    {"test_captions", kCheckAccuracyCommand, true, 0, {"{dir}/two_clusters.tes", "{dir}/result"},
     {"BeginBusy", "ShowTitle two_clusters", "ShowCaption 1 Instances Tested", "ShowCaption 2 Predictive Error Rate",
      "ClearDisplay", "EndBusy", "Box Success: Tested Instances."}},
    {"classify_status", kClassifyCommand, false, 0, {"{dir}/two_clusters.cls", "{dir}/result.out"},
     {kCls, kOut, "BeginBusy", "ShowStatus Classifying Instances!", "ClearDisplay", "EndBusy"}},
    {"classify_captions", kClassifyCommand, true, 0, {"{dir}/two_clusters.cls", "{dir}/result.out"},
     {"BeginBusy", "ShowTitle two_clusters", "ShowCaption 1 Classifying Instances", "ClearDisplay", "EndBusy"}},
    {"random_status", kRandomTestingCommand, false, 0, {"{dir}/two_clusters.net", "{dir}/random"},
     {kNet, kOut, "RandomTestBox [10] [90] [10]", "BeginBusy", "ShowStatus Random Testing Inst.!", "EndBusy",
      "Box Success: Random tested domain two_clusters on data set  in\n0 Hours, 0 Minutes, 0 Seconds",
      "ClearDisplay"}},
    {"random_captions", kRandomTestingCommand, true, 0, {"{dir}/two_clusters.net", "{dir}/random"},
     {"BeginBusy", "ShowTitle two_clusters", "ShowCaption 1 Random Testing Instances",
      "ShowCaption 2 Number of Iterations", "EndBusy", "Box Success: Random tested domain two_clusters on data set  in\n"
      "0 Hours, 0 Minutes, 0 Seconds", "ClearDisplay"}},
    {"load_status", kLoadCommand, false, 0, {"{dir}/model.sav"},
     {kSavOpen, "BeginBusy", "ShowStatus Loading Abstracted Instances!", "ClearDisplay", "EndBusy",
      "Box Success: Loaded Abstracted Instances."}},
    {"load_captions", kLoadCommand, true, 0, {"{dir}/model.sav"},
     {"BeginBusy", "ShowTitle model", "ShowCaption 1 Loading Abstracted Instances", "ClearDisplay", "EndBusy",
      "Box Success: Loaded Abstracted Instances."}},
    {"extract_status", kExtractRulesCommand, false, 1, {"{dir}/out"},
     {kRulSave, "BeginBusy", "ShowStatus Extracting Rules!", "ClearDisplay", "EndBusy",
      "Box Success: Extracted Rules from Instances."}},
    {"extract_captions", kExtractRulesCommand, true, 1, {"{dir}/out"},
     {"BeginBusy", "ShowTitle two_clusters", "ShowCaption 1 Extracting Rules", "ClearDisplay", "EndBusy",
      "Box Success: Extracted Rules from Instances."}},
    {"import_status", kImportRulesCommand, false, 1, {"{dir}/rules.rul"},
     {kRulOpen, "BeginBusy", "ShowStatus Importing Rules!", "ClearDisplay", "EndBusy", "Box Success: Imported Rules."}},
    {"import_captions", kImportRulesCommand, true, 1, {"{dir}/rules.rul"},
     {"BeginBusy", "ShowTitle rules", "ShowCaption 1 Importing Rules", "ClearDisplay", "EndBusy",
      "Box Success: Imported Rules."}},
    {"batch_status", kBatchTrainingCommand, false, 0, {"{dir}/list.bat", "{dir}/batch"},
     {kBat, kOut, "BeginBusy", "ShowStatus Batch Training!", "EndBusy",
      "Box Success: Random tested domain list.bat on data set  in\n0 Hours, 0 Minutes, 0 Seconds", "ClearDisplay"}},
    {"batch_captions", kBatchTrainingCommand, true, 0, {"{dir}/list.bat", "{dir}/batch"},
     {"BeginBusy", "ShowTitle list", "ShowCaption 1 Training Current File", "ShowCaption 2 Number of Training Files",
      "EndBusy", "Box Success: Random tested domain list.bat on data set  in\n0 Hours, 0 Minutes, 0 Seconds",
      "ClearDisplay"}},
};

class CourseTest : public DispatcherTest, public ::testing::WithParamInterface<CourseCase> {};

TEST_P(CourseTest, RunsInOrder) {
  const CourseCase& c = GetParam();
  Copy("two_clusters.tes");
  Copy("two_clusters.cls");
  // Training comes before the settings are changed below, so its calls run with the start
  // settings. Run hands back the calls of one command, so those of this preparation do not mix
  // with the ones tested.
  CreateAndTrain(static_cast<LearnMode>(c.learnMode));
  // Files the commands read, written straight by the operations so that the
  // names of the session stay as "Create" left them.
  ASSERT_TRUE(SaveAbstractedInstances(wb(), dir.File("model")).ok());
  // The rule file is written only in VELK-2, the mode in which rules can be extracted.
  if (c.learnMode == 1) {
    ASSERT_TRUE(ExtractRules(wb(), dir.File("rules")).ok());
  }
  // The list file starts with the number of entries and then names each data set by its path
  // without .net.
  WriteFile(dir.File("list.bat"), "1\n" + dir.File("two_clusters") + "\n");
  wb().settings.DisplayInfo = c.displayInfo;
  // With ShowFiles off the commands end with their plain success box; with it on, training shows
  // its results and opens the log in the viewer.
  wb().settings.ShowFiles = 0;
  std::vector<std::optional<std::string>> files;
  for (const std::string& f : c.files) files.push_back(InDir(f));
  const std::vector<std::string> calls = Run(c.command, files);
  // InOrder lets other calls lie in between and so can not notice a busy state that starts twice.
  // The two counts below do that.
  EXPECT_TRUE(InOrder(c.calls, WithoutStart(calls)));
  EXPECT_FALSE(app.lastCommandFailed());
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "BeginBusy"), 1);
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "EndBusy"), 1);
}

INSTANTIATE_TEST_SUITE_P(Table, CourseTest, ::testing::ValuesIn(kCourses),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// Reports only after success.

TEST_F(DispatcherTest, TrainOnAnEmptyTableShowsTheErrorOnly) {
  // The busy state is ended and the display cleared on the failing path as well, and the error box
  // comes after both. The list is compared whole, so no further box may follow.
  const std::vector<std::string> calls = Run(kTrainCommand);
  EXPECT_EQ(calls, (std::vector<std::string>{"BeginBusy", "ShowStatus Training Instances!", "ClearDisplay", "EndBusy",
                                             "Box Error: At least one instance needs to be loaded!"}));
  EXPECT_TRUE(app.lastCommandFailed());
  EXPECT_TRUE(ui.history.empty());
}

struct FailingCase {
  const char* name;
  int command;
  // Set for commands that need a trained model, so that the failure comes from the bad path and
  // not from the missing model.
  bool trained;
  std::vector<std::string> files;
};

// Each operation fails on a file that is not there (or not usable); no
// success report, no history record follows.
const FailingCase kFailing[] = {
    {"create_missing", kCreateCommand, false, {"{dir}/missing.net"}},
    {"load_missing", kLoadCommand, false, {"{dir}/missing.sav"}},
    {"load_not_a_model", kLoadCommand, false, {"{dir}/garbage.sav"}},
    {"save_into_missing_folder", kSaveCommand, true, {"{dir}/no/such/folder/model.sav"}},
    {"test_missing", kCheckAccuracyCommand, true, {"{dir}/missing.tes", "{dir}/result"}},
    {"classify_missing", kClassifyCommand, true, {"{dir}/missing.cls", "{dir}/result"}},
    {"random_missing", kRandomTestingCommand, false, {"{dir}/missing.net", "{dir}/random"}},
    {"batch_missing", kBatchTrainingCommand, false, {"{dir}/missing.bat", "{dir}/batch"}},
    {"setup_load_missing", kLoadSetupCommand, false, {"{dir}/missing.stp"}},
    {"setup_save_into_a_file", kSaveSetupCommand, false, {"{dir}/two_clusters.tes/velk.stp"}},
};

class FailingOperationTest : public DispatcherTest, public ::testing::WithParamInterface<FailingCase> {};

TEST_P(FailingOperationTest, ShowsNoSuccess) {
  const FailingCase& c = GetParam();
  // This file has a second use: the last row takes it for a folder, in
  // "two_clusters.tes/velk.stp", and saving a setup there has to fail.
  Copy("two_clusters.tes");
  // Test data under the name of a model file: it exists and can be read, but its content is no
  // saved model.
  Copy("two_clusters.tes", "garbage.sav");
  if (c.trained) CreateAndTrain();
  wb().settings.ShowFiles = 0;
  std::vector<std::optional<std::string>> files;
  for (const std::string& f : c.files) files.push_back(InDir(f));
  const std::vector<std::string> calls = Run(c.command, files);
  EXPECT_TRUE(app.lastCommandFailed());
  EXPECT_FALSE(Contains(calls, "Box Success")) << calls.back();
  EXPECT_FALSE(Contains(calls, "Box Accuracy Results"));
  EXPECT_FALSE(Contains(calls, "OpenInViewer"));
  EXPECT_FALSE(Contains(calls, "History"));
  // The counts are compared with each other, not with 1, because a command may fail before it
  // becomes busy. What must hold is that each start has its end.
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "BeginBusy"), std::count(calls.begin(), calls.end(), "EndBusy"));
}

INSTANTIATE_TEST_SUITE_P(Table, FailingOperationTest, ::testing::ValuesIn(kFailing),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// The chosen file is the file used.

TEST_F(DispatcherTest, DotsInFolderAndFileNamesKeepTheChosenFile) {
  const std::string path = Copy("two_clusters.net", "MY.DATA/two.clusters.net");
  wb().settings.DisplayInfo = 1;
  const std::vector<std::string> calls = Run(kCreateCommand, {path});
  EXPECT_EQ(wb().table.NumInstances, 8u);
  // Only the final .net is taken off; the dots in the folder and in "two.clusters" belong to the
  // name. Cutting at the first dot would leave "MY" here.
  EXPECT_EQ(wb().DataSetName, dir.File("MY.DATA/two.clusters"));
  // The title is the name without its folder, but still with its inner dot.
  EXPECT_TRUE(InOrder({"ShowTitle two.clusters", "Box Success: Created Instances."}, calls));
  // The next dialog starts in the chosen folder.
  EXPECT_TRUE(InOrder({"Open Save Instances(*.SAV)|*.sav| in '" + dir.File("MY.DATA/") + "'"},
                      Run(kLoadCommand, {std::nullopt})));
}

TEST_F(DispatcherTest, TestInputAndResultInDifferentFolders) {
  // Input and result get folders of their own, so a command that built the result path from the
  // folder of the input would put the file in the wrong place.
  const std::string input = Copy("two_clusters.tes", "in/two_clusters.tes");
  std::filesystem::create_directories(dir.File("out"));
  CreateAndTrain();
  Run(kCheckAccuracyCommand, {input, dir.File("out/result")});
  EXPECT_FALSE(app.lastCommandFailed());
  EXPECT_TRUE(FileExists(dir.File("out/result.out")));
  const ResultHistory& history = app.resultHistory();
  ASSERT_EQ(history.AccuracyRecordCount, 1u);
  // The count shows that the file from the "in" folder was read: it holds four patterns, while the
  // training data has eight.
  EXPECT_EQ(history.accuracy[0].patternsTested, 4u);
}

TEST_F(DispatcherTest, SaveRenamesTheDataSetForLaterCommands) {
  CreateTwoClusters();
  std::filesystem::create_directories(dir.File("models"));
  Run(kSaveCommand, {dir.File("models/kept.sav")});
  // Saving makes the chosen path the name of the data set. Title, results box and log of the next
  // training follow it, so the log goes to models/kept.log and not beside the original data.
  EXPECT_EQ(wb().DataSetName, dir.File("models/kept"));
  wb().settings.DisplayInfo = 1;
  EXPECT_TRUE(InOrder({"ShowTitle kept", "Box Training Results (VELK-1) for kept",
                       "OpenInViewer " + dir.File("models/kept.log")},
                      Run(kTrainCommand)));
  EXPECT_TRUE(FileExists(dir.File("models/kept.log")));
}

TEST_F(DispatcherTest, BoxesCarryTheExclamationIcon) {
  Copy("two_clusters.net");
  ui.files = {dir.File("two_clusters.net")};
  app.DispatchCommand(kCreateCommand);
  ui.files = {std::nullopt};
  app.DispatchCommand(kLoadCommand);
  ASSERT_EQ(ui.boxes.size(), 2u);
  // Success and failure boxes carry the same icon; only the caption tells them apart. The boxes
  // are compared as whole messages because the recorded call text does not show the icon.
  EXPECT_EQ(ui.boxes[0], (Message{"Created Instances.", "Success", MessageIcon::Warning}));
  EXPECT_EQ(ui.boxes[1], (Message{"Can not Load Abstracted Instances.", "Failure", MessageIcon::Warning}));
}

// ---------------------------------------------------------------------------
// Training and accuracy history.

TEST_F(DispatcherTest, TrainingRecordsTwelveListedThenTheOverflowSlot) {
  CreateTwoClusters();
  for (int k = 0; k < 14; ++k) {
    SCOPED_TRACE(k);
    // The command takes the first time at its start and the second at its end. A different
    // duration for each round marks the records, so the box can be matched to its training.
    clock.times = {1000, 1000 + k};  // training k took k seconds
    const std::vector<std::string> calls = Run(kTrainCommand);
    ASSERT_FALSE(app.lastCommandFailed());
    const std::string box = "Box Training Results (VELK-1) for two_clusters: Trained Instances two_clusters in\n0 Hours, 0 Minutes, " +
                            std::to_string(k) + " Seconds\n";
    ASSERT_TRUE(Contains(calls, box));
    // Rounds 0 to 11 each add an item to the history menu. The 13th and 14th training still show
    // their results but add none.
    EXPECT_EQ(Contains(calls, "History"), k < 12);
    // The record is shown before the busy state ends; ShowFiles opens the log.
    EXPECT_TRUE(InOrder({"ClearDisplay", box, "EndBusy", "OpenInViewer " + dir.File("two_clusters.log")}, calls));
    // With ShowFiles on, the results box takes the place of "Trained on Instances.", which the
    // course table expects with ShowFiles off.
    EXPECT_FALSE(Contains(calls, "Box Success"));
  }
}

TEST_F(DispatcherTest, HistoryItemsShowTheirRecordsAgain) {
  CreateTwoClusters();
  std::vector<ScriptedInterface::HistoryItem> items;
  for (int k = 0; k < 14; ++k) {
    // Training k lasts k seconds, which tells its record from the others when it is shown again
    // below.
    clock.times = {0, k};
    ui.files.clear();
    app.DispatchCommand(kTrainCommand);
    for (const auto& item : ui.history) items.push_back(item);
    // The items are gathered and then cleared in each round, so an item is not collected twice.
    ui.history.clear();
    ui.Take();
  }
  ASSERT_EQ(items.size(), 12u);
  for (int k = 0; k < 12; ++k) {
    EXPECT_EQ(items[k].menu, HistoryMenu::Instances);
    // The menu number is 9101 plus the index, so the twelve items take 9101 to 9112.
    EXPECT_EQ(items[k].number, 9101 + k);
    EXPECT_EQ(items[k].text, "two_clusters (VELK-1)");
    const std::vector<std::string> calls = Run(9101 + k);
    ASSERT_EQ(calls.size(), 1u);
    // The number must lead back to its own record: item 9106 belongs to k = 5 and has to show "0
    // Minutes, 5 Seconds". One call is expected, the box, as showing a record again runs no
    // training.
    EXPECT_NE(calls[0].find("0 Minutes, " + std::to_string(k) + " Seconds"), std::string::npos) << calls[0];
  }
  EXPECT_TRUE(Run(9113).empty());  // the overflow slot has no item
  EXPECT_TRUE(Run(8101).empty());  // no accuracy record yet
}

TEST_F(DispatcherTest, AccuracyRecordIsListedUnderTest) {
  Copy("two_clusters.tes");
  // Two trainings leave two training records. The accuracy record is still listed as 8101 below,
  // so the two histories are counted apart.
  CreateAndTrain();
  CreateAndTrain();
  // The test takes 3735 - 10 = 3725 seconds, which is 3600 + 2 * 60 + 5, or 1 hour, 2 minutes and
  // 5 seconds. All three parts of the time differ, so swapped units would show.
  clock.times = {10, 3735};
  const std::vector<std::string> calls = Run(kCheckAccuracyCommand, {dir.File("two_clusters.tes"), dir.File("result")});
  ASSERT_FALSE(app.lastCommandFailed());
  const std::string box = "Box Accuracy Results (VELK-1) for two_clusters: Tested Instances two_clusters in\n"
                          "1 Hours, 2 Minutes, 5 Seconds\nPatterns tested: 4\n";
  EXPECT_TRUE(Contains(calls, box));
  // The item is added to the menu while the command is still busy, after its box; the result file
  // is opened once the busy state has ended.
  EXPECT_TRUE(InOrder({"ClearDisplay", box, "History 8101 two_clusters (VELK-1)", "EndBusy",
                       "OpenInViewer " + dir.File("result.out")},
                      calls));
  EXPECT_TRUE(Contains(Run(8101), "Box Accuracy Results (VELK-1) for two_clusters"));
}

TEST_F(DispatcherTest, Velk2TrainingItemSaysSo) {
  CreateTwoClusters(LearnMode::Velk2);
  // The number starts at 9101 in this mode too. Only the text in brackets tells which mode the
  // record came from.
  EXPECT_TRUE(Contains(Run(kTrainCommand), "History 9101 two_clusters (VELK-2)"));
}

TEST_F(DispatcherTest, ClassifyComposesItsMessage) {
  Copy("two_clusters.cls");
  CreateAndTrain();
  wb().settings.ShowFiles = 0;
  // 65 seconds have to be carried into 1 minute and 5 seconds.
  clock.times = {0, 65};
  const std::vector<std::string> calls = Run(kClassifyCommand, {dir.File("two_clusters.cls"), dir.File("labels")});
  EXPECT_EQ(calls.back(), "Box Success: Classified domain two_clusters on data set two_clusters in\n"
                          "0 Hours, 1 Minutes, 5 Seconds");
  // The answer was "labels", without an extension, so the .out has been added by the command.
  EXPECT_TRUE(FileExists(dir.File("labels.out")));
}

// ---------------------------------------------------------------------------
// Rules and batch.

TEST_F(DispatcherTest, ExtractThenImportInVelk2) {
  CreateAndTrain(LearnMode::Velk2);
  std::vector<std::string> calls = Run(kExtractRulesCommand, {dir.File("rules")});
  // With ShowFiles on, opening the rule file is the last call. Once it is switched off below, the
  // success box is the last one. The answers "rules" and "rules.rul" name the same file.
  EXPECT_EQ(calls.back(), "OpenInViewer " + dir.File("rules.rul"));
  wb().settings.ShowFiles = 0;
  calls = Run(kExtractRulesCommand, {dir.File("rules.rul")});
  EXPECT_EQ(calls.back(), "Box Success: Extracted Rules from Instances.");
  const std::uint32_t before = wb().table.NumInstances;
  calls = Run(kImportRulesCommand, {dir.File("rules.rul")});
  EXPECT_TRUE(InOrder({kRulOpen, "BeginBusy", "ShowStatus Importing Rules!", "ClearDisplay", "EndBusy",
                       "Box Success: Imported Rules."},
                      WithoutStart(calls)));
  // The imported rules are added to the instances already in the table and do not replace them.
  EXPECT_GT(wb().table.NumInstances, before);
  EXPECT_EQ(wb().settings.RulesImported, 1);
  // An import renames the data set after the rule file, as loading a setup renames the setup.
  EXPECT_EQ(wb().DataSetName, dir.File("rules"));
}

TEST_F(DispatcherTest, ImportOfABrokenRuleFileReportsTheRuleError) {
  CreateAndTrain(LearnMode::Velk2);
  WriteFile(dir.File("broken.rul"), "IF nonsense\n");
  // The count is taken before the import, so that rules added ahead of the error would be noticed.
  const std::uint32_t before = wb().table.NumInstances;
  const std::vector<std::string> calls = Run(kImportRulesCommand, {dir.File("broken.rul")});
  EXPECT_TRUE(app.lastCommandFailed());
  EXPECT_FALSE(Contains(calls, "Box Success"));
  EXPECT_TRUE(Contains(calls, "Box ")) << "the rule error is shown";
  // A failed import must leave the table and the RulesImported mark as they were. The wording of
  // the box is left open; it only has to be there and not report success.
  EXPECT_EQ(wb().table.NumInstances, before);
  EXPECT_EQ(wb().settings.RulesImported, 0);
}

TEST_F(DispatcherTest, BatchTrainingKeepsTheListNameWithItsExtension) {
  const std::string net = Copy("two_clusters.net");
  // The four characters of ".net" are cut off, because the list names its data sets without their
  // extension.
  WriteFile(dir.File("list.bat"), "1\n" + net.substr(0, net.size() - 4) + "\n");
  const std::vector<std::string> calls = Run(kBatchTrainingCommand, {dir.File("list.bat"), dir.File("batch")});
  ASSERT_FALSE(app.lastCommandFailed()) << calls.back();
  // The result file is opened between the box and the clearing of the display, whereas train and
  // test clear the display first.
  EXPECT_TRUE(InOrder({kBat, kOut, "BeginBusy", "ShowStatus Batch Training!", "EndBusy",
                       "Box Success: Random tested domain list.bat on data set  in\n0 Hours, 0 Minutes, 0 Seconds",
                       "OpenInViewer " + dir.File("batch.out"), "ClearDisplay"},
                      WithoutStart(calls)));
  // Create, save and import drop the extension from the name, but batch training keeps it, and
  // "list.bat" also stands in the success box.
  EXPECT_EQ(wb().DataSetName, dir.File("list.bat"));
  // Batch training saves a model for the listed data set, beside its data file and under the same
  // name.
  EXPECT_TRUE(FileExists(dir.File("two_clusters.sav")));
}

// ---------------------------------------------------------------------------
// Parameter dialogs and their fallbacks.

struct LearningCase {
  const char* name;
  std::vector<std::string> typed;  // alpha, delta, epsilon
  double alpha, delta, epsilon;
};

// The fallbacks are 1.0, 0.05 and 0.001, and each field falls back alone. Text without a number
// reads as 0, which is in range for alpha, so "abc" gives 0.0 and not the fallback. Delta has no
// upper limit here and keeps 7, while alpha and epsilon must lie from 0 to 1. Reading is lenient:
// " 0.25x" gives 0.25.
const LearningCase kLearning[] = {
    {"fallbacks", {"abc", "-1", "2"}, 0.0, 0.05, 0.001},
    {"limits_accepted", {"1", "0", "0"}, 1.0, 0.0, 0.0},
    {"each_tested_alone", {"1.5", "7", "0.5"}, 1.0, 7.0, 0.5},
    {"negative_alpha_and_epsilon", {"-0.1", "0.1", "-0.001"}, 1.0, 0.1, 0.001},
    {"lenient_reading", {" 0.25x", "3e-2", ".5"}, 0.25, 0.03, 0.5},
};

class LearningTest : public DispatcherTest, public ::testing::WithParamInterface<LearningCase> {};

TEST_P(LearningTest, ReadsBackWithFallbacks) {
  const LearningCase& c = GetParam();
  // The outer list holds one entry for each dialog, the inner one the texts of its three fields in
  // the order alpha, delta, epsilon.
  ui.texts = {c.typed};
  // The dialog opens with the values in force. No box follows, so a value replaced by its fallback
  // is not reported.
  EXPECT_EQ(Run(kLearningCommand), std::vector<std::string>{"SetLearnParamBox [1.0] [0.050000] [0.001000]"});
  EXPECT_EQ(wb().settings.ALPHA, c.alpha);
  EXPECT_EQ(wb().settings.DELTA, c.delta);
  EXPECT_EQ(wb().settings.EPSILON, c.epsilon);
}

INSTANTIATE_TEST_SUITE_P(Table, LearningTest, ::testing::ValuesIn(kLearning),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DispatcherTest, LearningUntouchedKeepsTheDefaults) {
  // No texts are scripted for the dialog, so confirming it must leave the three values exactly as
  // they were at the start.
  Run(kLearningCommand);
  EXPECT_EQ(wb().settings.ALPHA, 1.0);
  EXPECT_EQ(wb().settings.DELTA, 0.05);
  EXPECT_EQ(wb().settings.EPSILON, 0.001);
}

struct RunsCase {
  const char* typed;
  int maxRuns;
};

// Numbers from 1 to 9999 are kept and others become 1. "abc" reads as 0 and so becomes 1 too,
// while "  12x" gives 12 because leading blanks and trailing characters are ignored.
const RunsCase kRuns[] = {{"0", 1}, {"-3", 1}, {"10000", 1}, {"9999", 9999}, {"abc", 1}, {"  12x", 12}, {"1", 1}};

class NumBatchRunsTest : public DispatcherTest, public ::testing::WithParamInterface<RunsCase> {};

TEST_P(NumBatchRunsTest, FallsBackToOne) {
  // No row expects 5, so a command that kept the old value would fail. The dialog also has to show
  // this number.
  wb().settings.MAX_RUNS = 5;
  ui.texts = {{GetParam().typed}};
  EXPECT_EQ(Run(kBatchRunsCommand), std::vector<std::string>{"SetParamBox [5]"});
  EXPECT_EQ(wb().settings.MAX_RUNS, GetParam().maxRuns);
}

// The typed texts hold signs and blanks, which test names may not contain, so the cases are simply
// numbered.
INSTANTIATE_TEST_SUITE_P(Table, NumBatchRunsTest, ::testing::ValuesIn(kRuns));

struct ThreadsCase {
  const char* typed;
  unsigned threads;
};

// 0 means every processor; a count above the limit keeps the one set before.
const ThreadsCase kThreads[] = {{"4", 4}, {"0", 0}, {"1024", 1024}, {"1025", 3}, {"  12x", 12}};

class ThreadsTest : public DispatcherTest, public ::testing::WithParamInterface<ThreadsCase> {};

TEST_P(ThreadsTest, SetsTheTrainingThreads) {
  // The old value matters here: 1025 is above the limit and must leave 3 in force, unlike the
  // number of runs, which falls back to a fixed 1.
  wb().training.threads = 3;
  ui.texts = {{GetParam().typed}};
  EXPECT_EQ(Run(kThreadsCommand), std::vector<std::string>{"SetThreadsBox [3]"});
  EXPECT_EQ(wb().training.threads, GetParam().threads);
}

INSTANTIATE_TEST_SUITE_P(Table, ThreadsTest, ::testing::ValuesIn(kThreads));

struct PartitionCase {
  const char* name;
  std::vector<std::string> typed;
  std::uint32_t start, end, step;
};

// The fallbacks are 10, 90 and 10, used for a start or end outside 0 to 100 and a step outside 1
// to 99. Text without digits reads as 0, which is a valid start. The fields are not compared with
// each other: a start of 100 with an end of 0 is kept, although the command line refuses such a
// pair.
const PartitionCase kPartitions[] = {
    {"fallbacks", {"101", "-1", "100"}, 10, 90, 10},
    {"limits_accepted", {"100", "0", "99"}, 100, 0, 99},
    {"zero_step", {"0", "100", "0"}, 0, 100, 10},
    {"no_digits_give_zero", {"x", "50", "5"}, 0, 50, 5},
};

class RandomTestingParametersTest : public DispatcherTest, public ::testing::WithParamInterface<PartitionCase> {};

TEST_P(RandomTestingParametersTest, FallBackWithoutMessage) {
  const PartitionCase& c = GetParam();
  Copy("two_clusters.net");
  ui.texts = {c.typed};
  // Both file dialogs have to be answered, because the dialog for these parameters opens only
  // after them.
  Run(kRandomTestingCommand, {dir.File("two_clusters.net"), dir.File("random")});
  EXPECT_EQ(wb().settings.PartitionStart, c.start);
  EXPECT_EQ(wb().settings.PartitionEnd, c.end);
  EXPECT_EQ(wb().settings.PartitionStep, c.step);
}

INSTANTIATE_TEST_SUITE_P(Table, RandomTestingParametersTest, ::testing::ValuesIn(kPartitions),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DispatcherTest, ChoiceDialogsSetTheirFields) {
  // The scripted answer is the index of the button, and the same number ends up in the setting.
  // The 0 in "LearnModeBox 0" is the choice in force when the dialog opens.
  ui.choices = {1};
  EXPECT_EQ(Run(kLearnModeCommand), std::vector<std::string>{"LearnModeBox 0"});
  EXPECT_EQ(Number(wb().settings.LEARN_MODE), 1);
  ui.choices = {2};
  EXPECT_EQ(Run(kDistanceMeasureCommand), std::vector<std::string>{"DMBox 0"});
  EXPECT_EQ(Number(wb().settings.DistanceMeasure), 2);
}

TEST_F(DispatcherTest, TogglesFlipFieldAndMark) {
  // The mark in the menu changes together with the field. DisplayInfo starts off and ShowFiles
  // starts on, so their first switches go in opposite directions.
  EXPECT_EQ(Run(kDisplayInfoCommand), std::vector<std::string>{"Check DisplayInfo on"});
  EXPECT_EQ(wb().settings.DisplayInfo, 1);
  EXPECT_EQ(Run(kDisplayInfoCommand), std::vector<std::string>{"Check DisplayInfo off"});
  EXPECT_EQ(wb().settings.DisplayInfo, 0);
  EXPECT_EQ(Run(kShowFilesCommand), std::vector<std::string>{"Check ShowFiles off"});
  EXPECT_EQ(wb().settings.ShowFiles, 0);
  // Any value but zero can stand for on, as a setup file may hold one. Switching 2 has to give 0,
  // so the field can not be flipped as 1 minus its value.
  wb().settings.ShowFiles = 2;
  EXPECT_EQ(Run(kShowFilesCommand), std::vector<std::string>{"Check ShowFiles off"});
  EXPECT_EQ(wb().settings.ShowFiles, 0);
}

// ---------------------------------------------------------------------------
// Setup files, start-up and exit.

TEST_F(DispatcherTest, SetupSaveAndLoadThroughTheMenu) {
  wb().settings.MAX_RUNS = 42;
  wb().settings.DisplayInfo = 1;
  EXPECT_EQ(WithoutStart(Run(kSaveSetupCommand, {dir.File("my.setup.stp")})),
            (std::vector<std::string>{kStpSave, "BeginBusy", "EndBusy", "Box Success: Setup Saved."}));
  EXPECT_TRUE(FileExists(dir.File("my.setup.stp")));
  // The two settings are moved away from the saved values, so that only a real load can bring 42
  // and the mark back.
  wb().settings.MAX_RUNS = 1;
  wb().settings.DisplayInfo = 0;
  // Loading sets both menu marks again, within the busy state and whether or not they changed:
  // ShowFiles was on all along and is still reported.
  EXPECT_EQ(WithoutStart(Run(kLoadSetupCommand, {dir.File("my.setup.stp")})),
            (std::vector<std::string>{kStpOpen, "BeginBusy", "Check DisplayInfo on", "Check ShowFiles on", "EndBusy",
                                      "Box Success: Setup Loaded."}));
  EXPECT_EQ(wb().settings.MAX_RUNS, 42);
  EXPECT_EQ(wb().SetupName, dir.File("my.setup"));
}

TEST_F(DispatcherTest, SetupLoadOfAMissingFileSaysSo) {
  const std::vector<std::string> calls = Run(kLoadSetupCommand, {dir.File("nowhere.stp")});
  // The message gives the file name without its folder. No marks follow, as no settings were read.
  EXPECT_EQ(calls.back(), "Box Failure: Can not open setup file nowhere.stp.");
  EXPECT_FALSE(Contains(calls, "Check"));
}

TEST_F(DispatcherTest, ExitSavesTheStartupFileAndQuits) {
  wb().settings.LEARN_MODE = LearnMode::Velk2;
  const std::vector<std::string> calls = Run(kExitCommand);
  // Saving at exit happens without a box or a busy state, so "Quit" is the only call.
  EXPECT_EQ(calls, std::vector<std::string>{"Quit"});
  EXPECT_TRUE(ui.quit);
  // The expected file is made from default settings with the one change, so the test also fails if
  // exit writes any other setting differently.
  Settings expected;
  expected.LEARN_MODE = LearnMode::Velk2;
  EXPECT_TRUE(SameText(SetupText(expected), ReadFile(dir.File("config/velkarion/velk.stp"))));
}

TEST(StartupTest, DefaultsAndMarksWithoutAStartupFile) {
  TempDir dir;
  ScriptedInterface ui;
  Application app(ui);
  app.SetStartupSetupPath(dir.File("none/velk.stp"));
  app.Start();
  // A missing startup file is no error: Start shows no box, keeps the defaults and still sets both
  // marks. The calls are read directly here, while the fixture takes them away after its own
  // Start.
  EXPECT_EQ(ui.calls, (std::vector<std::string>{"Check DisplayInfo off", "Check ShowFiles on"}));
  EXPECT_TRUE(SameText(SetupText(Settings{}), SetupText(app.workbench().settings)));
}

TEST(StartupTest, StartupFileIsInForceWithItsMarks) {
  TempDir dir;
  // The keys stand on one line, separated by blanks. DisplayInfo is 2, which must still set the
  // mark, as the check below shows.
  WriteFile(dir.File("velk.stp"), "EPSILON 0.5 DELTA 0.1 ALPHA 0.5 LEARN_MODE 1 DistanceMeasure 2 DisplayInfo 2 "
                                  "ShowFiles 0 MAX_RUNS 3");
  ScriptedInterface ui;
  Application app(ui);
  app.SetStartupSetupPath(dir.File("velk.stp"));
  app.Start();
  EXPECT_EQ(Number(app.workbench().settings.LEARN_MODE), 1);
  EXPECT_EQ(app.workbench().settings.MAX_RUNS, 3);
  EXPECT_TRUE(ui.checks[MenuCheck::DisplayInfo]);
  EXPECT_FALSE(ui.checks[MenuCheck::ShowFiles]);
}

TEST(StartupTest, SetupPathFollowsXdgConfigHome) {
  const char* saved = std::getenv("XDG_CONFIG_HOME");
  // The value is copied because the setenv below may overwrite the storage that getenv pointed to.
  const std::string keep = saved ? saved : "";
  setenv("XDG_CONFIG_HOME", "/cfg", 1);
  EXPECT_EQ(Application::StartupSetupPath(), "/cfg/velkarion/velk.stp");
  setenv("XDG_CONFIG_HOME", "relative", 1);  // not absolute: ignored
  const char* home = std::getenv("HOME");
  // Without an absolute XDG_CONFIG_HOME the path falls back to .config under HOME, or under the
  // current folder when HOME is not set.
  EXPECT_EQ(Application::StartupSetupPath(), std::string(home ? home : ".") + "/.config/velkarion/velk.stp");
  // The environment belongs to the whole process, so it is put back for the tests that run later,
  // including the case in which it was not set before.
  if (saved) setenv("XDG_CONFIG_HOME", keep.c_str(), 1); else unsetenv("XDG_CONFIG_HOME");
}

// ---------------------------------------------------------------------------
// Information and launches.

TEST_F(DispatcherTest, ResourcesOnAnEmptyTableShowTheCapacities) {
  EXPECT_EQ(Run(kResourcesCommand), std::vector<std::string>{
                            "Box VELK Resources: Max. Number Outputs:\t256\nMax. Number Inputs:\t1024\n"
                            "Max. Number of Examples:\t1000000\nAvail. Number Outputs:\t256\n"
                            "Avail. Number Inputs:\t1024\nAvail. Number of Examples:\t1000000\n"});
  CreateTwoClusters();
  // The available figures are the capacities less what the table uses: 256 - 1 output, 1024 - 2
  // inputs and 1000000 - 8 examples.
  EXPECT_TRUE(Contains(Run(kResourcesCommand), "Box VELK Resources: Max. Number Outputs:\t256\nMax. Number Inputs:\t1024\n"
                                   "Max. Number of Examples:\t1000000\nAvail. Number Outputs:\t255\n"
                                   "Avail. Number Inputs:\t1022\nAvail. Number of Examples:\t999992\n"));
}

TEST_F(DispatcherTest, MemoryResourcesShowTheMeasuredFigure) {
  app.DispatchCommand(kMemoryResourcesCommand);
  ASSERT_EQ(ui.boxes.size(), 1u);
  const Message& box = ui.boxes[0];
  EXPECT_EQ(box.caption, "System Memory Resources");
  // This box reports a figure and carries the information icon, unlike the success and failure
  // boxes with their warning icon.
  EXPECT_EQ(box.icon, MessageIcon::Information);
  EXPECT_EQ(box.text.rfind("Available Memory = ", 0), 0u) << box.text;
  // The real amount depends on the machine, so only the parts around it are compared. The round
  // figure 1048576 must not appear in place of a measured one.
  EXPECT_EQ(box.text.find("= 1048576 bytes"), std::string::npos);
  EXPECT_NE(box.text.find("Measured as "), std::string::npos);
}

TEST_F(DispatcherTest, HelpAboutContactAndEdit) {
  EXPECT_EQ(Run(kSearchHelpCommand), std::vector<std::string>{"OpenHelp"});
  EXPECT_EQ(Run(kAboutCommand), std::vector<std::string>{"AboutBox"});
  EXPECT_EQ(Run(kQuestionsCommand), std::vector<std::string>{"ContactUs"});
  // The display is cleared before the editor is opened; the three commands above make one call
  // each.
  EXPECT_EQ(Run(kEditCommand), (std::vector<std::string>{"ClearDisplay", "OpenInViewer (editor)"}));
}

TEST_F(DispatcherTest, UnknownNumbersAreIgnored) {
  // 8100 and 9100 lie just below the first history numbers and 9200 far above the last one. An
  // unknown number makes no call and does not count as a failed command.
  for (int number : {0, 40000, 40011, 40029, 8100, 9100, 9200}) {
    EXPECT_TRUE(Run(number).empty()) << number;
    EXPECT_FALSE(app.lastCommandFailed());
  }
}

}  // namespace
}  // namespace velk::testing
