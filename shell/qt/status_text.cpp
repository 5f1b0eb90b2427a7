// Composing the status bar's line from the workbench.
#include "shell/qt/status_text.h"

#include <cstdio>

#include "learn/measure_table.h"

namespace velk {
namespace {

std::string Shortest(double value) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%g", value);
  return buffer;
}

std::string BareName(const std::string& base) {
  const std::size_t slash = base.find_last_of('/');
  return slash == std::string::npos ? base : base.substr(slash + 1);
}

std::string_view MeasureName(Metric measure) {
  const NamedMeasure* named = FindMeasure(measure);
  return named != nullptr ? named->dialogName : "no measure";
}

}  // namespace

std::string StatusBarText(const Workbench& wb, bool trained) {
  const InstanceTable& t = wb.table;
  const Settings& s = wb.settings;
  std::string text;
  if (t.NumInstances == 0 && wb.DataSetName.empty()) {
    text = "No data set";
  } else {
    text = wb.DataSetName.empty() ? std::string("(unnamed)") : BareName(wb.DataSetName);
    text += " — " + std::to_string(t.NumInstances) + " instances";
    if (trained) text += " (" + std::to_string(CountActive(t)) + " kept)";
    text += ", " + std::to_string(t.NumInputs) + " inputs, " + std::to_string(t.NumOutputs) + " outputs";
  }
  text += " │ ";
  text += s.LEARN_MODE == LearnMode::Velk2 ? "VELK-2" : "VELK-1";
  text += " │ ";
  text += MeasureName(s.DistanceMeasure);
  text += " │ α " + Shortest(s.ALPHA) + "  δ " + Shortest(s.DELTA) + "  ε " + Shortest(s.EPSILON);
  text += " │ runs " + std::to_string(s.MAX_RUNS);
  return text;
}

}  // namespace velk
