// Running a script of commands through the dispatcher: one command a line,
// stopping at the first failure unless told to keep going.
#pragma once

#include <functional>
#include <istream>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "shell/application.h"
#include "shell/cli/console_interface.h"

namespace velk::cli {

/// A command of this front end beside the menu's (such as "plot"): given a
/// line's words, nothing when they are not its own, else whether it succeeded.
using ExtraCommand = std::function<std::optional<bool>(const std::vector<std::string>& words)>;

/// The longest script line read; a longer one (a file of no lines, such as
/// /dev/zero) ends the script as unreadable.
inline constexpr std::size_t kMaxScriptLine = 1 << 20;

/// Runs every command line of `script` until its end or "exit"; returns the
/// exit status: 0 when every command succeeded, 1 when one failed (a box of
/// failure, a refused operation, a command that is not one), 2 when the
/// script could not be read (a read error, a line longer than
/// kMaxScriptLine), with a message naming `scriptName`. Lines that `extra`
/// takes are run by it.
int RunScript(Application& app, ConsoleInterface& ui, std::istream& script, bool keepGoing, std::ostream& err,
              const ExtraCommand& extra = nullptr, std::string_view scriptName = "the script");

}  // namespace velk::cli
