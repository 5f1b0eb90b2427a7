// The words a tuning's files and grid file spell a setting's choices with:
// "velk1" or "velk2", a measure's command word (or its own name), and
// "nearest" or "voteK".
#pragma once

#include <cstdint>
#include <string>

#include "store/settings.h"

namespace velk {

bool ParseModeWord(const std::string& word, LearnMode& mode);
bool ParseMeasureWord(const std::string& word, Metric& measure);
/// "nearest" (0), or "vote" and 2 to 99 without leading zeros.
bool ParseFallbackWord(const std::string& word, std::uint32_t& votes);

}  // namespace velk
