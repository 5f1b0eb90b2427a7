// Prompt completion from the command registry's rows.
#include "shell/cli/prompt_completion.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <sstream>
#include <system_error>

#include "shell/cli/command_line.h"
#include "shell/cli/command_tokenizer.h"
#include "shell/cli/front_end_commands.h"
#include "shell/command_registry.h"

namespace velk::cli {
namespace {

// Works out what can come next on a prompt line. The text before the word being typed is
// tokenized, its last command is looked up in the registry, and the number of words already there
// tells which argument follows. PromptCompletions answers with words or with nothing; on nothing
// the line editor passes the same text to PromptFileExtensions and its result to FileCompletions,
// which reads the folder. Both ways respell the first word and count arguments alike, and have to
// stay in step.
std::vector<std::string> Strings(const std::vector<std::string_view>& words) {
  return std::vector<std::string>(words.begin(), words.end());
}

// True when `before` ends inside a new command: empty, or after a ';'.
bool AtCommandStart(std::string_view before) {
  const std::size_t last = before.find_last_not_of(" \t");
  return last == std::string_view::npos || before[last] == ';';
}

// The command row and argument index the word after `before` fills, or null.
const Argument* ArgumentAt(std::string_view before) {
  const TokenizedLine tokens = TokenizeLine(before);
  // The test for a command start matters after a ';': the last command in the tokens is then the
  // finished one, and its arguments must not be offered for the new one.
  if (!tokens.error.empty() || tokens.commands.empty() || AtCommandStart(before)) return nullptr;
  CommandWords words = tokens.commands.back();
  words[0] = std::string(CommandSpelling(words[0]));
  const Command* command = FindCommandByWords(words);
  if (!command) return nullptr;
  // The command's own words are taken off: "setup load" has two words and a command word count of
  // two, which gives argument 0.
  const std::size_t argument = words.size() - WordCount(command->word);
  return argument < command->arguments.size() ? &command->arguments[argument] : nullptr;
}

bool EndsWithExtension(const std::string& name, const std::string& extension) {
  // At least one character must stand before the dot, so ".net" does not match "net" but "a.net"
  // does. The length test also keeps the index from wrapping below zero.
  if (name.size() <= extension.size() + 1 || name[name.size() - extension.size() - 1] != '.') return false;
  return std::equal(extension.begin(), extension.end(), name.end() - static_cast<std::ptrdiff_t>(extension.size()),
                    [](char a, char b) {
                      return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
                    });
}

}  // namespace

std::string_view PromptFileExtensions(std::string_view before) {
  const Argument* argument = ArgumentAt(before);
  return argument && argument->kind == Argument::Kind::File ? argument->extensions : std::string_view();
}

std::vector<std::string> FileCompletions(std::string_view typed, std::string_view extensions) {
  const std::size_t slash = typed.rfind('/');
  // The folder keeps its slash and is put before each name found, because the line editor compares
  // candidates with all that was typed: "data/tr" reads "data/" and can return "data/train.net".
  const std::string folder(slash == std::string_view::npos ? std::string_view() : typed.substr(0, slash + 1));
  const std::string prefix(slash == std::string_view::npos ? typed : typed.substr(slash + 1));
  std::vector<std::string> wanted;
  std::istringstream words{std::string(extensions)};
  for (std::string word; words >> word;) wanted.push_back(word);

  std::vector<std::string> found;
  std::error_code error;
  std::filesystem::directory_iterator entries(folder.empty() ? std::filesystem::path(".") : std::filesystem::path(folder),
                                              error);
  // Errors end the loop without throwing; a folder that can't be read gives an empty list.
  for (; !error && entries != std::filesystem::directory_iterator(); entries.increment(error)) {
    const std::string name = entries->path().filename().string();
    if (name.compare(0, prefix.size(), prefix) != 0) continue;
    // Hidden names are offered only once a dot has been typed.
    if (name[0] == '.' && (prefix.empty() || prefix[0] != '.')) continue;
    std::error_code ignored;
    if (entries->is_directory(ignored)) {
      found.push_back(folder + name + "/");
    } else if (wanted.empty() || std::any_of(wanted.begin(), wanted.end(), [&](const std::string& extension) {
                 return EndsWithExtension(name, extension);
               })) {
      found.push_back(folder + name);
    }
  }
  std::sort(found.begin(), found.end());
  return found;
}

std::optional<std::vector<std::string>> PromptCompletions(std::string_view before) {
  const TokenizedLine tokens = TokenizeLine(before);
  if (!tokens.error.empty()) return std::nullopt;  // inside a quote: a path
  if (tokens.commands.empty() || AtCommandStart(before)) return Strings(CommandNames());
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
      // With just the first word of a two-word command typed, the second words are offered:
      // "setup" leads to "load".
      if (WordCount(c.word) == 2 && words.size() == 1 && c.word.substr(0, c.word.find(' ')) == words[0]) {
        seconds.emplace_back(c.word.substr(c.word.find(' ') + 1));
      }
    }
    if (!seconds.empty()) return seconds;
    return std::nullopt;
  }
  const std::size_t argument = words.size() - WordCount(command->word);
  if (argument < command->arguments.size() && command->arguments[argument].kind == Argument::Kind::Choice) {
    const auto choices = command->arguments[argument].choices;
    return std::vector<std::string>(choices.begin(), choices.end());
  }
  return std::nullopt;
}

}  // namespace velk::cli
