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

/// --file-kinds: for every file argument with its kinds of file, its
/// command's words and its place from 1, then the extensions ("create:1 net
/// csv arff", "setup load:1 stp"), one a line, for completion scripts.
std::string FileKindsText();

/// "help COMMAND" for a registry word ("setup load"), the first word of
/// two-word commands ("setup") or a word of the front end; nothing for
/// another word.
std::optional<std::string> CommandHelpText(std::string_view command);

}  // namespace velk::cli
