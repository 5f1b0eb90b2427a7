// The words of the commands on one input line, with the same rules for -c,
// scripts, standard input and the prompt: ';' ends a command, quotes keep
// blanks, ';' and '#' in a word, '#' at the start of a word begins a comment.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace velk::cli {

using CommandWords = std::vector<std::string>;

struct TokenizedLine {
  std::vector<CommandWords> commands;  ///< empty commands are left out
  std::string error;                   ///< non-empty: the line is refused whole
};

/// Splits one line. Blanks separate words; 'single quotes' keep everything
/// literally; "double quotes" keep everything but \" and \\, which stand for
/// '"' and '\'; quoted and bare parts next to each other make one word.
TokenizedLine TokenizeLine(std::string_view line);

/// `word` written so that TokenizeLine reads it back as exactly that word.
std::string QuoteWord(std::string_view word);

}  // namespace velk::cli
