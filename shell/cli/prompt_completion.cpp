// Prompt completion from the command registry's rows.
#include "shell/cli/prompt_completion.h"

#include "shell/cli/command_line.h"
#include "shell/cli/command_tokenizer.h"
#include "shell/cli/front_end_commands.h"
#include "shell/command_registry.h"

namespace velk::cli {
namespace {

// Works out which words can follow the text before the cursor's word. That text is tokenized and
// its last command decides: its spelling is normalized, its registry row found, and the number of
// words already typed tells which argument comes next. An empty optional leaves the caller to
// offer file names.
std::vector<std::string> Strings(const std::vector<std::string_view>& words) {
  return std::vector<std::string>(words.begin(), words.end());
}

// True when `before` ends inside a new command: empty, or after a ';'.
bool AtCommandStart(std::string_view before) {
  const std::size_t last = before.find_last_not_of(" \t");
  return last == std::string_view::npos || before[last] == ';';
}

}  // namespace

std::optional<std::vector<std::string>> PromptCompletions(std::string_view before) {
  const TokenizedLine tokens = TokenizeLine(before);
  if (!tokens.error.empty()) return std::nullopt;  // inside a quote: a path
  if (tokens.commands.empty() || AtCommandStart(before)) return Strings(CommandNames());
  // Earlier commands on the line do not matter: after "show; mode " only "mode" is looked at.
  CommandWords words = tokens.commands.back();
  words[0] = std::string(CommandSpelling(words[0]));
  if (words[0] == "help") return Strings(CommandNames());
  if (words[0] == "history") {
    return words.size() == 1 ? std::optional(std::vector<std::string>{"train", "test"}) : std::nullopt;
  }
  const Command* command = FindCommandByWords(words);
  if (!command) {
    std::vector<std::string> seconds;
    for (const Command& c : Commands()) {
      // With just "setup" typed, the row "setup load" contributes "load".
      if (WordCount(c.word) == 2 && words.size() == 1 && c.word.substr(0, c.word.find(' ')) == words[0]) {
        seconds.emplace_back(c.word.substr(c.word.find(' ') + 1));
      }
    }
    if (!seconds.empty()) return seconds;
    return std::nullopt;
  }
  // Index of the argument about to be typed: "mode " has one word, all of it the command's, so
  // this is 0, the first argument.
  const std::size_t argument = words.size() - WordCount(command->word);
  if (argument < command->arguments.size() && command->arguments[argument].kind == Argument::Kind::Choice) {
    const auto choices = command->arguments[argument].choices;
    return std::vector<std::string>(choices.begin(), choices.end());
  }
  return std::nullopt;
}

}  // namespace velk::cli
