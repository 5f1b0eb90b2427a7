// The command-line tokenizer: one pass over the line, one state at a time.
#include "shell/cli/command_tokenizer.h"

#include <utility>

namespace velk::cli {
namespace {

// Counting '\r' as a blank lets lines with Windows line ends split without a stray character on
// the last word.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

// An empty word would vanish unquoted and a leading '#' would start a comment; a '#' further in is
// read literally and needs no quotes.
bool NeedsQuotes(std::string_view word) {
  if (word.empty() || word.front() == '#') return true;
  for (char c : word) {
    if (IsBlank(c) || c == ';' || c == '"' || c == '\'') return true;
  }
  return false;
}

// Good for one Run(), which moves the result out. `inWord_` is kept apart from `word_` because a
// word can be open and still empty.
class Tokenizer {
 public:
  explicit Tokenizer(std::string_view line) : line_(line) {}

  TokenizedLine Run() {
    while (!AtEnd()) {
      const char c = Advance();
      if (IsBlank(c)) {
        EndWord();
      } else if (c == ';') {
        EndCommand();
      } else if (c == '#' && !inWord_) {
        break;  // a comment runs to the end of the line
      } else if (c == '\'') {
        if (!SingleQuoted()) return Unclosed();
      } else if (c == '"') {
        if (!DoubleQuoted()) return Unclosed();
      } else {
        Append(c);
      }
    }
    // The last command needs no ';', and a comment also ends up here, so the words before it are
    // kept.
    EndCommand();
    return std::move(result_);
  }

 private:
  bool AtEnd() const { return current_ >= line_.size(); }
  char Advance() { return line_[current_++]; }
  char Peek() const { return line_[current_]; }

  void Append(char c) {
    word_ += c;
    inWord_ = true;
  }

  // After the opening quote; false when the line ends first.
  bool SingleQuoted() {
    // Set even when nothing follows, so that '' yields an empty word instead of none.
    inWord_ = true;
    while (!AtEnd()) {
      const char c = Advance();
      if (c == '\'') return true;
      word_ += c;
    }
    return false;
  }

  bool DoubleQuoted() {
    inWord_ = true;
    while (!AtEnd()) {
      const char c = Advance();
      if (c == '"') return true;
      // A backslash before any other character stays: "a\"b" reads as a"b, while "C:\dir" keeps
      // its backslash. AtEnd() must be tested before Peek().
      if (c == '\\' && !AtEnd() && (Peek() == '"' || Peek() == '\\')) {
        word_ += Advance();
      } else {
        word_ += c;
      }
    }
    return false;
  }

  void EndWord() {
    if (inWord_) words_.push_back(std::exchange(word_, std::string()));
    inWord_ = false;
  }

  void EndCommand() {
    EndWord();
    // Skipping empty word lists makes ";;" or a trailing ';' harmless.
    if (!words_.empty()) result_.commands.push_back(std::exchange(words_, CommandWords()));
  }

  // Starts from a fresh result, so commands already completed on the line are dropped with it.
  TokenizedLine Unclosed() {
    TokenizedLine refused;
    refused.error = "unclosed quote";
    return refused;
  }

  std::string_view line_;
  std::size_t current_ = 0;
  std::string word_;
  bool inWord_ = false;
  CommandWords words_;
  TokenizedLine result_;
};

}  // namespace

TokenizedLine TokenizeLine(std::string_view line) { return Tokenizer(line).Run(); }

std::string QuoteWord(std::string_view word) {
  if (!NeedsQuotes(word)) return std::string(word);
  std::string quoted = "'";
  for (char c : word) {
    if (c == '\'') {
      // No escape exists inside single quotes, so it's becomes 'it'"'"'s', three adjoining parts
      // that read back as one word.
      quoted += "'\"'\"'";  // close, a double-quoted quote, reopen
    } else {
      quoted += c;
    }
  }
  quoted += '\'';
  return quoted;
}

}  // namespace velk::cli
