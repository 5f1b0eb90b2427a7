// The three command tables joined, and the lookups by number and by word.
#include "shell/command_registry.h"

#include <algorithm>

namespace velk {

// Joins the command tables into one vector and answers lookups on it by number, by typed words and
// as usage text. The vector is a local static, built on the first call and not changed afterwards,
// so the Command pointers the lookups hand out stay good while the program runs.
std::span<const Command> Commands() {
  static const std::vector<Command> rows = [] {
    std::vector<Command> all;
    for (std::span<const Command> table :
         {InstanceCommands(), BatchAndRulesCommands(), ParameterAndHelpCommands(), NamedDataCommands(), JobCommands(),
          TuningCommands()}) {
      all.insert(all.end(), table.begin(), table.end());
    }
    return all;
  }();
  return rows;
}

const Command* FindCommand(int number) {
  const auto rows = Commands();
  const auto it = std::find_if(rows.begin(), rows.end(), [number](const Command& c) { return c.number == number; });
  return it == rows.end() ? nullptr : &*it;
}

std::size_t WordCount(std::string_view word) {
  return word.empty() ? 0 : static_cast<std::size_t>(std::count(word.begin(), word.end(), ' ')) + 1;
}

const Command* FindCommandByWords(const std::vector<std::string>& words) {
  const Command* found = nullptr;
  for (const Command& c : Commands()) {
    const std::size_t n = WordCount(c.word);
    // A row with no more words than the one found is skipped, so the longest phrase wins and a tie
    // keeps the earlier row. With empty words each row stops here, before words[0] is read.
    if (n == 0 || n > words.size() || (found && WordCount(found->word) >= n)) continue;
    std::string leading = words[0];
    for (std::size_t i = 1; i < n; ++i) leading += " " + words[i];
    if (leading == c.word) found = &c;
  }
  return found;
}

std::string CommandUsage(const Command& command) {
  std::string usage(command.word);
  bool inOptional = false;
  for (const Argument& a : command.arguments) {
    usage += ' ';
    if (a.optional && !inOptional) usage += '[';
    // Once set it stays set, so one bracket spans the first optional argument and all that follow.
    inOptional = inOptional || a.optional;
    if (a.kind != Argument::Kind::Choice) {
      usage += a.name;
      continue;
    }
    for (std::size_t i = 0; i < a.choices.size(); ++i) (usage += i ? "|" : "") += a.choices[i];
  }
  if (inOptional) usage += ']';
  return usage;
}

}  // namespace velk
