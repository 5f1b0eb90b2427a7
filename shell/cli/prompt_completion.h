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

/// Where a file name belongs after `before`: the extensions of the files the
/// argument there names ("net csv arff"); empty: any file.
std::string_view PromptFileExtensions(std::string_view before);

/// The paths that complete `typed`: its folder's entries whose names start
/// with the rest, folders with a '/' after them, files only with one of
/// `extensions` (any when empty; the case of an extension does not count).
/// Names starting with '.' only when the typed name does. Sorted.
std::vector<std::string> FileCompletions(std::string_view typed, std::string_view extensions);

}  // namespace velk::cli
