// The texts of --help, "help" and "help COMMAND", built from the command
// registry's rows and the front end's own words.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace velk::cli {

/// --help: the options, the input rules and every command with its purpose.
std::string UsageText();

/// "help": every command's words and arguments with its purpose, a line each.
std::string CommandListText();

/// --commands: every command's words and arguments, one a line
/// ("test TESTPATH RESULTPATH", "mode velk1|velk2"), for completion scripts.
std::string CommandUsagesText();

/// "help COMMAND" for a registry word ("setup load"), the first word of
/// two-word commands ("setup") or a word of the front end; nothing for
/// another word.
std::optional<std::string> CommandHelpText(std::string_view command);

}  // namespace velk::cli
