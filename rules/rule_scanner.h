// The lower layer of the rule reader: turns the characters of a rule file into
// tokens with one character of look-ahead, counts lines, and raises the rule
// reader's errors, each carrying the line it was found on.
#pragma once

#include <cstddef>
#include <exception>
#include <string>
#include <string_view>

#include "store/status.h"

namespace velk {

/// Kinds of token. The codes show in error messages, so they are fixed. A
/// character with no meaning of its own is a token of its own kind: its code,
/// 0 to 255 ("(" is 40, ")" 41, ";" 59).
enum TokenKind : int {
  kLessThan = 256,
  // 257 is not used.
  kIf = 258,    // KEYWORD: spelt in kKeywords
  kThen = 259,  // KEYWORD: spelt in kKeywords
  kRule = 260,  // KEYWORD: spelt in kKeywords
  kNumber = 261,
  kIdentifier = 262,
  kDone = 263,
  kAmpersand = 264,
  kColon = 265,
  kComma = 266,
};

/// KEYWORD: the words that have kinds of their own; any other word is an
/// Identifier. Whole word, case-sensitive.
struct Keyword {
  std::string_view word;
  TokenKind kind;
};
inline constexpr Keyword kKeywords[] = {{"IF", kIf}, {"THEN", kThen}, {"RULE", kRule}};

/// Longest text a word or a number may have.
inline constexpr std::size_t kMaxTokenText = 255;

/// The name of a kind in messages: "If", "Then", "Rule", "Number",
/// "Identifier", "Done", or the code in decimal for every other kind.
std::string TokenName(int kind);

/// An error in a rule file. Its message box reads "Line %ld: %s" with the
/// line and message, under the error's caption, with the warning icon.
class RuleFileError final : public std::exception {
 public:
  RuleFileError(long line, std::string_view message, std::string caption);
  const Message& message() const { return message_; }
  const char* what() const noexcept override { return message_.text.c_str(); }

 private:
  Message message_;
};

/// Raises the rule file error `message` found on `line`.
[[noreturn]] void RuleError(long line, std::string_view message, std::string caption);

/// Tokens of one rule text. Line ends are line feeds (a file read as text has
/// already dropped the carriage return of a CR LF pair). With `quotedNames`
/// (a table whose inputs and classes have names) a name may also stand in
/// double quotes, a doubled "" for a quote in it: an Identifier whose text is
/// the name, marked quoted().
class RuleScanner {
 public:
  explicit RuleScanner(std::string_view source, bool quotedNames = false)
      : source_(source), quotedNames_(quotedNames) {}

  /// ScanToken: reads the next token and returns its kind; kDone at the end
  /// of the text and again on every later call. Sets number() for a Number
  /// and text() for a word. Raises "Identifier too long." or "Number too
  /// long." (caption "Compiler Error") for a text of more than 255 characters.
  int Next();

  /// The value of the last Number.
  double number() const { return number_; }
  /// The text of the last word (Identifier or keyword).
  const std::string& text() const { return text_; }
  /// Whether the last Identifier stood in quotes.
  bool quoted() const { return quoted_; }
  /// The line on which the token last returned stands, from 1.
  long line() const { return line_; }

 private:
  int ScanToken();
  int ScanNumber();
  int ScanWord();
  int ScanQuotedName();
  void SkipBlanks();

  bool AtEnd() const { return current_ >= source_.size(); }
  /// The character under the cursor, as 0..255, or -1 at the end.
  int Peek() const { return AtEnd() ? -1 : static_cast<unsigned char>(source_[current_]); }
  /// Takes the character under the cursor.
  int Advance() { return static_cast<unsigned char>(source_[current_++]); }
  /// Takes the character under the cursor when it is `c`.
  bool Match(int c) {
    if (Peek() != c) return false;
    ++current_;
    return true;
  }

  std::string_view source_;
  bool quotedNames_;
  bool quoted_ = false;
  std::size_t current_ = 0;
  long line_ = 1;
  double number_ = 0.0;
  std::string text_;
};

}  // namespace velk
