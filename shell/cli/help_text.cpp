// Help texts: one line per command, and a few lines about one command.
#include "shell/cli/help_text.h"

#include <algorithm>
#include <string>

#include "learn/measure_table.h"
#include "shell/cli/front_end_commands.h"
#include "shell/command_registry.h"

namespace velk::cli {
namespace {

constexpr std::size_t kPurposeColumn = 44;

std::string CommandLine(std::string usage, std::string_view purpose) {
  usage.resize(std::max(usage.size() + 1, kPurposeColumn), ' ');
  return "  " + usage + std::string(purpose) + "\n";
}

std::string MenuPath(const MenuPlace& place) {
  std::string path(place.popup);
  if (!place.submenu.empty()) path += " > " + std::string(place.submenu);
  return path + " > " + std::string(place.text);
}

std::string ArgumentLines(const Command& command) {
  std::string lines;
  for (const Argument& a : command.arguments) {
    std::string line = "  " + std::string(a.name);
    switch (a.kind) {
      case Argument::Kind::File:
        line += ": a path, with or without its extension";
        break;
      case Argument::Kind::Text:
        line += ": read as the dialog reads typed text";
        break;
      case Argument::Kind::Choice:
        line += ": one of";
        for (std::string_view choice : a.choices) (line += ' ') += choice;
        if (std::find(a.choices.begin(), a.choices.end(), kMeasureNames[0].commandWord) != a.choices.end()) {
          line += " (also";
          for (const NamedMeasure& m : kMeasureNames) (line += ' ') += m.ownName;
          line += ")";
        }
        break;
    }
    if (a.optional) line += "; optional";
    lines += line + "\n";
  }
  return lines;
}

std::string RowHelp(const Command& c) {
  return CommandUsage(c) + "\n  " + std::string(c.purpose) + "\n  menu: " + MenuPath(c.menu) + "\n" + ArgumentLines(c);
}

}  // namespace

std::string CommandListText() {
  std::string text;
  for (const Command& c : Commands()) {
    if (!c.word.empty()) text += CommandLine(CommandUsage(c), c.purpose);
  }
  for (const FrontEndCommand& c : FrontEndCommands()) text += CommandLine(std::string(c.usage), c.purpose);
  return text;
}

std::string CommandUsagesText() {
  std::string text;
  for (const Command& c : Commands()) {
    if (!c.word.empty()) text += CommandUsage(c) + "\n";
  }
  for (const FrontEndCommand& c : FrontEndCommands()) text += std::string(c.usage) + "\n";
  return text;
}

std::string UsageText() {
  return "usage: velk [--keep-going] [--json] [-c \"CMD; CMD; ...\" | -f SCRIPT]\n"
         "       velk --help | --version | --commands\n"
         "Runs workbench commands; without -c or -f they are read from standard input,\n"
         "at the prompt 'velk> ' when it is a terminal. ';' or a line end ends a\n"
         "command; '#' at the start of a word begins a comment; 'single' or \"double\"\n"
         "quotes keep blanks, ';' and '#' in a word. Commands:\n" +
         CommandListText() +
         "A PATH may be given with or without its extension. --json prints every box\n"
         "and result as one JSON object a line. The exit status is 1 when a command\n"
         "failed; velk stops there unless --keep-going is given (the prompt goes on).\n";
}

std::optional<std::string> CommandHelpText(std::string_view command) {
  const std::string word(command);
  std::string text;
  for (const Command& c : Commands()) {
    if (c.word.empty()) continue;
    if (c.word == word || c.word.substr(0, c.word.find(' ')) == word) text += RowHelp(c);
  }
  if (!text.empty()) return text;
  for (const FrontEndCommand& c : FrontEndCommands()) {
    if (c.word == word) text += std::string(c.usage) + "\n  " + std::string(c.purpose) + "\n";
  }
  if (!text.empty()) return text;
  return std::nullopt;
}

}  // namespace velk::cli
