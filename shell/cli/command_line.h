// The words of the headless front end: its options, and each command line
// turned into the menu command it runs with the answers its dialogs get.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/user_interface.h"

namespace velk::cli {

struct Options {
  enum class Source { Stdin, Text, File };
  Source source = Source::Stdin;
  std::string text;  ///< the commands of -c, or the script path of -f
  bool keepGoing = false;
  bool help = false;
  bool version = false;
  std::string error;  ///< non-empty: the arguments are not usable
};

Options ParseOptions(const std::vector<std::string>& args);
std::string UsageText();

/// A menu command with the answers of its dialogs, in the order asked.
struct Request {
  int command = 0;
  std::vector<std::string> files;  ///< paths for the file dialogs
  std::vector<std::string> texts;  ///< texts for the edit dialog (none: keep its texts)
  std::optional<int> choice;       ///< the button of a choice dialog
  std::optional<HistoryMenu> historyMenu;  ///< "history": the menu and its 1-based item
  int historyItem = 0;
};

struct ParsedCommand {
  std::optional<Request> request;  ///< nothing for an empty or comment line
  std::string error;               ///< non-empty: not a command
};

/// Blank-separated words; "double quotes" keep blanks in a word; '#' outside
/// quotes starts a comment. Sets `error` on an unclosed quote.
std::vector<std::string> SplitWords(std::string_view line, std::string& error);

/// One command: "create PATH", "test TESTPATH RESULTPATH", "mode velk2", ...
ParsedCommand ParseCommand(std::string_view line);

/// The commands of -c: split at ';' outside quotes, one command a line.
std::string CommandTextToScript(std::string_view text);

}  // namespace velk::cli
