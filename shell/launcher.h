// Starting the result viewer and the help page for the front ends: programs
// are started from an argument vector, never through a shell, so no file
// name is ever read as a command.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace velk {

/// The argument vector that opens `path`: the words of $VISUAL (split on
/// blanks, no shell) or else of $EDITOR, followed by the path; without either,
/// "xdg-open" and the path. With no path, the editor alone (empty when
/// neither variable is set: there is nothing to open).
std::vector<std::string> ViewerCommand(const std::optional<std::string>& path, const char* visual,
                                       const char* editor);

/// Starts `argv` (looked up on PATH) without waiting for it; false when it
/// could not be started. The child is reaped in the background.
bool LaunchProgram(const std::vector<std::string>& argv);

/// ViewerCommand from the environment, then LaunchProgram.
bool OpenInViewer(const std::optional<std::string>& path);

/// The shipped help page: docs/help.html (a source tree) or
/// share/velkarion/help.html (an installation) in the executable's folder or
/// up to four folders above it; nothing when none exists.
std::optional<std::string> FindHelpPage();

/// Opens the help page with "xdg-open"; false when there is none or the
/// viewer could not be started.
bool OpenHelpPage();

}  // namespace velk
