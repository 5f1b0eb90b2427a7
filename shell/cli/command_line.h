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
  bool json = false;  ///< --json: one JSON object a line for every report
  bool help = false;
  bool version = false;
  bool commands = false;  ///< --commands: every command's words and arguments, for completion
  bool fileKinds = false;  ///< --file-kinds: the extensions of every file argument, for completion
  std::string error;  ///< non-empty: the arguments are not usable
};

Options ParseOptions(const std::vector<std::string>& args);

/// A menu command with the answers of its dialogs, in the order asked.
struct Request {
  int command = 0;
  std::vector<std::string> files;  ///< paths for the file dialogs
  std::vector<std::string> texts;  ///< texts for the edit dialog (none: keep its texts)
  std::optional<int> choice;       ///< the button of a choice dialog
  std::optional<HistoryMenu> historyMenu;  ///< "history": the menu and its 1-based item
  int historyItem = 0;
};

/// A word the front end answers itself: "help [COMMAND]" or "show".
struct LocalCommand {
  enum class Kind { Help, Show, Ignore };
  Kind kind = Kind::Help;
  std::string topic;  ///< "help COMMAND": the command's words; "ignore NAMES": the names
};

struct ParsedCommand {
  std::optional<Request> request;  ///< nothing for an empty or comment line
  std::string error;               ///< non-empty: not a command
  std::optional<LocalCommand> local;
};

/// The first word of every command, the registry's and the front end's own.
std::vector<std::string_view> CommandNames();

/// One command: "create PATH", "test TESTPATH RESULTPATH", "mode velk2", ...
/// A line of several commands is refused.
ParsedCommand ParseCommand(std::string_view line);

/// One command from its words (see TokenizeLine).
ParsedCommand ParseCommandWords(std::vector<std::string> words);

}  // namespace velk::cli
