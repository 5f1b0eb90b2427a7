// Result figures in JSON, field by field.
#include "shell/cli/result_fields.h"

#include <string>
#include <string_view>

#include "shell/command_numbers.h"
#include "shell/result_history.h"

namespace velk::cli {
namespace {

bool StartsWith(const std::string& text, std::string_view prefix) { return text.rfind(prefix, 0) == 0; }

void AddTraining(Workbench& wb, JsonLine& line) {
  const InstanceTable& t = wb.table;
  line.Add("mode", wb.settings.LEARN_MODE == kVelk2 ? "VELK-2" : "VELK-1")
      .Add("instances", t.NumInstances)
      .Add("inputs", t.NumInputs)
      .Add("outputs", t.NumOutputs)
      .Add("removed", wb.results.NumRemoved)
      .Add("kept", t.NumInstances - wb.results.NumRemoved)
      .Add("features", RemainingFeatures(wb));
}

void AddAccuracy(Workbench& wb, JsonLine& line) {
  line.Add("mode", wb.settings.LEARN_MODE == kVelk2 ? "VELK-2" : "VELK-1")
      .Add("tested", wb.results.NumTested)
      .Add("errors", wb.results.NumErrors)
      .Add("accuracy", wb.results.TestAccuracy);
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

}  // namespace

void AddResultFields(Application& app, int command, const Message& box, JsonLine& line) {
  if (command == kTrainCommand && StartsWith(box.caption, "Training Results")) {
    AddTraining(app.workbench(), line);
  } else if (command == kCheckAccuracyCommand && StartsWith(box.caption, "Accuracy Results")) {
    AddAccuracy(app.workbench(), line);
  } else if (command == kRandomTestingCommand && box.caption == "Success") {
    AddRandomTest(app.lastRandomTestFigures(), line);
  } else if (command == kBatchTrainingCommand && box.caption == "Success") {
    AddBatch(app.lastBatchFigures(), line);
  }
}

}  // namespace velk::cli
