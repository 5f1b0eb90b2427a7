// Rule import: the file read as text, parsed into rows aside, and the rows
// appended to the table only when the whole file was read.
#include "rules/rule_import.h"

#include <algorithm>
#include <fstream>
#include <ios>
#include <iterator>
#include <new>
#include <optional>
#include <string_view>

#include "rules/rule_parser.h"
#include "store/file_names.h"
#include "store/input_file.h"
#include "store/row_allocation.h"
#include "store/text_format.h"

namespace velk {
namespace {

// The whole stream with each CR LF pair read as LF; false when reading failed.
bool ReadAsText(std::istream& in, std::string& text) {
  text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  if (in.bad()) return false;
  std::size_t kept = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    text[kept++] = text[i];
  }
  text.resize(kept);
  return true;
}

// Makes `block` hold at least `size` values; existing values stay.
void GrowTo(RowAllocation& rows, std::vector<double>& block, std::size_t size) {
  if (block.size() < size) AppendRowValues(rows, block, size - block.size());
}

// Appends the parsed rows after row NumInstances-1: active, with the
// `processed` flag the slot already held. A failure leaves the table as it was.
Status AppendRows(RowAllocation& rowAllocation, InstanceTable& table, const ParsedRules& rules) {
  const std::size_t first = table.NumInstances;
  const std::size_t rows = rules.rows;
  const std::size_t inputsBefore = table.inputValues.size();
  const std::size_t radiiBefore = table.radiusValues.size();
  const std::size_t outputsBefore = table.outputValues.size();
  const char* vector = "inputs";
  try {
    table.EnsureFlagRows(first + rows);
    GrowTo(rowAllocation, table.inputValues, (first + rows) * table.NumInputs);
    vector = "radii";
    GrowTo(rowAllocation, table.radiusValues, (first + rows) * table.NumInputs);
    vector = "outputs";
    GrowTo(rowAllocation, table.outputValues, (first + rows) * table.NumOutputs);
  } catch (const std::bad_alloc&) {
    // Shrinking never allocates; the rows beyond NumInstances are not part
    // of the table, the flag arrays may keep their new length.
    table.inputValues.resize(std::max(inputsBefore, first * table.NumInputs));
    table.radiusValues.resize(std::max(radiiBefore, first * table.NumInputs));
    table.outputValues.resize(std::max(outputsBefore, first * table.NumOutputs));
    return Status::OutOfMemory(Format("Out of Memory when loading Instances (%s).", vector));
  }
  std::copy(rules.inputs.begin(), rules.inputs.end(), table.inputs(first));
  std::copy(rules.radii.begin(), rules.radii.end(), table.radii(first));
  std::copy(rules.outputs.begin(), rules.outputs.end(), table.outputs(first));
  std::fill_n(table.activeFlags.begin() + static_cast<std::ptrdiff_t>(first), rows, 1);
  table.NumInstances = static_cast<std::uint32_t>(first + rows);
  return Status::Ok();
}

// The named rules Extract writes beside the rule file go by the names of
// the table they came from; a table without names would read every name as
// Feature_0 or Output_0.
Status RefuseNamedRulesWithoutNames(const Workbench& wb, const std::string& fileName) {
  constexpr std::string_view kNamedEnd = ".named.rul";
  if (fileName.size() < kNamedEnd.size() ||
      fileName.compare(fileName.size() - kNamedEnd.size(), kNamedEnd.size(), kNamedEnd) != 0) {
    return Status::Ok();
  }
  const std::optional<DataSchema>& schema = wb.named.schema;
  if (schema && schema->InputCount() == wb.table.NumInputs && schema->OutputCount() == wb.table.NumOutputs) {
    return Status::Ok();
  }
  return Status::Fail(Format("The rule file \"%s\" names inputs and classes, and the table has no names to match "
                             "them: create the instances from a CSV or ARFF file, or load a model saved with its "
                             "schema, first; or import the rule file that gives them by index.",
                             fileName.c_str()));
}

}  // namespace

Status ReadRuleFile(Workbench& wb, std::istream& in, const std::string& fileName) {
  if (Status s = RefuseNamedRulesWithoutNames(wb, fileName); !s) return s;
  std::string text;
  try {
    if (Status s = ReadOrCannotRead("rule file", fileName,
                                    [&] { return ReadAsText(in, text) ? Status::Ok() : CannotRead("rule file", fileName); });
        !s) {
      return s;
    }
  } catch (const std::bad_alloc&) {
    return Status::OutOfMemory(Format("Out of Memory when reading the rule file \"%s\".", fileName.c_str()));
  }
  const std::uint32_t before = wb.table.NumInstances;
  ParsedRules rules;
  if (Status s = ParseRules(wb, text, rules); !s) return s;
  if (Status s = AppendRows(wb.rowAllocation, wb.table, rules); !s) return s;
  wb.settings.InstancesBeforeImport = before;
  return Status::Ok();
}

Status ImportRules(Workbench& wb, const std::string& base) {
  const std::string fileName = WithExtension(base, ".rul");
  return ReadInputFile(fileName, "rule file", [&](std::istream& in) { return ReadRuleFile(wb, in, fileName); });
}

}  // namespace velk
