// The commands of the "Batch" and "Rules" menus. Random testing and batch
// training keep their progress drawing up while their box is open.
#include "experiments/batch_training.h"
#include "experiments/learning_curve_file.h"
#include "experiments/random_testing.h"
#include "rules/named_rule_extraction.h"
#include "rules/rule_extraction.h"
#include "rules/rule_import.h"
#include "shell/command_numbers.h"
#include "shell/command_registry.h"
#include "shell/dialog_text.h"
#include "shell/file_selection.h"
#include "shell/partition_parameters.h"
#include "shell/session.h"
#include "store/data_file_kind.h"
#include "store/file_names.h"
#include "store/progress.h"
#include "store/text_format.h"

namespace velk {
namespace {

// Runs the four commands behind the random testing, batch training, rule extraction and rule
// import menu items, and publishes them as one table of registry rows. Each handler first asks its
// dialogs and gives up through Fail when one is cancelled; only then does it open a BusyScope,
// prepare the drawing and start the work. Names are copied out of the workbench before the run,
// and the outcome travels as a Status. The two experiments also leave their figures in the session
// for the result box, while the rule commands refuse to start unless the learn mode, and for
// import the table shape, fits.
constexpr ProgressTexts kRandomTestTexts{"Random Testing Instances", "Number of Iterations", "Random Testing Inst.!"};
constexpr ProgressTexts kBatchTexts{"Training Current File", "Number of Training Files", "Batch Training!"};
constexpr ProgressTexts kExtractTexts{"Extracting Rules", "", "Extracting Rules!"};
constexpr ProgressTexts kImportTexts{"Importing Rules", "", "Importing Rules!"};

// The end of random testing and batch training: the box while the drawing
// stays, then the result file, then the display cleared.
// The box carries the experiment's figures.
void ReportExperiment(Session& s, BusyScope& busy, const Status& status, const char* first) {
  // The elapsed-time text is built first, before the busy scope ends and before a box can wait for
  // the user.
  const std::string message = s.ElapsedMessage(first);
  busy.End();
  if (s.Succeeded(status)) {
    // The box gets a pointer to the session's figures, so the caller must have stored them before
    // calling here.
    s.Report(message, &s.figures);
    if (s.wb.settings.ShowFiles) s.OpenResult(s.wb.ResultName, ".out");
  }
  // Reached after success and failure alike, so a failed run does not leave its drawing behind.
  ClearDisplay(s.wb);
}

// A CSV or ARFF data set is named with its extension, which the runs keep.
void RandomTesting(Session& s) {
  if (!s.ChooseOpen(s.wb.DataSetName, kFilterInstancesOrNamed)) return s.Fail("Can not random test instances.");
  const bool named = DataFileKindOf(s.ChosenPath) != DataFileKind::Native;
  // Copied now because the result dialog follows, and ChosenPath is session state rather than this
  // command's own.
  const std::string dataPath = s.ChosenPath;
  if (!s.ChooseSave(s.wb.ResultName, kFilterOutput)) return s.Fail("Can not random test instances.");
  AskPartitionParameters(s);
  BusyScope busy(s);
  s.PrepareDisplay(kRandomTestTexts);
  // A native set runs under its base name, a CSV or ARFF set under the full chosen path, so the
  // extension still tells the run which format to read.
  const std::string dataBase = named ? dataPath : s.wb.DataSetName;
  const std::string resultBase = s.wb.ResultName;
  RandomTestFigures figures;
  // Emptied before the run, so the previous result's figures are not there while this one is
  // working.
  s.figures = {};
  Status status = s.TimedStoppable(RandomTestWrites(s.wb.settings, dataBase, resultBase),
                                   [&] { return RandomTest(s.wb, dataBase, resultBase, figures); });
  // The table is written only after a complete run. A failed write replaces the good status, so
  // the command then ends as failed and no success box appears.
  if (status.ok()) status = SaveLearningCurve(figures, resultBase);
  // Must come after SaveLearningCurve, since the figures are moved away here. It is done for a
  // failed status too.
  s.figures = RandomTestResultOf(s.Heading(dataBase), std::move(figures));
  ReportExperiment(s, busy, status, "Random tested domain %s on data set %s in\n");
}

void BatchTraining(Session& s) {
  // The second dialog opens only when the first was answered; cancelling either one ends the
  // command before anything is drawn.
  if (!s.ChooseOpen(s.wb.DataSetName, kFilterBatch) || !s.ChooseSave(s.wb.ResultName, kFilterOutput)) {
    return s.Fail("Can not random test instances.");
  }
  BusyScope busy(s);
  s.PrepareDisplay(kBatchTexts);
  // Both names are copied before DataSetName gets its extension below; the run and the heading use
  // the bare list name.
  const std::string listBase = s.wb.DataSetName;
  const std::string resultBase = s.wb.ResultName;
  // From here on the data set name carries the list's ".bat": the titles the
  // training draws, the closing box and later commands show it so.
  s.wb.DataSetName = WithExtension(listBase, ".bat");
  // The data sets trained before a stop keep their complete models.
  BatchFigures figures;
  s.figures = {};
  // The run fills `figures` through the lambda's reference, so what finished before a failure is
  // still in hand when the status comes back.
  const Status status =
      s.TimedStoppable(BatchWrites(resultBase), [&] { return BatchTrain(s.wb, listBase, resultBase, figures); });
  s.figures = BatchResult{s.Heading(listBase), std::move(figures)};
  ReportExperiment(s, busy, status, "Random tested domain %s on data set %s in\n");
}

// Null means the command may run; any other value is the text of the refusal. Extract's row in
// kRows carries this check.
const char* NeedsVelk2ToExtract(const Session& s) {
  return s.wb.settings.LEARN_MODE == LearnMode::Velk2 ? nullptr : "Can not extract rules in Learn Mode VELK_1.";
}

// Follows the same convention as NeedsVelk2ToExtract. The mode is tested first, so in the wrong
// mode the user is told about that even when no instances are loaded. A zero in either count is
// enough to refuse.
const char* NeedsVelk2AndShapeToImport(const Session& s) {
  if (s.wb.settings.LEARN_MODE != LearnMode::Velk2) return "Can not import rules in Learn Mode VELK_1.";
  if (s.wb.table.NumInputs == 0 || s.wb.table.NumOutputs == 0) {
    return "Can not import rules. Pre-load instances first.";
  }
  return nullptr;
}

void Extract(Session& s) {
  if (!s.ChooseSave(s.wb.ResultName, kFilterRules)) return s.Fail("Can not extract rules from instances.");
  BusyScope busy(s);
  s.PrepareDisplay(kExtractTexts);
  const std::string ruleBase = s.wb.ResultName;
  // ruleBase is a copy, and both the plain and the named form are written from it. The named pass
  // runs only after the plain one succeeded, and its status then decides the outcome.
  Status status = ExtractRules(s.wb, ruleBase);
  // With names known, the same rules also go beside it in the named form.
  if (status.ok() && s.wb.named.schema) status = ExtractNamedRules(s.wb, *s.wb.named.schema, ruleBase);
  // Unlike the experiments, the drawing goes before the box: display cleared, busy scope ended,
  // then the report.
  ClearDisplay(s.wb);
  busy.End();
  if (s.Succeeded(status)) s.ReportOrOpen("Extracted Rules from Instances.", s.wb.ResultName, ".rul");
}

void Import(Session& s) {
  // The dialog answers into a local, so a cancelled import leaves the current data set name alone.
  std::string ruleBase;
  if (!s.ChooseOpen(ruleBase, kFilterRules)) return s.Fail("Can not Import Rules.");
  // The rule file names the data set in the title and in later commands.
  s.wb.DataSetName = ruleBase;
  BusyScope busy(s);
  s.PrepareDisplay(kImportTexts);
  const Status status = ImportRules(s.wb, ruleBase);
  // Set only after a successful import; a failed one leaves the flag as it was.
  if (status.ok()) s.wb.settings.RulesImported = 1;
  ClearDisplay(s.wb);
  busy.End();
  if (s.Succeeded(status)) s.Report("Imported Rules.");
}

// The order is the order of the dialogs: data set, result, then the three partition texts. The
// texts go together: two words or all five are accepted, so "randomtest iris out" and "randomtest
// iris out 10 90 10" parse, while three or four words are refused. The initial values come from a
// default Settings, not from the session's current one.
constexpr Argument kRandomTestArguments[] = {
    {.kind = Argument::Kind::File, .name = "PATH", .meaning = "the data set, an instance file", .extensions = "net"},
    {.kind = Argument::Kind::File, .name = "RESULTPATH",
     .meaning = "the base name of the report and the learning curve table", .extensions = "out"},
    {.kind = Argument::Kind::Text, .name = "START", .optional = true, .range = &kPartitionBoundRange,
     .meaning = "the smallest training part, in percent of the data set",
     .initial = [] { return std::to_string(Settings{}.PartitionStart); }},
    {.kind = Argument::Kind::Text, .name = "END", .optional = true, .range = &kPartitionBoundRange,
     .meaning = "the largest training part, in percent", .initial = [] { return std::to_string(Settings{}.PartitionEnd); }},
    {.kind = Argument::Kind::Text, .name = "STEP", .optional = true, .range = &kPartitionStepRange,
     .meaning = "the step from one training part to the next, in percent",
     .initial = [] { return std::to_string(Settings{}.PartitionStep); }},
};
constexpr Argument kBatchArguments[] = {
    {.kind = Argument::Kind::File, .name = "LISTPATH", .meaning = "the batch list: one data set a line",
     .extensions = "bat"},
    {.kind = Argument::Kind::File, .name = "RESULTPATH", .meaning = "the batch's report", .extensions = "out"}};
constexpr Argument kResultPath[] = {
    {.kind = Argument::Kind::File, .name = "RESULTPATH", .meaning = "the rule file to write", .extensions = "rul"}};
constexpr Argument kRulePath[] = {
    {.kind = Argument::Kind::File, .name = "PATH", .meaning = "the rule file to read", .extensions = "rul"}};

// The entry before the handler is its precondition: null for the Batch rows, which can start in
// either learn mode, and a refusal function for the Rules rows.
constexpr Command kRows[] = {
    {kRandomTestingCommand, {"Batch", "", "Random Testing"}, "randomtest", kRandomTestArguments,
     "train and test on random partitions of a data set", nullptr, RandomTesting, &kRandomTestDialog},
    {kBatchTrainingCommand, {"Batch", "", "Training"}, "batch", kBatchArguments,
     "train on every data set of a list (.bat)", nullptr, BatchTraining, {}},
    {kExtractRulesCommand, {"Rules", "", "Extract"}, "extract", kResultPath,
     "write the trained boxes as rules (.rul)", NeedsVelk2ToExtract, Extract, {}},
    {kImportRulesCommand, {"Rules", "", "Import"}, "import", kRulePath, "add the rules of a rule file (.rul)",
     NeedsVelk2AndShapeToImport, Import, {}},
};

}  // namespace

// The span points into the constant table, which lives as long as the program, so callers may keep
// it.
std::span<const Command> BatchAndRulesCommands() { return kRows; }

}  // namespace velk
