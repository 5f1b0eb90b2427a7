// Reading the choice words of a tuning's files.
#include "experiments/tuning_words.h"

#include "learn/measure_table.h"

namespace velk {

// Turns one word into a setting's value by exact, case-sensitive comparison. Each parser writes
// its output argument only when it returns true, so a rejected word leaves the caller's value as
// it was.
bool ParseModeWord(const std::string& word, LearnMode& mode) {
  if (word == "velk1") {
    mode = LearnMode::Velk1;
  } else if (word == "velk2") {
    mode = LearnMode::Velk2;
  } else {
    return false;
  }
  return true;
}

bool ParseMeasureWord(const std::string& word, Metric& measure) {
  for (const NamedMeasure& m : kMeasureNames) {
    if (word == m.commandWord || word == m.ownName) {
      measure = m.number;
      return true;
    }
  }
  return false;
}

bool ParseFallbackWord(const std::string& word, std::uint32_t& votes) {
  if (word == "nearest") {
    votes = 0;
    return true;
  }
  if (word.rfind("vote", 0) != 0 || word.size() < 5 || word.size() > 6) return false;
  const std::string digits = word.substr(4);
  // One or two characters remain here, so once they are known to be digits stoul can neither throw
  // nor overflow. "vote07" stops here, "vote1" at the next test.
  if (digits.find_first_not_of("0123456789") != std::string::npos || digits[0] == '0') return false;
  const auto read = static_cast<std::uint32_t>(std::stoul(digits));
  if (read < 2) return false;
  votes = read;
  return true;
}

}  // namespace velk
