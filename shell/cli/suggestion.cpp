// Optimal-string-alignment distance over three rows of the table.
#include "shell/cli/suggestion.h"

#include <algorithm>
#include <cctype>

namespace velk::cli {
namespace {

// Finds the known word a mistyped one stands for, first by counting edits and then by looking for
// a word it begins. Suggest measures each candidate with EditDistance, which fills its table row
// by row and relies on this comparison to ignore case. The functions share no state.
bool SameLetter(char a, char b) {
  return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
}

}  // namespace

std::size_t EditDistance(std::string_view a, std::string_view b) {
  std::vector<std::size_t> before(b.size() + 1), previous(b.size() + 1), current(b.size() + 1);
  for (std::size_t j = 0; j <= b.size(); ++j) previous[j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    current[0] = i;
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const std::size_t replace = previous[j - 1] + (SameLetter(a[i - 1], b[j - 1]) ? 0 : 1);
      current[j] = std::min({previous[j] + 1, current[j - 1] + 1, replace});
      // Swapped neighbours cost one edit on top of the row two back: for "ab" and "ba", before[0]
      // + 1 gives 1 where replacing both gives 2.
      if (i > 1 && j > 1 && SameLetter(a[i - 1], b[j - 2]) && SameLetter(a[i - 2], b[j - 1])) {
        current[j] = std::min(current[j], before[j - 2] + 1);
      }
    }
    // The order matters: row i - 1 moves to before, then row i to previous, leaving the oldest row
    // to be overwritten.
    std::swap(before, previous);
    std::swap(previous, current);
  }
  return previous[b.size()];
}

std::optional<std::string> Suggest(std::string_view word, const std::vector<std::string_view>& candidates) {
  const std::size_t allowed = word.size() <= 4 ? 1 : 2;
  std::optional<std::string_view> best;
  std::size_t bestDistance = allowed + 1;
  for (std::string_view candidate : candidates) {
    const std::size_t d = EditDistance(word, candidate);
    // A word differing only in case also has distance 0 but is still suggested.
    if (d == 0 && candidate == word) return std::nullopt;
    if (d < bestDistance) {
      best = candidate;
      bestDistance = d;
    }
  }
  if (best) return std::string(*best);
  // A word cut short ("eucl") means the one candidate it begins.
  for (std::string_view candidate : candidates) {
    if (word.size() < 2 || candidate.size() <= word.size() || EditDistance(word, candidate.substr(0, word.size())) != 0) {
      continue;
    }
    // A second candidate with the same beginning makes the word ambiguous, so nothing is
    // suggested.
    if (best) return std::nullopt;
    best = candidate;
  }
  if (!best) return std::nullopt;
  return std::string(*best);
}

}  // namespace velk::cli
