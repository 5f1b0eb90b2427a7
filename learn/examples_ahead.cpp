// Parsing the fields of a file's text a piece per thread.
#include "learn/examples_ahead.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <istream>
#include <new>
#include <string>

#include "learn/parallel.h"
#include "store/field_reader.h"

namespace velk {
namespace {

// One piece: its numbers up to the first field that is not one, and its
// finite reals up to the first field that is not one of those.
struct PieceParsed {
  std::uint64_t numbers = 0;
  bool notANumber = false;
  std::vector<float> values;
  bool notAValue = false;
};

PieceParsed ParsePiece(std::string_view text) {
  PieceParsed piece;
  piece.values.reserve(text.size() / 8);
  ForEachField(text, [&piece](std::string_view field) {
    const std::optional<float> number = ParseReal(field);
    if (!number) {
      piece.notANumber = true;
      piece.notAValue = true;
      return false;
    }
    ++piece.numbers;
    if (!piece.notAValue && std::isfinite(*number)) {
      piece.values.push_back(*number);
    } else {
      piece.notAValue = true;
    }
    return true;
  });
  return piece;
}

// Measured with the scale bench's examples (8 inputs, 1 output, about 70
// bytes each) on 15 threads, the threads asleep as at the start of a run:
// counting and reading field by field takes 66 us for 3.5 KB, 129 us for
// 7 KB, 2.6 ms for 141 KB; read whole and parsed on the threads 94 us, 86 us
// and 0.36 ms. The two meet at about 5 KB.
std::atomic<std::size_t> parallelFrom{std::size_t{6} << 10};

}  // namespace

FieldsParsed ParseFieldsInParallel(std::string_view text, std::size_t values, unsigned workers) {
  workers = std::max(1u, workers);
  // Pieces end at white space, so no field is split between two of them.
  // Four a thread: a thread that wakes late takes fewer.
  const std::size_t count = std::size_t{workers} * 4;
  std::vector<std::size_t> cuts{0};
  for (std::size_t k = 1; k < count; ++k) {
    std::size_t cut = std::max(cuts.back(), text.size() / count * k + text.size() % count * k / count);
    while (cut < text.size() && !IsFieldSpace(text[cut])) ++cut;
    cuts.push_back(cut);
  }
  cuts.push_back(text.size());
  std::vector<PieceParsed> pieces(cuts.size() - 1);
  ParallelBlocks(
      pieces.size(), workers,
      [&](std::size_t k, unsigned) { pieces[k] = ParsePiece(text.substr(cuts[k], cuts[k + 1] - cuts[k])); },
      [](std::size_t) {});

  FieldsParsed parsed;
  for (const PieceParsed& piece : pieces) {
    parsed.numbers += piece.numbers;
    if (piece.notANumber) {
      parsed.reachesTheEnd = false;
      break;
    }
  }
  // The values before the first field that is no value; the reading of the
  // examples stops there.
  std::size_t available = 0;
  for (const PieceParsed& piece : pieces) {
    available += piece.values.size();
    if (available >= values || piece.notAValue) break;
  }
  if (available < values) return parsed;
  std::vector<float>& all = parsed.values.emplace();
  all.reserve(values);
  for (const PieceParsed& piece : pieces) {
    const std::size_t take = std::min(values - all.size(), piece.values.size());
    all.insert(all.end(), piece.values.begin(), piece.values.begin() + static_cast<std::ptrdiff_t>(take));
  }
  return parsed;
}

InstanceValuesAhead InstanceValuesOnThreads(unsigned workers) {
  if (workers <= 1) return {};
  return [workers](std::istream& in, std::uint64_t values) -> std::optional<std::vector<float>> {
    std::streambuf& buffer = *in.rdbuf();
    const std::streampos start = buffer.pubseekoff(0, std::ios::cur, std::ios::in);
    if (start == std::streampos(-1)) return std::nullopt;
    const std::streampos end = buffer.pubseekoff(0, std::ios::end, std::ios::in);
    const bool back = buffer.pubseekpos(start, std::ios::in) == start;
    if (end == std::streampos(-1) || !back) return std::nullopt;
    const std::streamoff rest = end - start;
    if (rest < 0 || static_cast<std::size_t>(rest) < ParallelReadingFrom() ||
        static_cast<std::size_t>(rest) > kMostReadWhole) {
      return std::nullopt;
    }
    std::optional<std::vector<float>> parsed;
    try {
      std::string text(static_cast<std::size_t>(rest), '\0');
      text.resize(static_cast<std::size_t>(buffer.sgetn(text.data(), rest)));
      parsed = std::move(ParseFieldsInParallel(text, static_cast<std::size_t>(values), workers).values);
    } catch (const std::bad_alloc&) {
      parsed.reset();
    }
    // Without every value the examples are read again, field by field, from
    // where they start (a position already gone back to once).
    if (!parsed) buffer.pubseekpos(start, std::ios::in);
    return parsed;
  };
}

std::size_t ParallelReadingFrom() { return parallelFrom.load(std::memory_order_relaxed); }

void SetParallelReadingFrom(std::size_t bytes) { parallelFrom.store(bytes, std::memory_order_relaxed); }

}  // namespace velk
