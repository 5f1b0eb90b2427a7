// The commands of the "File", "Instances" and "Test" menus: each checks,
// asks for its files, runs one operation in the busy state and reports only
// what the operation really did.
#include <new>

#include "shell/command_numbers.h"
#include "shell/command_registry.h"
#include "shell/evaluation_commands.h"
#include "shell/file_selection.h"
#include "shell/named_data_commands.h"
#include "shell/session.h"
#include "shell/setup_file.h"
#include "learn/accuracy_check.h"
#include "learn/classification_run.h"
#include "learn/named_runs.h"
#include "learn/predictions_file.h"
#include "learn/training.h"
#include "store/file_names.h"
#include "store/instance_file.h"
#include "store/data_file_kind.h"
#include "store/model_and_schema.h"
#include "store/model_file.h"
#include "store/named_instances.h"
#include "store/progress.h"

namespace velk {
namespace {

// Carries out the menu commands on the session's workbench: a command takes its file names, enters
// the busy state, calls an operation of the store or learn code, clears the progress display and
// reports. Load and Save share RunFileCommand, while Create, Train, CheckAccuracy and Classify
// spell the steps out because they do more around the operation. The workbench links the commands:
// the DataSetName set by Create, Load or Save is the one Train works under, and the schema kept
// there labels the classes of a later test. Train and CheckAccuracy also leave their outcome in
// s.history and s.figures. The table at the end ties the handlers to their numbers, words and
// arguments.
constexpr ProgressTexts kCreateTexts{"Loading Instances", "", "Creating Instances!"};
constexpr ProgressTexts kLoadTexts{"Loading Abstracted Instances", "", "Loading Abstracted Instances!"};
constexpr ProgressTexts kSaveTexts{"Saving Abstracted Instances", "", "Saving AbstractedInstances!"};
constexpr ProgressTexts kTrainTexts{"Determining Instance Neighborhood", "", "Training Instances!"};
constexpr ProgressTexts kTestTexts{"Instances Tested", "Predictive Error Rate", "Determining Predictive Accuracy!"};
constexpr ProgressTexts kClassifyTexts{"Classifying Instances", "", "Classifying Instances!"};

// Create, Load and Save share one shape: a file, one untimed operation, a box.
void RunFileCommand(Session& s, bool save, int filterId, const char* cancelled, const ProgressTexts& texts,
                    Status (*operation)(Workbench&, const std::string&), const char* done) {
  // Load and Save both put the choice into DataSetName, so saving under a new name also changes
  // the base name Train passes on and the name shown in its history entry.
  const bool chosen = save ? s.ChooseSave(s.wb.DataSetName, filterId) : s.ChooseOpen(s.wb.DataSetName, filterId);
  if (!chosen) return s.Fail(cancelled);
  BusyScope busy(s);
  s.PrepareDisplay(texts);
  // The operation gets the whole workbench as well as the name; the copy keeps the name steady
  // even if DataSetName is written meanwhile.
  const std::string base = s.wb.DataSetName;
  const Status status = operation(s.wb, base);
  ClearDisplay(s.wb);
  busy.End();
  if (s.Succeeded(status)) s.Report(done);
}

// A chosen CSV or ARFF file is read by its names; its path is kept with its
// extension, while the base name goes on naming the log and the model.
void Create(Session& s) {
  if (!s.ChooseOpen(s.wb.DataSetName, kFilterInstancesOrNamed)) return s.Fail("Can not Create Instances.");
  BusyScope busy(s);
  s.PrepareDisplay(kCreateTexts);
  // The kind is judged from the path as chosen, since DataSetName has lost its extension.
  const bool named = DataFileKindOf(s.ChosenPath) != DataFileKind::Native;
  const Status status = named ? CreateNamedInstances(s.wb, s.ChosenPath) : CreateInstances(s.wb, s.wb.DataSetName);
  // Only a successful read touches these two. A native file brings no names, so the schema of an
  // earlier data set has to go: LabelledMatrix checks only the number of outputs, and would put
  // the old class names on new data with the same number.
  if (status.ok()) {
    s.wb.settings.RulesImported = 0;
    if (!named) s.wb.named.schema.reset();
  }
  ClearDisplay(s.wb);
  busy.End();
  if (!s.Succeeded(status)) return;
  if (named && s.wb.named.dropped > 0) s.ui.ShowMessage(DroppedRowsMessage(s.wb.named.dropped, s.ChosenPath));
  s.Report("Created Instances.");
}

// The model's schema file travels with it: the two are saved together and
// loaded together, a pair of different saves refused.
void Load(Session& s) {
  RunFileCommand(s, false, kFilterSave, "Can not Load Abstracted Instances.", kLoadTexts, LoadModelAndSchema,
                 "Loaded Abstracted Instances.");
}

void Save(Session& s) {
  RunFileCommand(s, true, kFilterSave, "Can not Save Abstracted Instances.", kSaveTexts, SaveModelAndSchema,
                 "Saved Abstracted Instances.");
}

// The training result goes into slot TrainingRecordCount (the overflow slot
// while twelve are listed), is shown, and is listed while there is room.
void RecordTraining(Session& s, const TrainingFigures& figures) {
  ResultHistory& h = s.history;
  // With the list full the count stays at HistoryLimit, so each further run overwrites the same
  // slot. The array therefore needs HistoryLimit + 1 elements.
  TrainingRecord& r = h.training[h.TrainingRecordCount];
  // The initialisers go by position, with seconds before minutes and hours. They read s.elapsed,
  // so this has to follow the timed run.
  r = TrainingRecord{s.elapsed.seconds,
                     s.elapsed.minutes,
                     s.elapsed.hours,
                     s.wb.table.NumInstances,
                     s.wb.table.NumInputs,
                     s.wb.table.NumOutputs,
                     figures.NumRemoved,
                     RemainingFeatures(s.wb, figures.NumRemoved),
                     s.wb.settings.LEARN_MODE,
                     BareName(s.wb.DataSetName)};
  s.figures = TrainingResultOf(r);
  s.ShowResult(TrainingRecordMessage(r), s.figures);
  if (h.TrainingRecordCount < HistoryLimit) {
    ++h.TrainingRecordCount;
    // The count is already raised here, so the first record gets kFirstTrainingItem - 1 + 1, which
    // is kFirstTrainingItem itself: an item's number is that constant plus the record's index.
    s.ui.AppendHistoryItem(HistoryMenu::Instances, kFirstTrainingItem - 1 + static_cast<int>(h.TrainingRecordCount),
                           HistoryItemText(r.name, s.wb.settings.LEARN_MODE));
  }
}

// The box carries the test's figures with its labelled matrix.
void RecordAccuracy(Session& s, const TestFigures& figures, ConfusionMatrix matrix) {
  ResultHistory& h = s.history;
  // The slots work as in RecordTraining, but with a count of their own, so tests and trainings
  // fill their lists independently.
  AccuracyRecord& r = h.accuracy[h.AccuracyRecordCount];
  r = AccuracyRecord{s.elapsed.seconds,          s.elapsed.minutes,         s.elapsed.hours,
                     figures.NumTested,          figures.NumErrors,         figures.TestAccuracy,
                     s.wb.settings.LEARN_MODE,   BareName(s.wb.TestSetName)};
  // The matrix came by value and is moved into s.figures; it must not be read from the parameter
  // after this.
  s.figures = TestResultOf(s.Heading(s.wb.TestSetName), r.accuracy, r.patternsTested, r.misclassified,
                           CountActive(s.wb.table), std::move(matrix));
  s.ShowResult(AccuracyRecordMessage(r), s.figures);
  if (h.AccuracyRecordCount < HistoryLimit) {
    ++h.AccuracyRecordCount;
    s.ui.AppendHistoryItem(HistoryMenu::Test, kFirstAccuracyItem - 1 + static_cast<int>(h.AccuracyRecordCount),
                           HistoryItemText(r.name, s.wb.settings.LEARN_MODE));
  }
}

void Train(Session& s) {
  BusyScope busy(s);
  s.PrepareDisplay(kTrainTexts);
  const std::string dataBase = s.wb.DataSetName;
  // Emptied before the run, so that a failed training does not leave an earlier command's result
  // standing as the current one.
  s.figures = {};
  TrainingFigures trained;
  const Status status =
      s.TimedStoppable(TrainingWrites(dataBase), [&] { return TrainIfLoaded(s.wb, dataBase, &trained); });
  ClearDisplay(s.wb);
  // The table is checked besides the status, so a run with no instances loaded adds no record and
  // shows no result box.
  if (status.ok() && s.wb.table.NumInstances != 0) RecordTraining(s, trained);
  busy.End();
  if (s.Succeeded(status)) s.ReportOrOpen("Trained on Instances.", s.wb.DataSetName, ".log");
}

void CheckAccuracy(Session& s) {
  if (!s.ChooseOpen(s.wb.TestSetName, kFilterTestOrNamed)) return s.Fail("Can not test instances.");
  // The result dialog comes next and may replace ChosenPath, so the test file's path is copied
  // first. Its extension is needed below to tell the kind of file.
  const std::string testPath = s.ChosenPath;
  if (!s.ChooseSave(s.wb.ResultName, kFilterOutput)) return s.Fail("Can not test instances.");
  BusyScope busy(s);
  s.PrepareDisplay(kTestTexts);
  const std::string testBase = s.wb.TestSetName;
  const std::string resultBase = s.wb.ResultName;
  // Positional values against scaled exemplars are scaled first, as a CSV
  // or ARFF file's are; the run then writes its predictions itself.
  const bool named = DataFileKindOf(testPath) != DataFileKind::Native || ScalesPositionalFiles(s.wb);
  ConfusionTally tally;
  TestFigures tested;
  // The file's kind picks the reader: CSV and ARFF files go by their full path, native ones by
  // their base name. For a native file "named" then means only that scaling is needed, so a .tes
  // file against scaled exemplars goes to TestPositionalScaled. Each of the three runs receives
  // the same tested and tally, which lets the code below treat them alike.
  const Status status = s.Timed([&] {
    if (DataFileKindOf(testPath) == DataFileKind::Native) {
      return named ? TestPositionalScaled(s.wb, testBase, resultBase, tested, &tally)
                   : TestInstances(s.wb, testBase, resultBase, tested, &tally);
    }
    return TestNamedInstances(s.wb, testPath, resultBase, tested, &tally);
  });
  ClearDisplay(s.wb);
  // Not the same as "named", which is also true for a scaled native file. The dropped count
  // concerns rows read by names, so for a native file it could only be left over from an earlier
  // read.
  const bool byNames = DataFileKindOf(testPath) != DataFileKind::Native;
  if (status.ok() && byNames && s.wb.named.dropped > 0) {
    s.ui.ShowMessage(DroppedRowsMessage(s.wb.named.dropped, testPath));
  }
  // Stays Ok when the test itself fails, so that only the test's own status is left to report.
  Status figures = Status::Ok();
  s.figures = {};
  if (status.ok()) {
    // RecordAccuracy takes over the matrix it is given, so ShowClassFigures builds another from
    // the same tally.
    RecordAccuracy(s, tested, LabelledMatrix(s, tally));
    figures = ShowClassFigures(s, tally, resultBase);
  }
  // A named run wrote its predictions already.
  const Status predictions = status.ok() && !named
                                 ? WriteFilePredictions(s.wb, WithExtension(testBase, ".tes"), true, resultBase)
                                 : Status::Ok();
  busy.End();
  // The chain stops at the first failed status, and the closing report needs all three to be good.
  // A failure to save the class figures does not keep the predictions from being written above.
  if (s.Succeeded(status) && s.Succeeded(figures) && s.Succeeded(predictions)) {
    s.ReportOrOpen("Tested Instances.", s.wb.ResultName, ".out");
  }
}

// Goes the way of CheckAccuracy but has no tally and no history record: the time taken is told in
// the closing message instead.
void Classify(Session& s) {
  if (!s.ChooseOpen(s.wb.TestSetName, kFilterClassificationOrNamed)) return s.Fail("Can not classify instances.");
  const std::string classifyPath = s.ChosenPath;
  if (!s.ChooseSave(s.wb.ResultName, kFilterOutput)) return s.Fail("Can not classify instances.");
  BusyScope busy(s);
  s.PrepareDisplay(kClassifyTexts);
  const std::string classifyBase = s.wb.TestSetName;
  const std::string resultBase = s.wb.ResultName;
  // As in CheckAccuracy, true also for a native file that must be scaled. Such a run writes its
  // own predictions, so WriteFilePredictions is left out for it below.
  const bool named = DataFileKindOf(classifyPath) != DataFileKind::Native || ScalesPositionalFiles(s.wb);
  const Status status = s.Timed([&] {
    if (DataFileKindOf(classifyPath) == DataFileKind::Native) {
      return named ? ClassifyPositionalScaled(s.wb, classifyBase, resultBase)
                   : ClassifyInstances(s.wb, classifyBase, resultBase);
    }
    return ClassifyNamedInstances(s.wb, classifyPath, resultBase);
  });
  ClearDisplay(s.wb);
  if (status.ok() && DataFileKindOf(classifyPath) != DataFileKind::Native && s.wb.named.dropped > 0) {
    s.ui.ShowMessage(DroppedRowsMessage(s.wb.named.dropped, classifyPath));
  }
  // Needs the time of the run just ended, so it is built after Timed; it is shown only if both the
  // run and the predictions succeeded.
  const std::string message = s.ElapsedMessage("Classified domain %s on data set %s in\n");
  const Status predictions = status.ok() && !named
                                 ? WriteFilePredictions(s.wb, WithExtension(classifyBase, ".cls"), false, resultBase)
                                 : Status::Ok();
  busy.End();
  if (s.Succeeded(status) && s.Succeeded(predictions)) s.ReportOrOpen(message, s.wb.ResultName, ".out");
}

void Edit(Session& s) {
  ClearDisplay(s.wb);
  s.ui.OpenInViewer(std::nullopt);
}

// Settings count as the same when they would give the same setup text, so a difference that
// SetupText does not write goes unnoticed here. FallbackVotes is compared directly as well.
bool SameStoredSettings(const Settings& a, const Settings& b) {
  return SetupText(a) == SetupText(b) && a.FallbackVotes == b.FallbackVotes;
}

// "Exit" keeps the settings in force for the next start-up, then ends. A
// start-up file that could not be read whole is not replaced by the settings
// the session started with, and the user is told so.
void Exit(Session& s) {
  // Both halves matter: a file that was read whole is saved in any case, and one that was not is
  // still replaced once the user has changed a setting, since there is then something new to keep.
  if (s.startupSetupUnread && SameStoredSettings(s.wb.settings, s.startupSettings)) {
    s.ui.ShowMessage(Message{"The setup file \"" + s.startupSetupPath +
                                 "\" could not be read whole at start-up and the settings were not changed since; "
                                 "it is kept as it is.",
                             "Warning", MessageIcon::Warning});
  } else if (const Status saved = SaveSetup(s.startupSetupPath, s.wb.settings, s.startupSetupPath,
                                                 s.wb.named.options.ignore);
             !saved) {
    // There is no return here: a failed save is told, but the instances are still released and the
    // program still ends.
    s.Fail(saved.message().text);
  }
  ReleaseInstances(s.wb.table);
  s.ui.Quit();
}

// Arguments are the answers of the command's file dialogs, in order.
constexpr Argument kDataSetPath[] = {{.kind = Argument::Kind::File, .name = "PATH",
                                      .meaning = "the data set: an instance file, a CSV or an ARFF file",
                                      .extensions = "net csv arff"}};
constexpr Argument kLoadPath[] = {
    {.kind = Argument::Kind::File, .name = "PATH", .meaning = "the saved model", .extensions = "sav"}};
constexpr Argument kSavePath[] = {{.kind = Argument::Kind::File, .name = "PATH",
                                   .meaning = "where the model goes (with its .schema beside it for named data)",
                                   .extensions = "sav"}};
// Shared by test and classify, where it comes second because their result dialog follows the one
// for the examples.
constexpr Argument kReportPath = {.kind = Argument::Kind::File, .name = "RESULTPATH",
                                  .meaning = "the report, example by example", .extensions = "out"};
constexpr Argument kTestPaths[] = {{.kind = Argument::Kind::File, .name = "TESTPATH",
                                    .meaning = "the labelled examples: a test file, a CSV or an ARFF file",
                                    .extensions = "tes csv arff"},
                                   kReportPath};
constexpr Argument kClassifyPaths[] = {{.kind = Argument::Kind::File, .name = "CLSPATH",
                                        .meaning = "the examples to classify: a classification file, a CSV or an ARFF file",
                                        .extensions = "cls csv arff"},
                                       kReportPath};

// FOLDS is Text and not File because it answers the edit dialog, where either a number or a file
// name may stand. No argument is optional, so the usage reads "cv PATH RESULTPATH FOLDS" without
// brackets.
constexpr Argument kCrossValidationArguments[] = {
    kDataSetPath[0],
    {.kind = Argument::Kind::File, .name = "RESULTPATH", .meaning = "the base name of the folds' reports and the summary",
     .extensions = "out"},
    {.kind = Argument::Kind::Text, .name = "FOLDS", .meaning = "the number of folds, from 2 to 100, or a fold file"}};

// Rows stand in menu order, and Commands() puts this table first. Numbers should be unique, as
// FindCommand returns the first match. Edit has an empty word, so FindCommandByWords passes over
// it and it is found by number only. The last field names the dialog a command opens besides its
// file dialogs; here only cv has one.
constexpr Command kRows[] = {
    {kEditCommand, {"File", "", "Edit"}, "", {}, "open the editor", nullptr, Edit, {}},
    {kExitCommand, {"File", "", "Exit"}, "exit", {}, "keep the settings for the next start and end", nullptr, Exit, {}},
    {kCreateCommand, {"Instances", "", "Create"}, "create", kDataSetPath, "read a data set (.net, .csv, .arff)", nullptr, Create, {}},
    {kLoadCommand, {"Instances", "", "Load"}, "load", kLoadPath, "load abstracted instances (.sav)", nullptr, Load, {}},
    {kSaveCommand, {"Instances", "", "Save"}, "save", kSavePath, "save abstracted instances (.sav)", nullptr, Save, {}},
    {kTrainCommand, {"Instances", "", "Train"}, "train", {}, "train on the loaded instances", nullptr, Train, {}},
    {kCheckAccuracyCommand, {"Test", "", "Check Accuracy"}, "test", kTestPaths,
     "test the accuracy on a labelled file (.tes, .csv, .arff)", nullptr, CheckAccuracy, {}},
    {kClassifyCommand, {"Test", "", "Classify"}, "classify", kClassifyPaths, "classify examples (.cls, .csv, .arff)", nullptr,
     Classify, {}},
    {kCrossValidateCommand, {"Test", "", "Cross-Validate..."}, "cv", kCrossValidationArguments,
     "cross-validate a data set in K folds (or by a fold file)", nullptr, CrossValidateInstances,
     &kCrossValidationDialog},
};

}  // namespace

// The span points into kRows, which lasts as long as the program, so callers may keep it.
std::span<const Command> InstanceCommands() { return kRows; }

}  // namespace velk
