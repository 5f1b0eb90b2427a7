// Named rules: the extraction's layout with names where the reader can take
// them back, in quotes when they are not plain words.
#include "rules/named_rule_extraction.h"

#include <fstream>
#include <optional>

#include "rules/rule_scanner.h"
#include "store/atomic_file.h"
#include "store/file_names.h"
#include "store/input_scaling.h"
#include "store/learning_settings.h"
#include "store/table_export.h"
#include "store/text_format.h"

namespace velk {
namespace {

// Writes each active row as an IF-THEN rule under the schema's names. Input names are first turned
// into their written form, once for the whole table, and that result also settles the units of
// each feature's bounds. Every rule is then built in a string from the row's bounded features and
// its consequent, and sent to the stream. Names that can be written neither plainly nor in quotes
// fall back to numbered forms. ExtractNamedRules runs the same writer inside an atomic file write.
bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsWordCharacter(char c) {
  return IsLetter(c) || (c >= '0' && c <= '9') || c == '_' || c == '\'' || c == '%' || c == '+' || c == '-' ||
         c == '.' || c == '\\' || c == '?';
}

// Whether the scanner reads `name` back as one identifier that means it.
bool ReadsBackAsName(const std::string& name, const char* legacyPrefix) {
  if (name.empty() || name.size() > kMaxTokenText || !IsLetter(name[0])) return false;
  for (char c : name) {
    if (!IsWordCharacter(c)) return false;
  }
  for (const Keyword& keyword : kKeywords) {
    if (name == keyword.word) return false;
  }
  // Only the prefix passed in is refused, so an input called Output_1 stays a plain word while
  // Feature_1 gets quotes. A name shorter than the prefix compares unequal and passes.
  return name.compare(0, std::char_traits<char>::length(legacyPrefix), legacyPrefix) != 0;
}

// A name the reader takes back only in quotes: any but a control character,
// a quote doubled. Nothing for a name it can not take back at all.
std::optional<std::string> WrittenName(const std::string& name, const char* legacyPrefix) {
  if (ReadsBackAsName(name, legacyPrefix)) return name;
  // The limit applies to the name itself, before quotes are added or doubled.
  if (name.size() > kMaxTokenText) return std::nullopt;
  std::string quoted = "\"";
  for (const char c : name) {
    // Without the cast, bytes from 0x80 up would be negative where char is signed and be refused
    // as control characters.
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return std::nullopt;
    quoted += c;
    if (c == '"') quoted += '"';
  }
  return quoted + '"';
}

// A nominal class value is the index of its label. A missing value, a class that is not nominal or
// a label that can't be written falls through to the numbered outputs.
void AppendConsequent(const InstanceTable& table, const DataSchema& schema, std::size_t k, std::string& rule) {
  const double* outputs = table.outputs(k);
  const double value = ClassValue(schema, outputs);
  if (schema.classAttribute.kind == AttributeKind::Nominal && !IsMissing(value)) {
    const std::string& label = schema.classAttribute.values[static_cast<std::size_t>(value)];
    if (const std::optional<std::string> written = WrittenName(label, "Output_")) {
      rule += *written + " ";
      return;
    }
  }
  if (table.NumOutputs > 1) {
    bool pending = false;
    for (std::uint32_t j = 0; j < table.NumOutputs; ++j) {
      // Outputs 0, 1, 1 give "Output_1 , Output_2 "; a row with only zeros adds nothing after
      // THEN.
      if (outputs[j] == 0.0) continue;
      if (pending) rule += ", ";
      AppendFormat(rule, "Output_%u ", j);
      pending = true;
    }
  } else if (table.NumOutputs == 1) {
    AppendFormat(rule, "Output_%7.5f ", outputs[0]);
  }
}

}  // namespace

std::string NamedRuleFileName(const std::string& base) { return WithExtension(base, ".named.rul"); }

bool WriteNamedRules(const Workbench& wb, const DataSchema& schema, std::ostream& out) {
  const InstanceTable& table = wb.table;
  std::vector<std::string> names;
  std::vector<bool> named;
  for (std::uint32_t j = 0; j < table.NumInputs; ++j) {
    const std::optional<std::string> written = WrittenName(schema.InputName(j), "Feature_");
    named.push_back(written.has_value());
    names.push_back(written ? *written : Format("Feature_%u", j));
  }
  // Two inputs may give one name ("colour=red" of a nominal input and a
  // numeric input of that name): both then go by their index, which never
  // collides with a name, as the reader takes an unquoted Feature_j as one.
  for (std::uint32_t j = 0; j < table.NumInputs; ++j) {
    bool shared = false;
    for (std::uint32_t i = 0; i < table.NumInputs && named[j] && !shared; ++i) shared = i != j && names[i] == names[j];
    if (!shared) continue;
    for (std::uint32_t i = table.NumInputs; i-- > 0;) {
      if (i == j || names[i] != names[j]) continue;
      named[i] = false;
      names[i] = Format("Feature_%u", i);
    }
    named[j] = false;
    names[j] = Format("Feature_%u", j);
  }
  unsigned number = 1;
  std::string rule;
  for (std::uint32_t k = 0; k < table.NumInstances; ++k) {
    if (!table.active(k)) continue;
    rule.clear();
    AppendFormat(rule, "RULE %u:\n\n  IF ", number++);
    bool pending = false;
    for (std::uint32_t j = 0; j < table.NumInputs; ++j) {
      const double centre = table.inputs(k)[j];
      const double radius = table.radii(k)[j];
      if (!(radius < UnboundedRadius)) continue;
      std::size_t value = 0;
      const SchemaAttribute& input = schema.InputAttribute(j, value);
      if (pending) rule += "&\n     ";
      // A Feature_j condition is read in table units, a named one in original units.
      const double low = named[j] ? OriginalValue(input, centre - radius) : centre - radius;
      const double high = named[j] ? OriginalValue(input, centre + radius) : centre + radius;
      AppendFormat(rule, "(%f < %s < %f) ", low, names[j].c_str(), high);
      pending = true;
    }
    rule += "THEN ";
    AppendConsequent(table, schema, k, rule);
    rule += ";\n\n\n";
    out << rule;
  }
  out.flush();
  return static_cast<bool>(out);
}

Status ExtractNamedRules(const Workbench& wb, const DataSchema& schema, const std::string& base) {
  const std::string fileName = NamedRuleFileName(base);
  return WriteFileAtomically(fileName, "rule file", [&](std::ostream& out) {
    if (WriteNamedRules(wb, schema, out)) return Status::Ok();
    return FileWriteFailed(FileWriteFailure::CannotWrite, "rule file", fileName);
  });
}

}  // namespace velk
