// Result figures in JSON, field by field.
#include "shell/cli/result_fields.h"

#include <optional>
#include <string>
#include <string_view>

#include "learn/confusion_matrix.h"
#include "shell/cli/json_line.h"
#include "shell/command_numbers.h"
#include "shell/result_history.h"

namespace velk::cli {
namespace {

bool StartsWith(const std::string& text, std::string_view prefix) { return text.rfind(prefix, 0) == 0; }

const char* ModeName(LearnMode learnMode) { return learnMode == LearnMode::Velk2 ? "VELK-2" : "VELK-1"; }

// A training's figures from its record, the one the box shows.
void AddTraining(const TrainingRecord& r, JsonLine& line) {
  line.Add("mode", ModeName(r.learnMode))
      .Add("instances", r.totalInstances)
      .Add("inputs", r.inputCount)
      .Add("outputs", r.outputCount)
      .Add("removed", r.removedInstances)
      .Add("kept", r.totalInstances - r.removedInstances)
      .Add("features", r.remainingFeatures);
}

void AddAccuracy(const AccuracyRecord& r, JsonLine& line) {
  line.Add("mode", ModeName(r.learnMode))
      .Add("tested", r.patternsTested)
      .Add("errors", r.misclassified)
      .Add("accuracy", r.accuracy);
}

// What a training or a test just recorded, read from the workbench as the
// record was; nothing for a box of another command.
std::optional<TrainingRecord> TrainingShown(Application& app, int command) {
  const Workbench& wb = app.workbench();
  if (command == kTrainCommand) {
    return TrainingRecord{0, 0, 0, wb.table.NumInstances, wb.table.NumInputs, wb.table.NumOutputs,
                          wb.results.NumRemoved, RemainingFeatures(wb), wb.settings.LEARN_MODE, {}};
  }
  const ResultHistory& h = app.resultHistory();
  const long k = static_cast<long>(command) - kFirstTrainingItem;
  if (k >= 0 && k < static_cast<long>(h.TrainingRecordCount)) return h.training[static_cast<std::size_t>(k)];
  return std::nullopt;
}

std::optional<AccuracyRecord> AccuracyShown(Application& app, int command) {
  const Workbench& wb = app.workbench();
  if (command == kCheckAccuracyCommand) {
    return AccuracyRecord{0, 0, 0, wb.results.NumTested, wb.results.NumErrors, wb.results.TestAccuracy,
                          wb.settings.LEARN_MODE, {}};
  }
  const ResultHistory& h = app.resultHistory();
  const long k = static_cast<long>(command) - kFirstAccuracyItem;
  if (k >= 0 && k < static_cast<long>(h.AccuracyRecordCount)) return h.accuracy[static_cast<std::size_t>(k)];
  return std::nullopt;
}

std::string RunsJson(const PartitionSizeFigures& size) {
  std::string runs = "[";
  for (const RunFigures& r : size.runs) {
    if (runs.size() > 1) runs += ", ";
    runs += JsonLine().Add("accuracy", r.accuracy).Add("kept", r.kept).Add("tested", r.tested).Add("errors", r.errors).str();
  }
  return runs + "]";
}

void AddRandomTest(const RandomTestFigures& figures, JsonLine& line) {
  std::string sizes = "[";
  for (const PartitionSizeFigures& size : figures.sizes) {
    if (sizes.size() > 1) sizes += ", ";
    sizes += JsonLine()
                 .Add("partitionSize", size.partitionSize)
                 .Add("averageAccuracy", size.averageAccuracy)
                 .AddRaw("runs", RunsJson(size))
                 .str();
  }
  line.AddRaw("sizes", sizes + "]");
}

void AddBatch(const BatchFigures& figures, JsonLine& line) {
  std::string sets = "[";
  for (const BatchDataSetFigures& d : figures.dataSets) {
    if (sets.size() > 1) sets += ", ";
    sets += JsonLine().Add("name", d.name).Add("instances", d.instances).Add("kept", d.kept).str();
  }
  line.AddRaw("dataSets", sets + "]");
}

// The classes by their labels, the matrix (rows actual, columns predicted,
// the last column unclassified) and each class's figures.
void AddMatrix(const ConfusionMatrix& matrix, JsonLine& line) {
  std::string classes = "[", rows = "[", perClass = "[";
  for (std::size_t c = 0; c < matrix.labels.size(); ++c) {
    if (c > 0) classes += ", ";
    classes += JsonString(matrix.labels[c]);
  }
  for (std::size_t r = 0; r < matrix.counts.size(); ++r) {
    if (r > 0) rows += ", ";
    rows += "[";
    for (std::size_t c = 0; c < matrix.counts[r].size(); ++c) {
      if (c > 0) rows += ", ";
      rows += std::to_string(matrix.counts[r][c]);
    }
    rows += "]";
  }
  for (const ClassFigures& f : ComputeClassFigures(matrix).classes) {
    if (perClass.size() > 1) perClass += ", ";
    perClass += JsonLine()
                    .Add("class", f.label)
                    .Add("precision", f.precision)
                    .Add("recall", f.recall)
                    .Add("f1", f.f1)
                    .Add("support", f.support)
                    .str();
  }
  line.AddRaw("classes", classes + "]").AddRaw("matrix", rows + "]").AddRaw("perClass", perClass + "]");
}

void AddCrossValidation(const CrossValidationFigures& figures, JsonLine& line) {
  std::string folds = "[";
  std::uint32_t tested = 0, errors = 0;
  for (const FoldFigures& f : figures.folds) {
    if (folds.size() > 1) folds += ", ";
    folds += JsonLine()
                 .Add("fold", f.fold)
                 .Add("tested", f.tested)
                 .Add("errors", f.errors)
                 .Add("accuracy", f.accuracy)
                 .Add("kept", f.kept)
                 .str();
    tested += f.tested;
    errors += f.errors;
  }
  line.Add("folding", figures.folding).Add("tested", tested).Add("errors", errors).AddRaw("folds", folds + "]");
  AddMatrix(PooledMatrix(figures), line);
}

}  // namespace

void AddResultFields(Application& app, int command, const Message& box, JsonLine& line) {
  if (StartsWith(box.caption, "Training Results")) {
    if (const auto record = TrainingShown(app, command)) AddTraining(*record, line);
  } else if (StartsWith(box.caption, "Accuracy Results")) {
    if (const auto record = AccuracyShown(app, command)) AddAccuracy(*record, line);
    if (command == kCheckAccuracyCommand && !app.lastTestMatrix().counts.empty()) AddMatrix(app.lastTestMatrix(), line);
  } else if (command == kCrossValidateCommand && StartsWith(box.caption, "Cross-Validation Results")) {
    AddCrossValidation(app.lastCrossValidationFigures(), line);
  } else if (command == kRandomTestingCommand && box.caption == "Success") {
    AddRandomTest(app.lastRandomTestFigures(), line);
  } else if (command == kBatchTrainingCommand && box.caption == "Success") {
    AddBatch(app.lastBatchFigures(), line);
  }
}

}  // namespace velk::cli
