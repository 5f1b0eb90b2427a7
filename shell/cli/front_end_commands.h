// The words the headless front end answers itself, beside the registry's
// commands: help, show, history and quit.
#pragma once

#include <span>
#include <string_view>

namespace velk::cli {

struct FrontEndCommand {
  std::string_view word;
  std::string_view usage;    ///< "history train|test K"
  std::string_view purpose;  ///< one line for the usage text
};

std::span<const FrontEndCommand> FrontEndCommands();

/// Other spellings taken for the system's own words: "quit" for "exit", and
/// a measure's own name ("cityblock", "euclidean", "chebyshev") for its
/// choice ("hamming", "euclidian", "square").
std::string_view CommandSpelling(std::string_view word);
std::string_view ChoiceSpelling(std::string_view word);

}  // namespace velk::cli
