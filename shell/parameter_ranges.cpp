// Replacing stored settings the dialogs would not keep.
#include "shell/parameter_ranges.h"

#include <cmath>

#include "shell/dialog_text.h"
#include "store/c_number.h"
#include "store/text_format.h"

namespace velk {
namespace {

// Checks a typed word against a range, giving back an empty string or the reason for refusal, and
// replaces stored settings that fail their range test with fallbacks. The replacing runs through
// three helpers that take the field by reference, record the old and the new value in one shared
// list, and only then overwrite the field; with those two steps swapped the entry would lose the
// old value.
void KeepReal(std::vector<std::string>& replaced, const char* key, double& field, bool kept, double fallback) {
  if (kept && std::isfinite(field)) return;
  replaced.push_back(Format("%s %f (now %f)", key, field, fallback));
  field = fallback;
}

void KeepInteger(std::vector<std::string>& replaced, const char* key, int& field, bool kept, int fallback) {
  if (kept) return;
  replaced.push_back(Format("%s %d (now %d)", key, field, fallback));
  field = fallback;
}

template <class Choice>
void KeepChoice(std::vector<std::string>& replaced, const char* key, Choice& field, bool kept, Choice fallback) {
  if (kept) return;
  replaced.push_back(Format("%s %d (now %d)", key, Number(field), Number(fallback)));
  field = fallback;
}

}  // namespace

std::string ValueText(double value) { return Format("%g", value); }

std::string CheckTypedValue(std::string_view word, const ValueRange& range) {
  // A string_view need not be null-terminated, but the c_str() passed to StringToDouble has to be.
  const std::string text(word);
  const std::size_t length = range.whole ? DecimalIntegerPrefix(word) : DecimalRealPrefix(word);
  // The number must fill the whole word: an empty word gives length 0 and is refused, and so is
  // one with text after its digits, such as "5x".
  bool kept = length != 0 && length == word.size();
  if (kept) {
    // Digits beyond what a double holds exactly still compare correctly
    // against bounds of at most 9999.
    const double value = StringToDouble(text.c_str(), nullptr);
    // Both bounds themselves are accepted.
    kept = std::isfinite(value) && value >= range.low && value <= range.high;
  }
  if (kept) return {};
  return "must be " + std::string(range.text) + ", not '" + text + "'";
}

std::vector<std::string> ApplyParameterFallbacks(Settings& s) {
  std::vector<std::string> replaced;
  KeepReal(replaced, "EPSILON", s.EPSILON, EpsilonKept(s.EPSILON), kEpsilonFallback);
  KeepReal(replaced, "DELTA", s.DELTA, DeltaKept(s.DELTA), kDeltaFallback);
  KeepReal(replaced, "ALPHA", s.ALPHA, AlphaKept(s.ALPHA), kAlphaFallback);
  KeepChoice(replaced, "LEARN_MODE", s.LEARN_MODE, LearnModeKept(s.LEARN_MODE), LearnMode::Velk1);
  KeepChoice(replaced, "DistanceMeasure", s.DistanceMeasure, DistanceMeasureKept(s.DistanceMeasure), Metric::CityBlock);
  // The dialog reads its text as unsigned, so a negative count is very large.
  KeepInteger(replaced, "MAX_RUNS", s.MAX_RUNS, MaxRunsKept(static_cast<std::uint32_t>(s.MAX_RUNS)),
              kMaxRunsFallback);
  return replaced;
}

}  // namespace velk
