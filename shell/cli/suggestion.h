// "Did you mean": the known word nearest to a misspelt one.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velk::cli {

/// Edits that turn `a` into `b`: inserting, deleting or replacing a letter,
/// or swapping two neighbours, each one edit; letters compared ignoring case.
std::size_t EditDistance(std::string_view a, std::string_view b);

/// The candidate nearest to `word`, when it is near enough to be meant (one
/// edit for words of up to four letters, two for longer ones); the first of
/// the nearest ones on ties; else the one candidate that `word` begins.
/// Nothing for an exact match or none near.
std::optional<std::string> Suggest(std::string_view word, const std::vector<std::string_view>& candidates);

}  // namespace velk::cli
