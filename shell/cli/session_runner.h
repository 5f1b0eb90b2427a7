// Running a script of commands through the dispatcher: one command a line,
// stopping at the first failure unless told to keep going.
#pragma once

#include <istream>
#include <ostream>

#include "shell/application.h"
#include "shell/cli/console_interface.h"

namespace velk::cli {

/// Runs every command line of `script` until its end or "exit"; returns the
/// exit status: 0 when every command succeeded, 1 when one failed (a box of
/// failure, a refused operation, a command that is not one).
int RunScript(Application& app, ConsoleInterface& ui, std::istream& script, bool keepGoing, std::ostream& err);

}  // namespace velk::cli
