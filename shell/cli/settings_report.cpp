// The settings report, as text and as JSON fields. The words of a choice
// are those its command takes, read from the command's registry row.
#include "shell/cli/settings_report.h"

#include "shell/named_data_commands.h"

#include <string_view>

#include "shell/command_numbers.h"
#include "shell/command_registry.h"
#include "shell/named_data_commands.h"
#include "store/file_names.h"
#include "store/text_format.h"

namespace velk::cli {
namespace {

// The word command `number` takes for the choice `value`.
std::string ChoiceWord(int number, int value) {
  const Command* command = FindCommand(number);
  // Without a registry row or an argument there is no word to look up, and the bare number is
  // shown. The check also keeps front() from being called on an empty span.
  if (!command || command->arguments.empty()) return std::to_string(value);
  const auto choices = command->arguments.front().choices;
  // The choice's value is the index into the words, so the enumerators and the registry's words
  // must keep the same order. A value outside them, such as 2 with two words, is shown as "2".
  if (value < 0 || static_cast<std::size_t>(value) >= choices.size()) return std::to_string(value);
  return std::string(choices[static_cast<std::size_t>(value)]);
}

const char* OnOff(int value) { return value ? "on" : "off"; }

// The plural is a plain "s": "1 input", "0 inputs", "3 inputs".
std::string Count(std::uint32_t n, const char* thing) { return Format("%u %s%s", n, thing, n == 1 ? "" : "s"); }

// The words both reports use, looked up in one place so that the text and the JSON agree.
struct Choices {
  std::string mode, measure, outputs, missing, scale;
};

Choices ChoicesOf(const Workbench& wb) {
  const DataOptions& o = wb.named.options;
  // Filled by position in the order the members are declared. All are strings, so a swapped pair
  // would still compile.
  return Choices{ChoiceWord(kLearnModeCommand, Number(wb.settings.LEARN_MODE)),
                 ChoiceWord(kDistanceMeasureCommand, Number(wb.settings.DistanceMeasure)),
                 ChoiceWord(kClassOutputsCommand, static_cast<int>(o.outputs)),
                 ChoiceWord(kMissingValuesCommand, static_cast<int>(o.missing)),
                 ChoiceWord(kInputScalingCommand, static_cast<int>(o.scale))};
}

// As the fallback commands take it.
std::string FallbackText(const Settings& s) {
  // Votes of 0 and 1 both read "nearest"; 3 reads "vote 3".
  return s.FallbackVotes >= 2 ? Format("vote %u", s.FallbackVotes) : std::string("nearest");
}

// All three sizes must be 0: a table with inputs but no instances still counts as loaded.
bool NoTable(const InstanceTable& t) { return t.NumInstances == 0 && t.NumInputs == 0 && t.NumOutputs == 0; }

}  // namespace

std::string SettingsText(const Workbench& wb) {
  const Settings& s = wb.settings;
  const Choices c = ChoicesOf(wb);
  std::string text = "mode " + c.mode + "\nmeasure " + c.measure + "\n";
  // %g gives up to six significant digits and drops trailing zeros, so 0.050 appears as 0.05.
  text += Format("learning %g %g %g\n", s.ALPHA, s.DELTA, s.EPSILON);
  // Told, as the columns to ignore are, when it is not the default.
  if (s.FallbackVotes >= 2) text += "fallback " + FallbackText(s) + "\n";
  text += Format("runs %d\npartitions %u %u %u\nthreads %u\n", s.MAX_RUNS, s.PartitionStart, s.PartitionEnd,
                 s.PartitionStep, wb.training.threads);
  text += Format("displayinfo %s\nshowfiles %s\n", OnOff(s.DisplayInfo), OnOff(s.ShowFiles));
  const std::string& className = wb.named.options.className;
  // An empty name stands for the last attribute. The text spells that out, while the JSON field
  // passes the empty name on.
  text += "class " + (className.empty() ? std::string("(the last attribute)") : className) + "\n";
  if (!wb.named.options.ignore.empty()) text += "ignore " + IgnoreText(wb.named.options.ignore) + "\n";
  text += "outputs " + c.outputs + "\nmissing " + c.missing + "\nscale " + c.scale + "\n";
  const InstanceTable& t = wb.table;
  if (NoTable(t)) {
    text += "data set: none loaded\n";
  } else {
    text += "data set " + BareName(wb.DataSetName) + ": " + Count(t.NumInstances, "instance") + ", " +
            Count(t.NumInputs, "input") + ", " + Count(t.NumOutputs, "output") + "\n";
  }
  return text;
}

void AddSettingsFields(const Workbench& wb, JsonLine& line) {
  const Settings& s = wb.settings;
  const Choices c = ChoicesOf(wb);
  // Unlike the text, which leaves out a default fallback, the line carries the same fields
  // whatever their values. The encoding is called "outputEncoding" because "outputs" is the number
  // of outputs here. With no table, "dataSet" is empty and the three counts are 0.
  line.Add("mode", c.mode)
      .Add("measure", c.measure)
      .Add("alpha", s.ALPHA)
      .Add("delta", s.DELTA)
      .Add("epsilon", s.EPSILON)
      .Add("fallback", FallbackText(s))
      .Add("runs", s.MAX_RUNS)
      .Add("partitionStart", s.PartitionStart)
      .Add("partitionEnd", s.PartitionEnd)
      .Add("partitionStep", s.PartitionStep)
      .Add("threads", static_cast<std::uint32_t>(wb.training.threads))
      .Add("displayInfo", s.DisplayInfo != 0)
      .Add("showFiles", s.ShowFiles != 0)
      .Add("class", wb.named.options.className)
      .Add("outputEncoding", c.outputs)
      .Add("missingValues", c.missing)
      .Add("scaling", c.scale)
      .Add("dataSet", NoTable(wb.table) ? std::string() : BareName(wb.DataSetName))
      .Add("instances", wb.table.NumInstances)
      .Add("inputs", wb.table.NumInputs)
      .Add("outputs", wb.table.NumOutputs);
}

}  // namespace velk::cli
