// The choices for reading CSV and ARFF files — the class, its outputs,
// missing values, scaling — and the export of the table with its names.
#include "shell/named_data_commands.h"

#include <algorithm>

#include "shell/command_numbers.h"
#include "shell/command_registry.h"
#include "shell/file_selection.h"
#include "shell/session.h"
#include "store/file_names.h"
#include "store/table_export.h"
#include "store/text_format.h"

namespace velk {
namespace {

// Sets how the next CSV or ARFF file is read and exports the loaded table. The setting commands
// write only to s.wb.named.options, so a table already loaded stays as it is until a file is read
// again. Three of them share Choose, which carries an enum through a choice dialog. The functions
// at the end make texts for other commands, and ParseIgnoreText reads back what IgnoreText writes.
constexpr EditBox kClassBoxes[] = {{1003, "Class attribute (empty: the last)"}};
constexpr EditDialog kClassDialog{"ClassBox", "Class Attribute", kClassBoxes};
// The last number of each button is the value Choose casts to the enum, and the same value picks
// the word in kOutputsWords further down. Buttons, words and enum have to keep one order; the same
// holds for missing values and scaling.
constexpr ChoiceButton kOutputsButtons[] = {{1001, "Class Index", 0}, {1002, "One Output per Class", 1}};
constexpr ChoiceDialog kOutputsDialog{"OutputsBox", "Select Class Outputs", "Outputs", kOutputsButtons};
constexpr ChoiceButton kMissingButtons[] = {{1001, "Refuse the File", 0}, {1002, "Drop the Row", 1}};
constexpr ChoiceDialog kMissingDialog{"MissingBox", "Select Missing Values", "Missing Values", kMissingButtons};
constexpr ChoiceButton kScaleButtons[] = {{1001, "None", 0}, {1002, "Minimum-Maximum", 1}, {1003, "Z-Score", 2}};
constexpr ChoiceDialog kScaleDialog{"ScaleBox", "Select Input Scaling", "Scaling", kScaleButtons};

// The choices apply to the next data set, test or classification file read.
void ClassAttribute(Session& s) {
  std::vector<std::string> texts = {s.wb.named.options.className};
  s.ui.RunEditDialog(kClassDialog, texts);
  // Empty text is stored as well and stands for the last column.
  s.wb.named.options.className = texts[0];
}

// The dialog works on a plain int, so the enum is copied out and back. The cast back checks no
// range, so each button has to carry a number the enum knows. If the dialog leaves the number
// alone, the value stays the same.
template <typename Enum>
void Choose(Session& s, const ChoiceDialog& dialog, Enum& value) {
  int field = static_cast<int>(value);
  s.ui.RunChoiceDialog(dialog, field);
  value = static_cast<Enum>(field);
}

void Outputs(Session& s) { Choose(s, kOutputsDialog, s.wb.named.options.outputs); }
void Missing(Session& s) { Choose(s, kMissingDialog, s.wb.named.options.missing); }
// A table read from an instance file is never scaled; the notice says how to ask for it.
Message UnscaledTableMessage() {
  return Message{"The scaling applies to CSV and ARFF files; the loaded table was not read from one and stays as "
                 "it is. To scale it, export it to a CSV file and create from that file.",
                 "Input Scaling", MessageIcon::Information};
}

void Scale(Session& s) {
  Choose(s, kScaleDialog, s.wb.named.options.scale);
  // The choice is already stored at this point and counts for later files. The notice appears only
  // if there are rows but no schema, that is, when the table did not come from a CSV or ARFF file.
  if (s.wb.table.NumInstances > 0 && !s.wb.named.schema) s.ui.ShowMessage(UnscaledTableMessage());
}

void Export(Session& s) {
  std::string base;
  if (!s.ChooseSave(base, kFilterNamed)) return s.Fail("Can not export instances.");
  // The full path as chosen is used, not base: the file dialogs drop the extension of their
  // filter, and here it tells .csv from .arff.
  const std::string path = s.ChosenPath;
  BusyScope busy(s);
  // Points into the session, or is null for a table without names. The schema must not be replaced
  // while the export runs.
  const DataSchema* schema = s.wb.named.schema ? &*s.wb.named.schema : nullptr;
  const Status status = ExportTable(s.wb.table, schema, path);
  busy.End();
  if (s.Succeeded(status)) s.Report("Exported Instances.");
}

constexpr Argument kClassArguments[] = {
    {.kind = Argument::Kind::Text, .name = "NAME",
     .meaning = "the column of the next CSV or ARFF file read that holds the class; empty: the last column"}};
constexpr std::string_view kOutputsWords[] = {"index", "onehot"};
constexpr Argument kOutputsArguments[] = {
    {.kind = Argument::Kind::Choice, .name = "OUTPUTS", .choices = kOutputsWords,
     .meaning = "index: one output holding the class's number; onehot: one output per class",
     .initial = [] { return std::string(kOutputsWords[static_cast<std::size_t>(DataOptions{}.outputs)]); }}};
constexpr std::string_view kMissingWords[] = {"refuse", "drop"};
constexpr Argument kMissingArguments[] = {
    {.kind = Argument::Kind::Choice, .name = "MISSING", .choices = kMissingWords,
     .meaning = "refuse a file with a missing value, or drop the rows that have one",
     .initial = [] { return std::string(kMissingWords[static_cast<std::size_t>(DataOptions{}.missing)]); }}};
constexpr std::string_view kScaleWords[] = {"none", "minmax", "zscore"};
constexpr Argument kScaleArguments[] = {
    {.kind = Argument::Kind::Choice, .name = "SCALE", .choices = kScaleWords,
     .meaning = "how the inputs are scaled: not at all, to [0, 1] by the training rows, or to mean 0 and "
                "standard deviation 1",
     .initial = [] { return std::string(kScaleWords[static_cast<std::size_t>(DataOptions{}.scale)]); }}};
constexpr Argument kExportPath[] = {{.kind = Argument::Kind::File, .name = "PATH",
                                     .meaning = "the file to write, its names and values in the original units",
                                     .extensions = "csv arff"}};

constexpr Command kRows[] = {
    {kExportCommand, {"Data", "", "Export"}, "export", kExportPath,
     "write the table with its names (.csv, .arff)", nullptr, Export, {}},
    {kClassAttributeCommand, {"Data", "", "Class ..."}, "class", kClassArguments,
     "name the class attribute of CSV and ARFF files", nullptr, ClassAttribute, &kClassDialog},
    {kClassOutputsCommand, {"Data", "", "Class Outputs"}, "outputs", kOutputsArguments,
     "one output holding the class index, or one per class", nullptr, Outputs, &kOutputsDialog},
    {kMissingValuesCommand, {"Data", "", "Missing Values"}, "missing", kMissingArguments,
     "refuse a file with a missing value, or drop its rows", nullptr, Missing, &kMissingDialog},
    {kInputScalingCommand, {"Data", "", "Input Scaling"}, "scale", kScaleArguments,
     "scale the inputs of CSV and ARFF data", nullptr, Scale, &kScaleDialog},
};

}  // namespace

Message DroppedRowsMessage(std::size_t dropped, const std::string& path) {
  return Message{Format("Left out %zu %s of \"%s\" with a missing value.", dropped, dropped == 1 ? "row" : "rows",
                        BareName(path).c_str()),
                 "Missing Values", MessageIcon::Information};
}

std::span<const Command> NamedDataCommands() { return kRows; }

// The comma goes in front of every name but the first, so "a" and "b" give "a,b". Names must be
// free of commas, as ParseIgnoreText splits at each one.
std::string IgnoreText(const std::vector<std::string>& names) {
  std::string text;
  for (const std::string& name : names) text += (text.empty() ? "" : ",") + name;
  return text;
}

std::vector<std::string> ParseIgnoreText(const std::string& text) {
  std::vector<std::string> names;
  std::size_t start = 0;
  // A missing comma counts as one at the end of the text, which puts start one past the size and
  // ends the loop. "a, b,,c" has 7 characters: the pieces start at 0, 2, 5 and 6, and the next
  // start, 8, is too large.
  while (start <= text.size()) {
    const std::size_t comma = std::min(text.find(',', start), text.size());
    std::string name = text.substr(start, comma - start);
    const std::size_t first = name.find_first_not_of(" \t");
    const std::size_t last = name.find_last_not_of(" \t");
    // No character other than a blank or tab means an empty piece, which is skipped.
    if (first != std::string::npos) {
      name = name.substr(first, last - first + 1);
      // The first of several equal names keeps its place, so the order is that of the text.
      if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
    }
    start = comma + 1;
  }
  return names;
}

}  // namespace velk
