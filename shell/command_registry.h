// Every command of the workbench, in menu order, and the lookups on them.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "shell/command.h"

namespace velk {

/// "File", "Instances" and "Test".
std::span<const Command> InstanceCommands();
/// "Batch" and "Rules".
std::span<const Command> BatchAndRulesCommands();
/// "Parameters" and "Help".
std::span<const Command> ParameterAndHelpCommands();
/// "Data".
std::span<const Command> NamedDataCommands();
/// "Batch" > "Jobs": runs split into jobs for other machines.
std::span<const Command> JobCommands();
/// "Test" > "Tune..." and "Tuning Grid...": the settings found by cross-validation.
std::span<const Command> TuningCommands();

/// The rows of the three tables, in menu order.
std::span<const Command> Commands();

/// The row of command `number`, or null.
const Command* FindCommand(int number);

/// The row whose word starts `words` (a two-word one before a one-word one),
/// or null.
const Command* FindCommandByWords(const std::vector<std::string>& words);

/// "test TESTPATH RESULTPATH", "randomtest PATH RESULTPATH [START END STEP]",
/// "mode velk1|velk2".
std::string CommandUsage(const Command& command);

/// How many words `word` is made of.
std::size_t WordCount(std::string_view word);

}  // namespace velk
