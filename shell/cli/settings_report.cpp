// The settings report, as text and as JSON fields.
#include "shell/cli/settings_report.h"

#include "store/file_names.h"
#include "store/text_format.h"

namespace velk::cli {
namespace {

const char* ModeWord(const Settings& s) { return s.LEARN_MODE == kVelk2 ? "velk2" : "velk1"; }

const char* MeasureWord(const Settings& s) {
  switch (s.DistanceMeasure) {
    case kEuclidian:
      return "euclidian";
    case kSquare:
      return "square";
    default:
      return "hamming";
  }
}

const char* OnOff(int value) { return value ? "on" : "off"; }

std::string Count(std::uint32_t n, const char* thing) { return Format("%u %s%s", n, thing, n == 1 ? "" : "s"); }

}  // namespace

std::string SettingsText(const Workbench& wb) {
  const Settings& s = wb.settings;
  std::string text = Format("mode %s\nmeasure %s\nlearning %g %g %g\nruns %d\n", ModeWord(s), MeasureWord(s), s.ALPHA,
                            s.DELTA, s.EPSILON, s.MAX_RUNS);
  text += Format("partitions %u %u %u\ndisplayinfo %s\nshowfiles %s\n", s.PartitionStart, s.PartitionEnd,
                 s.PartitionStep, OnOff(s.DisplayInfo), OnOff(s.ShowFiles));
  const InstanceTable& t = wb.table;
  if (t.NumInstances == 0 && t.NumInputs == 0 && t.NumOutputs == 0) {
    text += "data set: none loaded\n";
  } else {
    text += "data set " + BareName(wb.DataSetName) + ": " + Count(t.NumInstances, "instance") + ", " +
            Count(t.NumInputs, "input") + ", " + Count(t.NumOutputs, "output") + "\n";
  }
  return text;
}

void AddSettingsFields(const Workbench& wb, JsonLine& line) {
  const Settings& s = wb.settings;
  line.Add("mode", ModeWord(s))
      .Add("measure", MeasureWord(s))
      .Add("alpha", s.ALPHA)
      .Add("delta", s.DELTA)
      .Add("epsilon", s.EPSILON)
      .Add("runs", s.MAX_RUNS)
      .Add("partitionStart", s.PartitionStart)
      .Add("partitionEnd", s.PartitionEnd)
      .Add("partitionStep", s.PartitionStep)
      .Add("displayInfo", s.DisplayInfo != 0)
      .Add("showFiles", s.ShowFiles != 0)
      .Add("dataSet", BareName(wb.DataSetName))
      .Add("instances", wb.table.NumInstances)
      .Add("inputs", wb.table.NumInputs)
      .Add("outputs", wb.table.NumOutputs);
}

}  // namespace velk::cli
