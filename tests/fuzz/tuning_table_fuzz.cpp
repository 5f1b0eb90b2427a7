// Fuzzes the tuning table reader. A refused table leaves the rows as they
// were and says why; an accepted one holds 1 to 100000 rows whose settings
// the dialogs keep and whose figures are percentages and counts, and its
// text read again (with line ends of two bytes) gives the same rows.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "experiments/tuning_table_file.h"
#include "shell/parameter_ranges.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

using namespace velk;

// Figures and settings are compared with !=, so no rounding is forgiven, and a NaN figure would
// make a row differ even from itself. CheckAccepted has turned NaN figures away before the reread
// rows are compared.
bool SameRows(const std::vector<TuningTableRow>& a, const std::vector<TuningTableRow>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const TuningSetting& x = a[i].setting;
    const TuningSetting& y = b[i].setting;
    if (x.mode != y.mode || x.measure != y.measure || x.alpha != y.alpha || x.delta != y.delta ||
        x.epsilon != y.epsilon || x.votes != y.votes || a[i].accuracy != b[i].accuracy || a[i].sd != b[i].sd ||
        a[i].meanKept != b[i].meanKept || a[i].keptPercent != b[i].keptPercent || a[i].seconds != b[i].seconds ||
        a[i].onFront != b[i].onFront || a[i].best != b[i].best) {
      return false;
    }
  }
  return true;
}

void CheckAccepted(const std::vector<TuningTableRow>& rows) {
  if (rows.empty() || rows.size() > kMaxTuningRows) fuzz::Fail("tuning table: no row or too many");
  for (const TuningTableRow& r : rows) {
    const TuningSetting& s = r.setting;
    // Votes may be 0 or from 2 up to kMaxFallbackVotes; 1 is the one value below the limit that
    // counts as not kept.
    if (!LearnModeKept(s.mode) || !DistanceMeasureKept(s.measure) || !AlphaKept(s.alpha) || !DeltaKept(s.delta) ||
        !EpsilonKept(s.epsilon) || s.votes == 1 || s.votes > kMaxFallbackVotes) {
      fuzz::Fail("tuning table: a setting no dialog keeps");
    }
    // The ranges are asked for and then negated, so a NaN, which fails every comparison, ends here
    // too. Testing for accuracy < 0 or > 100 would let it through.
    if (!(r.accuracy >= 0 && r.accuracy <= 100 && r.keptPercent >= 0 && r.keptPercent <= 100 && r.sd >= 0 &&
          r.meanKept >= 0 && r.seconds >= 0)) {
      fuzz::Fail("tuning table: a figure out of its range");
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  // The reader gets one row with a recognisable accuracy, so a refused read that emptied, extended
  // or overwrote the rows shows against the copy in kept.
  std::vector<TuningTableRow> rows(1);
  rows[0].accuracy = 12.5;
  const std::vector<TuningTableRow> kept = rows;
  std::istringstream in(text);
  const Status read = ReadTuningRows(in, "fuzz.tune.csv", rows);
  if (!read.ok()) {
    if (read.message().text.empty()) fuzz::Fail("tuning table: a refusal without a message");
    if (!SameRows(rows, kept)) fuzz::Fail("tuning table: a refused table changed the rows");
    return 0;
  }
  CheckAccepted(rows);
  std::string crlf;
  for (const char c : text) {
    // A '\r' goes in just where the text has none before the '\n': "a\nb\r\n" becomes
    // "a\r\nb\r\n", not "a\r\nb\r\r\n".
    if (c == '\n' && (crlf.empty() || crlf.back() != '\r')) crlf += '\r';
    crlf += c;
  }
  std::istringstream again(crlf);
  // This one starts empty while rows started with one row, so an accepted read that appended
  // instead of replacing would make the two differ in size.
  std::vector<TuningTableRow> reread;
  if (!ReadTuningRows(again, "fuzz.tune.csv", reread).ok() || !SameRows(reread, rows)) {
    fuzz::Fail("tuning table: the same table with line ends of two bytes reads otherwise");
  }
  return 0;
}
