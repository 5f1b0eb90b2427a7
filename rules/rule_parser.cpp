// Recursive descent over the rule scanner, one function per production. Each
// rule becomes one row: a condition (a < Feature_j < b) gives feature j its
// centre and half-width, a feature without one stays unbounded, and the
// consequent names the outputs. With a schema, inputs and classes may also be
// named, plainly or in quotes.
#include "rules/rule_parser.h"

#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <new>
#include <string>

#include "rules/rule_scanner.h"
#include "store/c_number.h"
#include "store/capacity.h"
#include "store/data_schema.h"
#include "store/progress.h"
#include "store/row_allocation.h"
#include "store/learning_settings.h"
#include "store/text_format.h"

namespace velk {
namespace {

// The reader looks at an identifier only from these positions on: the writer
// puts "Feature_" and "Output_" before them.
constexpr std::size_t kFeatureIndexStart = 8;
constexpr std::size_t kOutputValueStart = 7;

// Progress counts rows against this fixed total.
constexpr std::uint32_t kProgressTotal = 500;

// A row vector that could not be allocated ("inputs", "radii", "outputs").
struct RowAllocationFailure {
  const char* vector;
};

std::string_view From(std::string_view text, std::size_t start) {
  return start < text.size() ? text.substr(start) : std::string_view();
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The longest prefix of `text` that reads as a decimal integer (sign,
// digits), with its value; 0 without digits. The value saturates far beyond
// any table dimension; the text tells the user what was written.
struct LeadingInteger {
  explicit LeadingInteger(std::string_view text) {
    std::size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    const std::size_t firstDigit = i;
    for (; i < text.size() && IsDigit(text[i]); ++i) {
      if (value < 1'000'000'000'000LL) value = value * 10 + (text[i] - '0');
    }
    if (negative) value = -value;
    written = i > firstDigit ? text.substr(0, i) : std::string_view("0");
  }
  long long value = 0;
  std::string_view written;
};

// The longest prefix of `text` that reads as a decimal real (sign, digits with
// an optional point, an optional exponent); 0 when none does. Only decimal
// forms count: no hexadecimal, no "inf" or "nan".
double LeadingReal(std::string_view text) {
  std::size_t i = 0;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  std::size_t digits = 0;
  for (; i < text.size() && IsDigit(text[i]); ++i) ++digits;
  if (i < text.size() && text[i] == '.') {
    ++i;
    for (; i < text.size() && IsDigit(text[i]); ++i) ++digits;
  }
  if (digits == 0) return 0.0;
  std::size_t end = i;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    std::size_t j = i + 1;
    if (j < text.size() && (text[j] == '+' || text[j] == '-')) ++j;
    if (j < text.size() && IsDigit(text[j])) {
      while (j < text.size() && IsDigit(text[j])) ++j;
      end = j;
    }
  }
  const std::string prefix(text.substr(0, end));
  return StringToDouble(prefix.c_str(), nullptr);
}

// The nearest single-precision value (ties to even), as a double. Values
// beyond the single range become the largest single or infinity, as the
// hardware rounds them.
double RoundToSingle(double value) {
  const double halfway = 0x1.ffffffp+127;  // between FLT_MAX and 2^128: rounds up
  if (std::fabs(value) > FLT_MAX) {
    const double magnitude = std::fabs(value) < halfway ? FLT_MAX : HUGE_VAL;
    return std::signbit(value) ? -magnitude : magnitude;
  }
  return static_cast<float>(value);
}

// "Feature index 7 of "Feature_7" lies outside 0 to 3."
std::string OutsideMessage(const char* what, const std::string& index, const std::string& identifier,
                           std::uint32_t count, const char* plural) {
  if (count == 0) {
    return Format("%s index %s of \"%s\": the table has no %s.", what, index.c_str(), identifier.c_str(), plural);
  }
  return Format("%s index %s of \"%s\" lies outside 0 to %u.", what, index.c_str(), identifier.c_str(),
                count - 1);
}

// The schema whose names a rule may use, when the table has one that fits.
const DataSchema* NamesOf(const Workbench& wb) {
  const std::optional<DataSchema>& schema = wb.named.schema;
  if (!schema || schema->InputCount() != wb.table.NumInputs || schema->OutputCount() != wb.table.NumOutputs) {
    return nullptr;
  }
  return &*schema;
}

bool StartsWith(const std::string& text, std::string_view prefix) { return text.compare(0, prefix.size(), prefix) == 0; }

class RuleParser {
 public:
  RuleParser(Workbench& wb, std::string_view text, ParsedRules& rules)
      : wb_(wb),
        scanner_(text, NamesOf(wb) != nullptr),
        rules_(rules),
        numInputs_(wb.table.NumInputs),
        numOutputs_(wb.table.NumOutputs),
        firstRow_(wb.table.NumInstances),
        names_(NamesOf(wb)) {
    if (names_) {
      for (std::size_t j = 0; j < numInputs_; ++j) inputNames_.push_back(names_->InputName(j));
    }
  }

  void RuleFile();

 private:
  void Rule();
  void ConditionList();
  void Condition();
  void ConsequentList();
  void AllocateRow();
  std::size_t ConditionFeature(const SchemaAttribute*& named);
  bool NamedConsequent(double* outputs);
  [[noreturn]] void UnknownName() const;

  // Token helpers: the only places that move through the text.
  bool Check(int kind) const { return current_ == kind; }
  void Advance() { current_ = scanner_.Next(); }
  void Expect(int kind);
  void TakeIdentifier();
  [[noreturn]] void Error(std::string_view message, const char* caption) const {
    RuleError(scanner_.line(), message, caption);
  }

  // The row being built: the last one in rules_, not yet counted.
  double* RowInputs() { return rules_.inputs.data() + std::size_t{rules_.rows} * numInputs_; }
  double* RowRadii() { return rules_.radii.data() + std::size_t{rules_.rows} * numInputs_; }
  double* RowOutputs() { return rules_.outputs.data() + std::size_t{rules_.rows} * numOutputs_; }

  Workbench& wb_;
  RuleScanner scanner_;
  ParsedRules& rules_;
  const std::uint32_t numInputs_;
  const std::uint32_t numOutputs_;
  const std::uint32_t firstRow_;
  int current_ = kDone;
  std::string taken_;     // the text of the identifier last taken
  bool takenQuoted_ = false;  // it stood in quotes: a name, never Feature_j or Output_v
  long takenLine_ = 1;    // the line it stood on
  // With a schema, rules may name inputs and classes; their bounds are then
  // in original units.
  const DataSchema* names_;
  std::vector<std::string> inputNames_;
};

void RuleParser::UnknownName() const {
  RuleError(takenLine_, Format("Unknown name: \"%s\".", taken_.c_str()), "Syntax Error");
}

// "Feature_" and digits: the index form, which the writer uses for every
// input it cannot name exactly, so it never means a name.
bool IsFeatureIndex(const std::string& identifier) {
  if (!StartsWith(identifier, "Feature_") || identifier.size() == kFeatureIndexStart) return false;
  for (std::size_t i = kFeatureIndexStart; i < identifier.size(); ++i) {
    if (!IsDigit(identifier[i])) return false;
  }
  return true;
}

// `identifier` without a sign at `at` ("Feature_-1" as "Feature_1"), so that
// an index outside the table is refused as such.
std::string SignDropped(const std::string& identifier, std::size_t at) {
  if (at < identifier.size() && (identifier[at] == '+' || identifier[at] == '-')) {
    return identifier.substr(0, at) + identifier.substr(at + 1);
  }
  return identifier;
}

// "Output_" and a decimal number: the value or index form.
bool IsOutputNumber(const std::string& identifier) {
  if (!StartsWith(identifier, "Output_")) return false;
  std::size_t i = kOutputValueStart;
  if (i < identifier.size() && (identifier[i] == '+' || identifier[i] == '-')) ++i;
  std::size_t digits = 0;
  for (; i < identifier.size() && IsDigit(identifier[i]); ++i) ++digits;
  if (i < identifier.size() && identifier[i] == '.') {
    for (++i; i < identifier.size() && IsDigit(identifier[i]); ++i) ++digits;
  }
  if (digits == 0) return false;
  if (i < identifier.size() && (identifier[i] == 'e' || identifier[i] == 'E')) {
    ++i;
    if (i < identifier.size() && (identifier[i] == '+' || identifier[i] == '-')) ++i;
    const std::size_t first = i;
    while (i < identifier.size() && IsDigit(identifier[i])) ++i;
    if (i == first) return false;
  }
  return i == identifier.size();
}

// The feature the identifier just taken names: Feature_j unquoted, else an
// input of the schema by its name (then `named` is its attribute). Without a
// schema only the identifier's length before the index counts.
std::size_t RuleParser::ConditionFeature(const SchemaAttribute*& named) {
  named = nullptr;
  if (names_ && (takenQuoted_ || !IsFeatureIndex(taken_))) {
    for (std::size_t j = 0; j < inputNames_.size(); ++j) {
      if (inputNames_[j] != taken_) continue;
      std::size_t value = 0;
      named = &names_->InputAttribute(j, value);
      return j;
    }
    // With names, only the exact index form is no name.
    if (takenQuoted_ || !IsFeatureIndex(SignDropped(taken_, kFeatureIndexStart))) UnknownName();
  }
  const LeadingInteger index(From(taken_, kFeatureIndexStart));
  if (index.value < 0 || index.value >= numInputs_) {
    RuleError(takenLine_, OutsideMessage("Feature", std::string(index.written), taken_, numInputs_, "input features"),
              "Failure");
  }
  return static_cast<std::size_t>(index.value);
}

// A consequent naming a class value; Output_v unquoted is the value or index
// form.
bool RuleParser::NamedConsequent(double* outputs) {
  if (!names_ || names_->classAttribute.kind != AttributeKind::Nominal) {
    if (takenQuoted_) UnknownName();
    return false;
  }
  if (!takenQuoted_ && IsOutputNumber(taken_)) return false;
  const std::vector<std::string>& labels = names_->classAttribute.values;
  for (std::size_t v = 0; v < labels.size(); ++v) {
    if (labels[v] != taken_) continue;
    if (names_->OneHotClass()) {
      outputs[v] = 1.0;
    } else {
      outputs[0] = static_cast<double>(v);
    }
    return true;
  }
  UnknownName();
}

void RuleParser::Expect(int kind) {
  if (!Check(kind)) {
    Error(Format("Unknown symbol: %s. Expected %s.", TokenName(current_).c_str(), TokenName(kind).c_str()),
          "Syntax Error");
  }
  Advance();
}

void RuleParser::TakeIdentifier() {
  if (!Check(kIdentifier)) {
    Error(Format("Unknown symbol: %s. Expected Identifier.", TokenName(current_).c_str()), "syntax error");
  }
  taken_ = scanner_.text();
  takenQuoted_ = scanner_.quoted();
  takenLine_ = scanner_.line();
  Advance();
}

void RuleParser::RuleFile() {
  // rule_file := RULE { rule } Done
  Advance();
  Expect(kRule);
  while (!Check(kDone)) Rule();
}

void RuleParser::Rule() {
  // rule := Number ":" IF condition_list THEN consequent_list [ ";" [ RULE ] ]
  AllocateRow();
  Expect(kNumber);  // the rule number: required, never used
  Expect(kColon);
  if (!Check(kIf)) Error("Expected keyword <If>.", "Syntax Error");
  Advance();
  ConditionList();
  if (!Check(kThen)) Error("Expected keyword <Then>.", "Syntax Error");
  Expect(kThen);
  ConsequentList();
  if (Check(';')) {
    Expect(';');
    if (Check(kRule)) Expect(kRule);
  }
  ++rules_.rows;
  ShowProgress(wb_, Bar::One, Colour::Green, firstRow_ + rules_.rows, kProgressTotal);
}

void RuleParser::ConditionList() {
  // condition_list := [ condition { "&" condition } [ "&" ] ]
  while (Check('(')) {
    Condition();
    if (!Check(kAmpersand)) return;
    Expect(kAmpersand);
  }
}

void RuleParser::Condition() {
  // condition := "(" Number "<" Identifier "<" Number ")"
  Expect('(');
  const double a = scanner_.number();
  Expect(kNumber);
  Expect(kLessThan);
  TakeIdentifier();
  const SchemaAttribute* named = nullptr;
  const std::size_t j = ConditionFeature(named);
  Expect(kLessThan);
  const double b = scanner_.number();
  Expect(kNumber);
  Expect(')');
  // A named input's bounds are in original units.
  const double low = named ? (a - named->offset) / named->factor : a;
  const double high = named ? (b - named->offset) / named->factor : b;
  // A bound the model file could not carry back through single precision.
  if (!std::isfinite(RoundToSingle(low)) || !std::isfinite(RoundToSingle(high))) {
    RuleError(takenLine_, Format("A bound of \"%s\" is too large for a single-precision real.", taken_.c_str()),
              "Failure");
  }
  // The centre lies halfway; the half-width is measured from the second
  // bound, so the bounds may come in either order.
  double& input = RowInputs()[j];
  input = (low + high) * 0.5;
  RowRadii()[j] = std::fabs(high - input);
}

void RuleParser::ConsequentList() {
  // consequent_list := { Identifier [ "," ] }
  double* outputs = RowOutputs();
  std::fill_n(outputs, numOutputs_, 0.0);
  while (Check(kIdentifier)) {
    TakeIdentifier();
    if (NamedConsequent(outputs)) {
      if (Check(kComma)) Expect(kComma);
      continue;
    }
    // The value passes through single precision, as the writer's five
    // decimals came from a single-precision value.
    const double v = RoundToSingle(LeadingReal(From(taken_, kOutputValueStart)));
    if (numOutputs_ == 1) {
      // Beyond the single range the value would be infinite, which no rule
      // file can carry back.
      if (!std::isfinite(v)) {
        RuleError(takenLine_,
                  Format("Output value of \"%s\" is too large for a single-precision real.", taken_.c_str()),
                  "Failure");
      }
      outputs[0] = v;
    } else {
      const double index = std::trunc(v);
      if (!(index >= 0.0 && index < numOutputs_)) {
        RuleError(takenLine_, OutsideMessage("Output", Format("%.15g", index), taken_, numOutputs_, "outputs"),
                  "Failure");
      }
      outputs[static_cast<std::size_t>(index)] = 1.0;
    }
    if (Check(kComma)) Expect(kComma);
  }
}

void RuleParser::AllocateRow() {
  if (std::uint64_t{firstRow_} + rules_.rows >= kInstanceCapacity) {
    Error(Format("The instance table is full: it holds at most %u instances.", kInstanceCapacity), "Failure");
  }
  const char* vector = "inputs";
  try {
    AppendRowValues(wb_.rowAllocation, rules_.inputs, numInputs_);
    vector = "radii";
    AppendRowValues(wb_.rowAllocation, rules_.radii, numInputs_);
    vector = "outputs";
    AppendRowValues(wb_.rowAllocation, rules_.outputs, numOutputs_);
  } catch (const std::bad_alloc&) {
    throw RowAllocationFailure{vector};
  }
  // A feature without a condition does not constrain the row.
  std::fill_n(RowRadii(), numInputs_, UnboundedRadius);
}

}  // namespace

Status ParseRules(Workbench& wb, std::string_view text, ParsedRules& rules) {
  rules = ParsedRules();
  try {
    RuleParser(wb, text, rules).RuleFile();
  } catch (const RuleFileError& error) {
    return Status::Fail(error.message().text, error.message().caption, error.message().icon);
  } catch (const RowAllocationFailure& failure) {
    return Status::OutOfMemory(Format("Out of Memory when loading Instances (%s).", failure.vector));
  } catch (const std::bad_alloc&) {
    return Status::OutOfMemory("Out of Memory when reading the rule file.");
  }
  return Status::Ok();
}

}  // namespace velk
