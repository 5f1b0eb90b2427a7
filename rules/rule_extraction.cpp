// Rule extraction: each active row's box as one rule, its conditions only on
// the features it constrains, its consequent the output value (one output) or
// the indices of the non-zero outputs (several).
#include "rules/rule_extraction.h"

#include <fstream>

#include "store/atomic_file.h"
#include "store/file_names.h"
#include "store/progress.h"
#include "store/learning_settings.h"
#include "store/text_format.h"

namespace velk {
namespace {

// The rule of row k as text, with its number.
void AppendRule(const InstanceTable& table, std::size_t k, unsigned number, std::string& rule) {
  const double* inputs = table.inputs(k);
  const double* radii = table.radii(k);
  const double* outputs = table.outputs(k);
  AppendFormat(rule, "RULE %u:\n\n", number);
  rule += "  IF ";
  bool pending = false;  // a condition was written; a separator goes before the next
  for (std::uint32_t j = 0; j < table.NumInputs; ++j) {
    if (!(radii[j] < UnboundedRadius)) continue;
    if (pending) rule += "&\n     ";
    AppendFormat(rule, "(%f < Feature_%u < %f) ", inputs[j] - radii[j], j, inputs[j] + radii[j]);
    pending = true;
  }
  rule += "THEN ";
  if (table.NumOutputs > 1) {
    pending = false;
    for (std::uint32_t j = 0; j < table.NumOutputs; ++j) {
      if (outputs[j] == 0.0) continue;  // +0 and -0 alike
      if (pending) rule += ", ";
      AppendFormat(rule, "Output_%u ", j);
      pending = true;
    }
  } else if (table.NumOutputs == 1) {
    AppendFormat(rule, "Output_%7.5f ", outputs[0]);
  }
  rule += ";\n\n\n";
}

}  // namespace

bool WriteRules(Workbench& wb, std::ostream& out) {
  const InstanceTable& table = wb.table;
  unsigned number = 1;
  std::string rule;
  for (std::uint32_t k = 0; k < table.NumInstances; ++k) {
    ShowProgress(wb, Bar::One, Colour::Green, k + 1, table.NumInstances);
    if (!table.active(k)) continue;
    rule.clear();
    AppendRule(table, k, number++, rule);
    out.write(rule.data(), static_cast<std::streamsize>(rule.size()));
  }
  out.flush();
  return static_cast<bool>(out);
}

Status ExtractRules(Workbench& wb, const std::string& base) {
  const std::string fileName = WithExtension(base, ".rul");
  return WriteFileAtomically(fileName, "rule file", [&](std::ostream& out) {
    if (!WriteRules(wb, out)) return Status::Fail(Format("Can not write the rule file \"%s\".", fileName.c_str()));
    return Status::Ok();
  });
}

}  // namespace velk
