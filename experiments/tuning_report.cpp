// Texts of a tuning's table and report, and the one place that opens them.
#include "experiments/tuning_report.h"

#include <algorithm>

#include "learn/measure_table.h"
#include "store/atomic_file.h"
#include "store/files_in_order.h"
#include "store/file_names.h"
#include "store/text_format.h"

namespace velk {
namespace {

// Turns the figures of a tuning into a comma-separated table and a readable report, and saves both
// beside each other. The two texts take their words for mode, measure and fallback from the same
// helpers and their kept percentage from KeptPercent, so they agree on a setting. SaveTuning
// passes one writer per file to WriteFilesInOrder, the table first.
const char* ModeWord(LearnMode mode) { return mode == LearnMode::Velk2 ? "velk2" : "velk1"; }

std::string MeasureWord(Metric measure) {
  const NamedMeasure* m = FindMeasure(measure);
  // A measure without an entry in the name table is written as its number, so the column is not
  // left blank.
  return m != nullptr ? std::string(m->commandWord) : std::to_string(static_cast<int>(measure));
}

// The rows a fold trains on, averaged over the folds: every example is in
// exactly one test fold.
double MeanTrainingRows(const TuningFigures& figures, std::size_t folds) {
  // 150 examples in 10 folds give 150 * 9 / 10 = 135 rows.
  return folds == 0 ? 0.0 : figures.trainingRows * (static_cast<double>(folds) - 1) / static_cast<double>(folds);
}

double KeptPercent(const TuningFigures& figures, const TunedSetting& s) {
  const double rows = MeanTrainingRows(figures, figures.folds);
  // A single fold leaves 0 training rows, which would make this a division by zero. With 135
  // training rows, a mean of 27 kept gives 20 %.
  return rows == 0 ? 0.0 : 100.0 * s.meanKept / rows;
}

}  // namespace

// Votes 0 and 1 share one word, so the text does not tell them apart; 9 gives "vote9".
std::string FallbackWord(std::uint32_t votes) { return votes < 2 ? "nearest" : Format("vote%u", votes); }

std::string SettingText(const TuningSetting& setting) {
  // The strings behind the c_str() calls are temporaries that live until the whole expression
  // ends, so they outlast the call to Format.
  return Format("mode %s, measure %s, ALPHA %g, DELTA %g, EPSILON %g, fallback %s", ModeWord(setting.mode),
                MeasureWord(setting.measure).c_str(), setting.alpha, setting.delta, setting.epsilon,
                FallbackWord(setting.votes).c_str());
}

std::string SettingWords(const TuningSetting& setting) {
  return std::string(ModeWord(setting.mode)) + "," + MeasureWord(setting.measure);
}

void WriteTuningTable(std::ostream& out, const TuningFigures& figures) {
  // ReadTuningRows compares its first line with kTuningTableHeading character for character, so a
  // column changed here must change there, in kColumns and in ReadRow too.
  out << "mode,measure,alpha,delta,epsilon,fallback,accuracy,sd,mean_kept,kept_percent,seconds,front,best\n";
  for (std::size_t i = 0; i < figures.settings.size(); ++i) {
    const TunedSetting& s = figures.settings[i];
    // The front is sorted by rows kept, not by index, hence the linear search.
    const bool onFront = std::find(figures.front.begin(), figures.front.end(), i) != figures.front.end();
    out << Format("%s,%s,%.6f,%.6f,%.6f,%s,%.6f,%.6f,%.1f,%.2f,%.3f,%d,%d\n", ModeWord(s.setting.mode),
                  MeasureWord(s.setting.measure).c_str(), s.setting.alpha, s.setting.delta, s.setting.epsilon,
                  FallbackWord(s.setting.votes).c_str(), s.accuracy, s.sd, s.meanKept, KeptPercent(figures, s), s.seconds, onFront ? 1 : 0,
                  i == figures.best ? 1 : 0);
  }
}

const char* ObjectiveText(TuningObjective objective) {
  switch (objective) {
    case TuningObjective::Compact:
      return "fewest rows kept within one standard deviation of the most accurate";
    case TuningObjective::Balanced:
      return "fewest rows kept within one standard deviation of the most accurate and at most twice its errors";
    case TuningObjective::Accuracy:
      // Accuracy leaves the switch for the return below it, which also gives a text for a value
      // outside the enumerators.
      break;
  }
  return "accuracy (ties to fewer rows kept)";
}

void WriteTuningReport(std::ostream& out, const TuningFigures& figures, const std::string& dataSetName) {
  out << Format("Tuning of data set %s: %s\n", dataSetName.c_str(), figures.folding.c_str());
  out << Format("%zu settings, the best by %s\n\n", figures.settings.size(),
                ObjectiveText(figures.objective));
  // Needs at least one setting. TuneOnPlan clears the figures first and fills them only after
  // every fold has succeeded, so figures from a failed run have no element to index here.
  const TunedSetting& best = figures.settings[figures.best];
  out << "Best setting: " << SettingText(best.setting) << '\n';
  out << Format("Accuracy %f %% (%u errors in %u examples), standard deviation %f, mean kept %.1f (%.2f %%)\n\n",
                best.accuracy, best.errors, best.tested, best.sd, best.meanKept, KeptPercent(figures, best));
  out << "Settings that no other setting beats in both accuracy and rows kept:\n";
  // The widths repeat those of the row format below, such as 9 for ALPHA and 11 for the accuracy;
  // both must change together or the columns drift apart.
  out << Format("%-6s %-10s %9s %9s %9s %-8s %11s %10s %10s %8s\n", "mode", "measure", "ALPHA", "DELTA", "EPSILON",
                "fallback", "accuracy", "sd", "mean kept", "kept %");
  for (const std::size_t i : figures.front) {
    const TunedSetting& s = figures.settings[i];
    out << Format("%-6s %-10s %9.6f %9.6f %9.6f %-8s %11.6f %10.6f %10.1f %8.2f\n", ModeWord(s.setting.mode),
                  MeasureWord(s.setting.measure).c_str(), s.setting.alpha, s.setting.delta, s.setting.epsilon,
                  FallbackWord(s.setting.votes).c_str(), s.accuracy, s.sd, s.meanKept, KeptPercent(figures, s));
  }
}

Status SaveTuning(const TuningFigures& figures, const std::string& dataSetName, const std::string& resultBase) {
  // The writers capture the figures and the name by reference, so they are usable only until
  // SaveTuning returns.
  const std::vector<FileToWrite> files = {
      {WithExtension(resultBase, ".tune.csv"), "tuning table",
       [&](std::ostream& out) {
         WriteTuningTable(out, figures);
         return Status::Ok();
       }},
      {WithExtension(resultBase, ".tune.out"), "tuning report",
       [&](std::ostream& out) {
         WriteTuningReport(out, figures, dataSetName);
         return Status::Ok();
       }},
  };
  return WriteFilesInOrder(files, {});
}

// Builds the names as SaveTuning does and in the same order; a file added there has to be added
// here as well.
std::vector<std::string> TuningWrites(const std::string& resultBase) {
  return {WithExtension(resultBase, ".tune.csv"), WithExtension(resultBase, ".tune.out")};
}

}  // namespace velk
