// Running a script of commands through the dispatcher: one command a line,
// stopping at the first failure unless told to keep going.
#pragma once

#include <functional>
#include <istream>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "shell/application.h"
#include "shell/cli/console_interface.h"

namespace velk::cli {

/// A command of this front end beside the menu's (such as "plot"): given a
/// line's words, nothing when they are not its own, else whether it succeeded.
using ExtraCommand = std::function<std::optional<bool>(const std::vector<std::string>& words)>;

/// Runs every command line of `script` until its end or "exit"; returns the
/// exit status: 0 when every command succeeded, 1 when one failed (a box of
/// failure, a refused operation, a command that is not one). Lines that
/// `extra` takes are run by it.
int RunScript(Application& app, ConsoleInterface& ui, std::istream& script, bool keepGoing, std::ostream& err,
              const ExtraCommand& extra = nullptr);

}  // namespace velk::cli
