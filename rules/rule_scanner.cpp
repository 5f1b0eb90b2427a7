// The rule file scanner: blanks and line feeds, the one-character tokens,
// numbers (sign, digits and points, no exponent), words and quoted names.
#include "rules/rule_scanner.h"

#include <cstdlib>
#include <utility>

#include "store/c_number.h"
#include "store/text_format.h"

namespace velk {
namespace {

// Character classes in the plain ASCII sense; codes above 127 are neither.
bool IsDigit(int c) { return c >= '0' && c <= '9'; }
bool IsLetter(int c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// What may follow the first letter of a word.
bool IsWordCharacter(int c) {
  switch (c) {
    case '_': case '\'': case '%': case '+': case '-': case '.': case '\\': case '?': return true;
    default: return IsLetter(c) || IsDigit(c);
  }
}

}  // namespace

std::string TokenName(int kind) {
  switch (kind) {
    case kIf: return "If";
    case kThen: return "Then";
    case kRule: return "Rule";
    case kNumber: return "Number";
    case kIdentifier: return "Identifier";
    case kDone: return "Done";
    default: return std::to_string(kind);
  }
}

RuleFileError::RuleFileError(long line, std::string_view message, std::string caption)
    : message_{Format("Line %ld: %.*s", line, static_cast<int>(message.size()), message.data()), std::move(caption),
               MessageIcon::Warning} {}

void RuleError(long line, std::string_view message, std::string caption) {
  throw RuleFileError(line, message, std::move(caption));
}

int RuleScanner::Next() { return ScanToken(); }

void RuleScanner::SkipBlanks() {
  for (;;) {
    if (Match(' ') || Match('\t')) continue;
    if (Match('\n')) {
      ++line_;
      continue;
    }
    return;
  }
}

int RuleScanner::ScanToken() {
  SkipBlanks();
  const int c = Peek();
  switch (c) {
    case '<': Advance(); return kLessThan;
    case ',': Advance(); return kComma;
    case '&': Advance(); return kAmpersand;
    case ':': Advance(); return kColon;
    case '-': case '+': return ScanNumber();
    case '"':
      if (quotedNames_) return ScanQuotedName();
      break;
    default: break;
  }
  if (IsDigit(c)) return ScanNumber();
  if (c < 0) return kDone;
  if (!IsLetter(c)) return Advance();
  return ScanWord();
}

// A sign or digit, then digits and points. The value is the longest prefix
// that reads as a decimal real: "-" alone is 0, "1.2.3" is 1.2, "12." is 12.
int RuleScanner::ScanNumber() {
  std::string digits(1, static_cast<char>(Advance()));
  while (IsDigit(Peek()) || Peek() == '.') {
    if (digits.size() == kMaxTokenText) RuleError(line_, "Number too long.", "Compiler Error");
    digits += static_cast<char>(Advance());
  }
  // The text holds only a sign, digits and points, so the conversion reads
  // exactly its longest decimal prefix and gives 0 when there is none.
  number_ = StringToDouble(digits.c_str(), nullptr);
  return kNumber;
}

// A letter, then letters, digits and _ ' % + - . \ ?
int RuleScanner::ScanWord() {
  quoted_ = false;
  text_.assign(1, static_cast<char>(Advance()));
  while (IsWordCharacter(Peek())) {
    if (text_.size() == kMaxTokenText) RuleError(line_, "Identifier too long.", "Compiler Error");
    text_ += static_cast<char>(Advance());
  }
  for (const Keyword& keyword : kKeywords) {
    if (text_ == keyword.word) return keyword.kind;
  }
  return kIdentifier;
}

// '"', then any characters but a line end up to the closing '"'; "" stands
// for one quote. Never a keyword.
int RuleScanner::ScanQuotedName() {
  Advance();
  quoted_ = true;
  text_.clear();
  for (;;) {
    if (AtEnd() || Peek() == '\n') RuleError(line_, "A quoted name is not closed on its line.", "Syntax Error");
    const int c = Advance();
    if (c == '"' && !Match('"')) return kIdentifier;
    if (text_.size() == kMaxTokenText) RuleError(line_, "Identifier too long.", "Compiler Error");
    text_ += static_cast<char>(c);
  }
}

}  // namespace velk
