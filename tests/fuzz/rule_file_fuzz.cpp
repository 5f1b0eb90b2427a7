// Fuzzes the rule file scanner and parser through the import, into a table
// without names and into one whose schema names its inputs and classes
// (some only in quotes). A refused file appends nothing and leaves the table
// and the settings exactly as they were. An accepted one keeps the rows, the
// dimensions and every setting but InstancesBeforeImport, appends active rows
// of finite values, and what rule extraction (named, for the named table)
// then writes imports again.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "rules/named_rule_extraction.h"
#include "rules/rule_extraction.h"
#include "rules/rule_import.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

using namespace velk;

// Inputs and a class index of three values, named by words, blanks and quotes.
DataSchema SampleSchema() {
  DataSchema schema;
  for (const char* name : {"sepal length", "say \"hi\"", "w"}) schema.inputs.push_back({{name, AttributeKind::Numeric, {}}, 0.5, 2.0});
  schema.classAttribute = {"class", AttributeKind::Nominal, {"two words", "b", "Output_1"}};
  schema.outputs = OutputEncoding::Index;
  return schema;
}

// One output (a value), three (an index), or one with names; the input's
// size picks one.
Workbench& Session(std::size_t size) {
  static Workbench* sessions = [] {
    auto* w = new Workbench[3];
    fuzz::LoadSampleTable(w[0], 3, 1, LearnMode::Velk2);
    fuzz::LoadSampleTable(w[1], 3, 3, LearnMode::Velk2);
    fuzz::LoadSampleTable(w[2], 3, 1, LearnMode::Velk2);
    w[2].named.schema = SampleSchema();
    for (int i = 0; i < 3; ++i) {
      w[i].table.processed(2) = 1;
      w[i].settings.RulesImported = 1;
      w[i].settings.InstancesBeforeImport = 4;
    }
    return w;
  }();
  return sessions[size % 3];
}

bool SameRows(const InstanceTable& a, const InstanceTable& b, std::uint32_t rows) {
  InstanceTable head = b;
  head.NumInstances = rows;
  head.inputValues.resize(std::size_t{rows} * b.NumInputs);
  head.radiusValues.resize(std::size_t{rows} * b.NumInputs);
  head.outputValues.resize(std::size_t{rows} * b.NumOutputs);
  head.activeFlags.resize(a.activeFlags.size());
  head.processedFlags.resize(a.processedFlags.size());
  return fuzz::SameTable(a, head);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Workbench& wb = Session(size);
  const fuzz::Snapshot before(wb);
  std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
  const Status status = ReadRuleFile(wb, in, "fuzz.rul");
  if (!status.ok()) {
    if (status.message().text.empty()) fuzz::Fail("rule file: a refusal without a message");
    fuzz::RequireUnchanged(before, wb, "rule file");
    return 0;
  }
  fuzz::RequireConsistent(wb.table, "rule file");
  const std::uint32_t old = before.table.NumInstances;
  if (wb.table.NumInputs != before.table.NumInputs || wb.table.NumOutputs != before.table.NumOutputs ||
      wb.table.NumInstances < old) {
    fuzz::Fail("rule file: the import changed the dimensions or dropped rows");
  }
  if (!SameRows(before.table, wb.table, old)) fuzz::Fail("rule file: the import changed an existing row");
  for (std::uint32_t k = old; k < wb.table.NumInstances; ++k) {
    if (wb.table.active(k) != 1) fuzz::Fail("rule file: an imported row is not active");
    // Rule extraction can write only finite values back.
    for (std::uint32_t j = 0; j < wb.table.NumInputs; ++j) {
      if (!std::isfinite(wb.table.inputs(k)[j]) || !std::isfinite(wb.table.radii(k)[j]) || wb.table.radii(k)[j] < 0) {
        fuzz::Fail("rule file: an imported bound is not finite");
      }
    }
    for (std::uint32_t o = 0; o < wb.table.NumOutputs; ++o) {
      if (!std::isfinite(wb.table.outputs(k)[o])) fuzz::Fail("rule file: an imported output is not finite");
    }
  }
  Settings others = wb.settings;
  if (others.InstancesBeforeImport != old) fuzz::Fail("rule file: InstancesBeforeImport is not the old count");
  others.InstancesBeforeImport = before.settings.InstancesBeforeImport;
  if (!fuzz::SameSettings(before.settings, others)) fuzz::Fail("rule file: a setting changed");

  // Writer and reader agree: the extracted rules of the new table import.
  std::ostringstream extracted;
  const bool written = wb.named.schema ? WriteNamedRules(wb, *wb.named.schema, extracted) : WriteRules(wb, extracted);
  if (!written) fuzz::Fail("rule file: extracting the imported rules failed");
  const InstanceTable imported = wb.table;
  wb.table = before.table;
  wb.settings = before.settings;
  std::istringstream again(extracted.str());
  if (!ReadRuleFile(wb, again, "round.rul").ok()) fuzz::Fail("rule file: extracted rules do not import");
  if (wb.table.NumInstances != old + CountActive(imported)) fuzz::Fail("rule file: extracted rules import as another count");

  wb.table = before.table;
  wb.settings = before.settings;
  return 0;
}
