// What the prompt's Tab offers: the command words, a two-word command's
// second word, a choice argument's words; files otherwise.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velk::cli {

/// The words that may come where a word begins after `before` (the line up
/// to the word being typed); nothing when a file name belongs there.
std::optional<std::vector<std::string>> PromptCompletions(std::string_view before);

}  // namespace velk::cli
