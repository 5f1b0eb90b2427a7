// Help texts: one line per command, and a few lines about one command.
#include "shell/cli/help_text.h"

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "learn/measure_table.h"
#include "shell/cli/front_end_commands.h"
#include "shell/command_registry.h"
#include "shell/menu.h"

namespace velk::cli {
namespace {

// Builds the help texts as strings from the registry's rows and the front end's table, so a new
// row needs no change here. The list, the usages and the file kinds walk the rows in order and
// skip registry rows that have no word; UsageText embeds the whole list. Help on one command goes
// through RowHelp to ArgumentLine, which collects the parts that exist and leaves their layout to
// Wrapped. No state is kept between calls.
constexpr std::size_t kPurposeColumn = 44;

std::string CommandLine(std::string usage, std::string_view purpose) {
  // Pads to 44 characters but keeps at least one blank: a usage of 14 characters gets 30 blanks,
  // while one of 50 grows to 51 and pushes its purpose to the right instead of being cut.
  usage.resize(std::max(usage.size() + 1, kPurposeColumn), ' ');
  return "  " + usage + std::string(purpose) + "\n";
}

std::string MenuPath(const MenuPlace& place) {
  std::string path(place.popup);
  if (!place.submenu.empty()) path += " > " + std::string(place.submenu);
  return path + " > " + std::string(place.text);
}

// ".net, .csv or .arff" for "net csv arff".
std::string ExtensionList(std::string_view extensions) {
  std::vector<std::string> each;
  std::istringstream words{std::string(extensions)};
  for (std::string word; words >> word;) each.push_back(word);
  std::string list;
  for (std::size_t i = 0; i < each.size(); ++i) {
    if (i > 0) list.append(i + 1 == each.size() ? " or " : ", ");
    list.append(".").append(each[i]);
  }
  return list;
}

// `head` and the parts after it, "; " between them, in lines of at most
// kWidth characters, the later ones indented: a line breaks between parts
// where it can, inside a part only where that part alone is too long.
std::string Wrapped(const std::string& head, const std::vector<std::string>& parts) {
  constexpr std::size_t kWidth = 79;
  const std::string indent = "    ";
  std::string text;
  std::string line = head;
  const auto add = [&](const std::string& word) {
    if (line != indent) line.push_back(' ');
    line.append(word);
  };
  for (std::size_t i = 0; i < parts.size(); ++i) {
    // The semicolon is part of the piece, so it counts towards the width and can't be parted from
    // the text it ends.
    const std::string piece = parts[i] + (i + 1 < parts.size() ? ";" : "");
    if (line.size() + 1 + piece.size() <= kWidth) {
      add(piece);
      continue;
    }
    // A line that is still only the head is not broken here, as that would leave the argument's
    // name alone on it. With a head of 7 characters, a piece of 74 makes 82 and is too long; it
    // would fit after the indent (78), yet it is split by words below so that its start stays
    // beside the name.
    if (line != head && indent.size() + piece.size() <= kWidth) {
      text.append(line).append("\n");
      line = indent;
      add(piece);
      continue;
    }
    std::istringstream words(piece);
    for (std::string word; words >> word;) {
      // A fresh line takes its first word whatever the length. Without that test a word too long
      // for the width would put out a line holding nothing but the indent.
      if (line != indent && line.size() + 1 + word.size() > kWidth) {
        text.append(line).append("\n");
        line = indent;
      }
      add(word);
    }
  }
  return text.append(line).append("\n");
}

// "NAME: what it is; what it takes; default D; optional", each part that
// there is.
std::string ArgumentLine(const Argument& a) {
  std::vector<std::string> parts;
  if (!a.meaning.empty()) parts.emplace_back(a.meaning);
  std::string takes;
  switch (a.kind) {
    case Argument::Kind::File:
      takes = "a path";
      if (!a.extensions.empty()) takes.append(" (").append(ExtensionList(a.extensions)).append(")");
      takes.append(", with or without its extension");
      break;
    case Argument::Kind::Text:
      if (a.range) takes = a.range->text;
      break;
    case Argument::Kind::Choice:
      takes = "one of";
      for (std::string_view choice : a.choices) takes.append(" ").append(choice);
      // The first measure's command word among the choices marks this argument as one that takes a
      // measure. The names added are those ChoiceSpelling turns into choices.
      if (std::find(a.choices.begin(), a.choices.end(), kMeasureNames[0].commandWord) != a.choices.end()) {
        takes.append(" (also");
        for (const NamedMeasure& m : kMeasureNames) takes.append(" ").append(m.ownName);
        takes.append(")");
      }
      break;
  }
  if (!takes.empty()) parts.push_back(takes);
  // The default is asked for when the help is built, so the text shows what the function returns
  // at that moment.
  if (a.initial) parts.push_back("default " + a.initial());
  if (a.optional) parts.emplace_back("optional");
  std::string head = "  ";
  head.append(a.name).append(":");
  return Wrapped(head, parts);
}

std::string ArgumentLines(const Command& command) {
  std::string lines;
  for (const Argument& a : command.arguments) lines += ArgumentLine(a);
  return lines;
}

std::string RowHelp(const Command& c) {
  return CommandUsage(c) + "\n  " + std::string(c.purpose) + "\n  menu: " + MenuPath(c.menu) + "\n" + ArgumentLines(c);
}

}  // namespace

std::string CommandListText() {
  std::string text;
  // The window's menus in their order, each with the commands it holds.
  for (const MenuEntry& popup : MainMenu()) {
    std::string group;
    for (const Command& c : Commands()) {
      // Rows are matched to a menu by its exact text. A row whose popup equals no entry of
      // MainMenu would be missing from this list, though CommandUsagesText would still print it.
      if (!c.word.empty() && c.menu.popup == popup.text) group += CommandLine(CommandUsage(c), c.purpose);
    }
    // A menu without any typed command gets no heading.
    if (!group.empty()) text.append(popup.text).append(" menu:\n").append(group);
  }
  text += "velk's own:\n";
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
         "       velk --help | --version | --commands | --file-kinds\n"
         "Runs workbench commands; without -c or -f they are read from standard input,\n"
         "at the prompt 'velk> ' when it is a terminal. ';' or a line end ends a\n"
         "command; '#' at the start of a word begins a comment; 'single' or \"double\"\n"
         "quotes keep blanks, ';' and '#' in a word. Commands:\n" +
         CommandListText() +
         "A PATH may be given with or without its extension. --json prints every box\n"
         "and result as one JSON object a line. The exit status is 1 when a command\n"
         "failed; velk stops there unless --keep-going is given (the prompt goes on).\n";
}

std::string FileKindsText() {
  std::string text;
  for (const Command& c : Commands()) {
    if (c.word.empty()) continue;
    for (std::size_t i = 0; i < c.arguments.size(); ++i) {
      const Argument& a = c.arguments[i];
      if (a.kind != Argument::Kind::File || a.extensions.empty()) continue;
      // The place counts all arguments, not just the files: a file after one choice argument is
      // printed with 2.
      text.append(c.word).append(":").append(std::to_string(i + 1)).append(" ").append(a.extensions).append("\n");
    }
  }
  return text;
}

std::optional<std::string> CommandHelpText(std::string_view command) {
  const std::string word(command);
  std::string text;
  for (const Command& c : Commands()) {
    if (c.word.empty()) continue;
    // For a one-word command find gives npos and substr the whole word, so both tests agree. For
    // two-word commands the first word collects each row that starts with it, and the full words
    // pick a single one.
    if (c.word == word || c.word.substr(0, c.word.find(' ')) == word) text += RowHelp(c);
  }
  if (!text.empty()) return text;
  // Reached only when no registry row matched, so a registry command hides a front end word of the
  // same name. The loop appends each matching row: "plot" yields three usages.
  for (const FrontEndCommand& c : FrontEndCommands()) {
    if (c.word == word) text += std::string(c.usage) + "\n  " + std::string(c.purpose) + "\n";
  }
  if (!text.empty()) return text;
  return std::nullopt;
}

}  // namespace velk::cli
