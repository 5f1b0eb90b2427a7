// Running commands through the dispatcher, line by line: from a script or
// -c (stopping at the first failure unless told to keep going) or from the
// prompt (a failure is reported and the session goes on).
#pragma once

#include <functional>
#include <istream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/application.h"
#include "shell/cli/console_interface.h"

namespace velk::cli {

/// The next input line, or nothing at the end of the input.
using LineSource = std::function<std::optional<std::string>()>;

/// A command of this front end beside the menu's (such as "plot"): given a
/// command's words, nothing when they are not its own, else whether it succeeded.
using ExtraCommand = std::function<std::optional<bool>(const std::vector<std::string>& words)>;

/// The longest script line read; a longer one (a file of no lines, such as
/// /dev/zero) ends the script as unreadable.
inline constexpr std::size_t kMaxScriptLine = 1 << 20;

/// Runs every command of every line until the input ends or "exit"; returns
/// the exit status: 0 when every command succeeded, 1 when one failed (a
/// box of failure, a refused operation, a command that is not one), 2 when
/// the script could not be read (a read error, a line longer than
/// kMaxScriptLine), with a message naming `scriptName`. Commands that
/// `extra` takes are run by it.
int RunScript(Application& app, ConsoleInterface& ui, std::istream& script, bool keepGoing,
              const ExtraCommand& extra = nullptr, std::string_view scriptName = "the script");

/// The same over any source of lines.
int RunLines(Application& app, ConsoleInterface& ui, const LineSource& nextLine, bool keepGoing,
             const ExtraCommand& extra = nullptr);

/// The session at the prompt: every failure reported, the session going on;
/// returns the status of the last command.
int RunInteractive(Application& app, ConsoleInterface& ui, const LineSource& nextLine,
                   const ExtraCommand& extra = nullptr);

}  // namespace velk::cli
