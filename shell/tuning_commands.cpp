// "Tune..." finds the best settings by cross-validating every setting of a
// grid on the same folds and puts them in force; "Use Tuned Setting..." puts
// another setting of a tuning's table in force; "Tuning Grid..." chooses the
// grid.
#include <algorithm>
#include <optional>

#include "experiments/cross_validation.h"
#include "experiments/cross_validation_report.h"
#include "experiments/nested_tuning.h"
#include "experiments/tuning.h"
#include "experiments/tuning_report.h"
#include "experiments/tuning_table_file.h"
#include "learn/parallel.h"
#include "learn/predictions_file.h"
#include "shell/command_numbers.h"
#include "shell/command_registry.h"
#include "shell/evaluation_commands.h"
#include "shell/file_selection.h"
#include "shell/session.h"
#include "shell/dialog_text.h"
#include "shell/parameter_ranges.h"
#include "shell/tuning_grid_file.h"
#include "store/file_names.h"
#include "store/progress.h"
#include "store/text_format.h"

namespace velk {
namespace {

constexpr ProgressTexts kTuneTexts{"Tuning Settings", "", "Tuning Settings!"};
// The last number of each button is what AskTuneRequest gets back in chosen, so it must agree with
// the mapping there.
constexpr ChoiceButton kObjectiveButtons[] = {
    {1001, "Highest Accuracy", 0}, {1002, "Fewest Rows Kept", 1}, {1003, "Balanced", 2}};
constexpr ChoiceDialog kObjectiveDialog{"TuneObjectiveBox", "Tuning Objective", "Best Setting", kObjectiveButtons};
constexpr EditBox kVotesBoxes[] = {{1003, "Nearest Instances that Vote (2 to 99)"}};
constexpr EditDialog kVotesDialog{"FallbackVotesBox", "Fallback Vote", kVotesBoxes};
constexpr std::uint32_t kDefaultVotes = 3;
constexpr EditBox kRowBoxes[] = {{1003, "Setting (its row in the table, 1 for the first)"}};
constexpr EditDialog kRowDialog{"TunedSettingBox", "Use Tuned Setting", kRowBoxes};
// This bounds what may be typed for any table; UseTunedSetting then compares the number with the
// rows the table really has.
inline constexpr ValueRange kTunedRowRange{true, 1, kMaxTuningRows, "a whole number from 1 to 100000"};
constexpr EditBox kGridBoxes[] = {{1003, "Grid File (empty or default: the default grid)"}};
constexpr EditDialog kGridDialog{"TuningGridBox", "Tuning Grid", kGridBoxes};

// Typed instead of a grid file: back to the default grid.
constexpr std::string_view kDefaultGridWord = "default";

// The grid file chosen for this session; none: the default grid.
std::optional<std::string>& GridFile() {
  // The one string is made at the first call and shared by the tuning handlers. It lives outside
  // the Session and its workbench, so restoring a stopped command's snapshot leaves the chosen
  // grid file alone.
  static std::optional<std::string> file;
  return file;
}

// The grid in force: the default one (the balanced objective's with a vote
// beside the session's fallback), or the grid file's over it.
Status GridInForce(const Session& s, TuningObjective objective, TuningGrid& grid) {
  grid = objective == TuningObjective::Balanced ? BalancedTuningGrid(s.wb.settings) : DefaultTuningGrid(s.wb.settings);
  if (!GridFile()) return Status::Ok();
  // The file is read again at each use, not just when chosen, so a change to it counts from the
  // next tuning, and a file that no longer reads makes that tuning fail.
  return ReadTuningGrid(*GridFile(), grid);
}

struct TuneRequest {
  std::string dataBase;
  std::string resultBase;
  FoldChoice choice;
  TuningObjective objective = TuningObjective::Accuracy;
};

// The data set and the result file, then the folds (K or a fold file) and
// the objective; false when no file was chosen.
bool AskTuneRequest(Session& s, TuneRequest& request) {
  // The result file is asked for only once a data set has been chosen. A false return leaves the
  // folds and the objective unasked.
  if (!s.ChooseDataSet(request.dataBase) || !s.ChooseSave(s.wb.ResultName, kFilterOutput)) return false;
  request.resultBase = s.wb.ResultName;
  FoldChoice& choice = request.choice;
  TuningObjective& objective = request.objective;
  // Ten folds are offered, and the text stays so unless the dialog changes it.
  std::vector<std::string> texts = {"10"};
  s.ui.RunEditDialog(kCrossValidationDialog, texts);
  int chosen = 0;
  s.ui.RunChoiceDialog(kObjectiveDialog, chosen);
  // Any number other than 1 or 2, the initial 0 included, means the highest accuracy.
  objective = chosen == 1   ? TuningObjective::Compact
              : chosen == 2 ? TuningObjective::Balanced
                            : TuningObjective::Accuracy;
  choice.seed = s.wb.FoldSeed;
  // The one text serves two purposes: "10" is taken as a number of folds, while a text that
  // IsFoldCount turns down, such as "folds.txt", becomes the path of a fold file.
  if (!IsFoldCount(texts[0], choice.folds)) choice.foldFile = texts[0];
  return true;
}

Status TuneDataSet(Session& s, const std::string& dataBase, const std::string& resultBase, const FoldChoice& choice,
                   TuningObjective objective, TuningFigures& figures) {
  TuningGrid grid;
  // The grid comes first, so an unreadable grid file ends the command before any folds are
  // planned.
  if (Status read = GridInForce(s, objective, grid); !read) return read;
  CrossValidationPlan plan;
  if (Status planned = PlanCrossValidation(s.wb, dataBase, resultBase, choice, plan); !planned) return planned;
  // All settings are tried on the one plan, so their accuracies are compared on the same folds.
  // The address of the stop flag goes along because the flag can change while the work runs.
  if (Status tuned = TuneOnPlan(plan, GridSettings(grid), TrainingThreads(s.wb.training), &s.wb.stopRequested,
                                objective, figures);
      !tuned) {
    return tuned;
  }
  // The number of folds comes from the plan and not from the request, which has no typed count
  // when a fold file was named.
  figures.folding = FoldingText(choice, plan.assignment.folds);
  // This point is reached only after a complete tuning, so a failed or stopped one does not get to
  // save its figures here.
  return SaveTuning(figures, BareName(dataBase), resultBase);
}

void Tune(Session& s) {
  TuneRequest request;
  if (!AskTuneRequest(s, request)) return s.Fail("Can not tune the settings.");
  BusyScope busy(s);
  s.PrepareDisplay(kTuneTexts);
  TuningFigures figures;
  // The work gets references to the request and the figures, which stay valid because this call
  // returns only when the work is over. TuningWrites names the outputs that a stop must not put in
  // place.
  const Status status = s.TimedStoppable(
      TuningWrites(request.resultBase), [&] {
        return TuneDataSet(s, request.dataBase, request.resultBase, request.choice, request.objective, figures);
      });
  ClearDisplay(s.wb);
  // The busy state ends before any box is shown, the failure box included; the scope's destructor
  // then has nothing left to do.
  busy.End();
  if (!s.Succeeded(status)) return;
  // The index best may be used only now that the tuning is known to have succeeded.
  const TunedSetting& best = figures.settings[figures.best];
  // The settings change here, after the timed work, so a tuning that failed or was stopped leaves
  // the earlier ones in force. The chosen setting is laid over the current settings.
  s.wb.settings = WithSetting(s.wb.settings, best.setting);
  s.ui.ShowMessage(Message{Format("Settings now in force: %s\nThe best of %zu settings: accuracy %f %% (%u errors in "
                                  "%u examples), standard deviation %f, mean kept %.1f",
                                  SettingText(best.setting).c_str(), figures.settings.size(), best.accuracy,
                                  best.errors, best.tested, best.sd, best.meanKept),
                           Format("Tuning Results for %s: %s", BareName(request.dataBase).c_str(), figures.folding.c_str()),
                           MessageIcon::Information});
  // This comes on top of the box above: with ShowFiles on the report opens in the viewer,
  // otherwise a second, short box appears.
  s.ReportOrOpen("Tuned Settings.", request.resultBase, ".tune.out");
}

// Unlike Tune, this leaves the settings in force as they are: the setting tuned for each fold is
// only reported.
void CrossValidateTunedInstances(Session& s) {
  TuneRequest request;
  if (!AskTuneRequest(s, request)) return s.Fail("Can not cross-validate instances.");
  BusyScope busy(s);
  s.PrepareDisplay(kTuneTexts);
  CrossValidationFigures figures;
  // The previous result is dropped before the work starts, so it can not be taken for this
  // command's.
  s.figures = {};
  std::vector<FoldChoiceOfSettings> chosen;
  const Status status = s.TimedStoppable(CrossValidateTunedWrites(request.resultBase, request.choice), [&] {
    TuningGrid grid;
    // Reading the grid inside the timed work sends its failure down the same path as a failure of
    // the cross-validation.
    if (Status read = GridInForce(s, request.objective, grid); !read) return read;
    return CrossValidateTuned(s.wb, request.dataBase, request.resultBase, request.choice, GridSettings(grid), request.objective, figures, chosen);
  });
  // The figures are stored before the status is looked at, so what was finished is kept when the
  // run fails. Heading is called after the timing and so carries this run's seconds.
  s.figures = CrossValidationResultOf(s.Heading(request.dataBase), std::move(figures));
  ClearDisplay(s.wb);
  busy.End();
  if (!s.Succeeded(status)) return;
  // The local figures were moved from above, so the texts below must read the stored result.
  const CrossValidationResult& result = std::get<CrossValidationResult>(s.figures);
  std::string text = CrossValidationSummary(result.figures, result.matrix);
  text += "\nSettings chosen inside each fold's training part:\n";
  for (const FoldChoiceOfSettings& c : chosen) text += Format("Fold %u: %s\n", c.fold, SettingText(c.chosen.setting).c_str());
  s.ui.ShowMessage(Message{std::move(text),
                           Format("Cross-Validation Results for %s: %s", result.heading.dataName.c_str(),
                                  result.figures.folding.c_str()),
                           MessageIcon::Information});
  s.ReportOrOpen("Cross-validated Instances.", request.resultBase, ".cv.out");
}

// The row of a tuning's table, by its number (the best one offered), put in
// force as its six settings typed one by one would.
void UseTunedSetting(Session& s) {
  // The choice goes into a local string, so the workbench's own result name stays as it was.
  std::string base;
  if (!s.ChooseOpen(base, kFilterOutput)) return s.Fail("Can not use a tuned setting.");
  const std::string table = TuningTablePath(s.ChosenPath);
  std::vector<TuningTableRow> rows;
  // The status is held back until the row has been asked for. After a failed read the dialog still
  // runs, and the failure is shown once it returns.
  const Status read = ReadTuningRowsFile(table, rows);
  const auto best = std::find_if(rows.begin(), rows.end(), [](const TuningTableRow& r) { return r.best; });
  // Positions count from 0 and rows from 1: a best row at position 4 is offered as "5". Without a
  // marked row, 1 is offered.
  std::vector<std::string> texts = {std::to_string(best == rows.end() ? 1 : best - rows.begin() + 1)};
  s.ui.RunEditDialog(kRowDialog, texts);
  if (!s.Succeeded(read)) return;
  // The text must pass the range check before it is parsed. That also makes the number at least 1,
  // so the subtraction for the index below can not wrap around.
  if (const std::string why = CheckTypedValue(texts[0], kTunedRowRange); !why.empty()) {
    return s.Fail("The setting's row " + why + ".");
  }
  const auto number = static_cast<std::size_t>(ParseDialogInteger(texts[0]));
  // A number can be in the typed range and still be beyond this table: 60 is refused when there
  // are 48 rows, and an empty table refuses every number.
  if (number > rows.size()) {
    return s.Fail(Format("The tuning table \"%s\" has %zu settings, not %zu.", table.c_str(), rows.size(), number));
  }
  const TuningTableRow& row = rows[number - 1];
  s.wb.settings = WithSetting(s.wb.settings, row.setting);
  s.Report(Format("Settings now in force: %s\nSetting %zu of %zu in %s: accuracy %f %%, standard deviation %f, "
                  "mean kept %.1f (%.2f %%)",
                  SettingText(row.setting).c_str(), number, rows.size(), BareName(table).c_str(), row.accuracy, row.sd,
                  row.meanKept, row.keptPercent));
}

// An example no neighbourhood contains goes to the nearest instance, the
// rule of the reports...
void FallbackNearest(Session& s) {
  // Zero votes stands for the nearest instance; SaveSetup writes a fallback line only from 2 votes
  // up.
  s.wb.settings.FallbackVotes = 0;
  s.Report("Examples outside every neighbourhood go to the nearest instance.");
}

// ... or to the class a vote of the K nearest chooses.
void FallbackVote(Session& s) {
  // The present number of votes is offered, but at least 3: a fallback of 0 offers "3", one of 9
  // offers "9".
  std::vector<std::string> texts = {std::to_string(std::max(s.wb.settings.FallbackVotes, kDefaultVotes))};
  s.ui.RunEditDialog(kVotesDialog, texts);
  if (const std::string why = CheckTypedValue(texts[0], kFallbackVotesRange); !why.empty()) {
    return s.Fail("The number of votes " + why + ".");
  }
  const auto votes = static_cast<std::uint32_t>(ParseDialogInteger(texts[0]));
  // A vote of one is the nearest instance itself, so 1 is stored as 0 and the two forms do not
  // differ in the settings.
  s.wb.settings.FallbackVotes = votes < 2 ? 0 : votes;
  s.Report(votes < 2 ? "Examples outside every neighbourhood go to the nearest instance."
                     : Format("Examples outside every neighbourhood go to the class a vote of the %u nearest "
                              "instances chooses.",
                              votes));
}

void TuningGridFile(Session& s) {
  std::vector<std::string> texts = {GridFile().value_or("")};
  s.ui.RunEditDialog(kGridDialog, texts);
  // The comparison is with the bare word, so a grid file that is itself called default has to be
  // typed with a folder, as in "./default".
  if (texts[0].empty() || texts[0] == kDefaultGridWord) {
    GridFile().reset();
    return s.Report("The default tuning grid is in force.");
  }
  // This reading is a trial that also gives the count for the message; the grid itself is thrown
  // away. The balanced objective starts from another grid, so its count can differ from the one
  // shown.
  TuningGrid grid = DefaultTuningGrid(s.wb.settings);
  if (Status read = ReadTuningGrid(texts[0], grid); !s.Succeeded(read)) return;
  // The path is stored only after the file has been read, so a file that fails leaves the earlier
  // choice in force.
  GridFile() = texts[0];
  s.Report(Format("The tuning grid \"%s\" is in force: %zu settings.", texts[0].c_str(), GridSettings(grid).size()));
}

// The order matters: the initial value of OBJECTIVE is found by using the TuningObjective value as
// an index here, and the words follow the order of the dialog's buttons.
constexpr std::string_view kObjectiveWords[] = {"accuracy", "compact", "balanced"};
// Both "tune" and "cv tune" take these arguments, in the order in which AskTuneRequest asks its
// questions, so a change to one side needs the same change to the other.
constexpr Argument kTuneArguments[] = {
    {.kind = Argument::Kind::File, .name = "PATH", .meaning = "the data set: an instance file, a CSV or an ARFF file",
     .extensions = "net csv arff"},
    {.kind = Argument::Kind::File, .name = "RESULTPATH", .meaning = "the base name of the tuning's reports",
     .extensions = "out"},
    {.kind = Argument::Kind::Text, .name = "FOLDS", .meaning = "the number of folds, from 2 to 100, or a fold file"},
    {.kind = Argument::Kind::Choice, .name = "OBJECTIVE", .choices = kObjectiveWords, .optional = true,
     .meaning = "accuracy: the most accurate setting; compact: the one keeping fewest rows within one standard "
                "deviation of the most accurate; balanced: as compact, at most twice the errors of the most "
                "accurate, each setting also with a vote of 9 outside every neighbourhood",
     .initial = [] { return std::string(kObjectiveWords[static_cast<std::size_t>(TuneRequest{}.objective)]); }}};
constexpr Argument kUseArguments[] = {
    {.kind = Argument::Kind::File, .name = "RESULTPATH",
     .meaning = "a tuning's report RESULT.tune.out (its table RESULT.tune.csv beside it)", .extensions = "out"},
    {.kind = Argument::Kind::Text, .name = "ROW", .range = &kTunedRowRange,
     .meaning = "the setting's row in the table, 1 for the first"}};
constexpr Argument kGridArguments[] = {
    {.kind = Argument::Kind::Text, .name = "GRIDFILE",
     .meaning = "the grid file, a line per parameter and its values; default: the default grid"}};

constexpr Argument kVotesArguments[] = {
    {.kind = Argument::Kind::Text, .name = "K", .range = &kFallbackVotesRange,
     .meaning = "the nearest instances that vote, each weighing the inverse of its distance"}};

// Each row ties a command number to its menu place, typed words, arguments, help text, handler and
// dialog. The words, the arguments and the handler's questions have to change together.
constexpr Command kRows[] = {
    {kTuneCommand, {"Test", "", "Tune..."}, "tune", kTuneArguments,
     "cross-validate every setting of the tuning grid and keep the best", nullptr, Tune, &kObjectiveDialog},
    {kUseTunedSettingCommand, {"Test", "", "Use Tuned Setting..."}, "tune use", kUseArguments,
     "put in force the setting of a row of a tuning's table", nullptr, UseTunedSetting, &kRowDialog},
    {kCrossValidateTunedCommand, {"Test", "", "Cross-Validate Tuned..."}, "cv tune", kTuneArguments,
     "cross-validate with the settings tuned inside each fold's training part", nullptr,
     CrossValidateTunedInstances, &kObjectiveDialog},
    {kTuningGridCommand, {"Test", "", "Tuning Grid..."}, "tune grid", kGridArguments,
     "choose the grid file of the settings Tune tries (default: the default grid)", nullptr, TuningGridFile, &kGridDialog},
    {kFallbackNearestCommand, {"Parameters", "Fallback", "Nearest Instance"}, "fallback nearest", {},
     "outside every neighbourhood: the nearest instance (the default)", nullptr,
     FallbackNearest, {}},
    {kFallbackVoteCommand, {"Parameters", "Fallback", "Vote of the Nearest..."}, "fallback vote", kVotesArguments,
     "outside every neighbourhood: a vote of the K nearest instances", nullptr, FallbackVote,
     &kVotesDialog},
};

}  // namespace

// The span only points at the table, which is valid for the whole run because kRows has static
// storage.
std::span<const Command> TuningCommands() { return kRows; }

}  // namespace velk
