// Parsing the reals of a file's text a piece per thread.
#include "learn/examples_ahead.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "learn/parallel.h"
#include "store/field_reader.h"

namespace velk {
namespace {

// The finite reals of one piece up to its first field that is not one.
struct PieceValues {
  std::vector<float> values;
  bool stopped = false;
};

PieceValues ParsePiece(std::string_view text) {
  PieceValues piece;
  piece.values.reserve(text.size() / 8);
  std::size_t at = 0;
  for (;;) {
    while (at < text.size() && IsFieldSpace(text[at])) ++at;
    if (at == text.size()) return piece;
    const std::size_t begin = at;
    while (at < text.size() && !IsFieldSpace(text[at])) ++at;
    const std::optional<float> value = ParseReal(text.substr(begin, at - begin));
    if (!value || !std::isfinite(*value)) {
      piece.stopped = true;
      return piece;
    }
    piece.values.push_back(*value);
  }
}

// Measured on the scale bench's test file (8 inputs, 1 output, about 70
// bytes an example) on 15 threads: below about 64 KiB the threads' start
// costs more than the field-by-field reading.
std::atomic<std::size_t> parallelFrom{std::size_t{64} << 10};

}  // namespace

std::optional<std::vector<float>> ParseRealsInParallel(std::string_view text, std::size_t values, unsigned workers) {
  workers = std::max(1u, workers);
  // Pieces end at white space, so no field is split between two of them.
  std::vector<std::size_t> cuts{0};
  for (unsigned w = 1; w < workers; ++w) {
    std::size_t cut = std::max(cuts.back(), text.size() * w / workers);
    while (cut < text.size() && !IsFieldSpace(text[cut])) ++cut;
    cuts.push_back(cut);
  }
  cuts.push_back(text.size());
  std::vector<PieceValues> pieces(cuts.size() - 1);
  ParallelBlocks(
      pieces.size(), workers,
      [&](std::size_t k, unsigned) { pieces[k] = ParsePiece(text.substr(cuts[k], cuts[k + 1] - cuts[k])); },
      [](std::size_t) {});
  std::vector<float> all;
  all.reserve(values);
  for (const PieceValues& piece : pieces) {
    const std::size_t take = std::min(values - all.size(), piece.values.size());
    all.insert(all.end(), piece.values.begin(), piece.values.begin() + static_cast<std::ptrdiff_t>(take));
    if (all.size() == values) return all;
    // A bad field before the last value needed: the reading stops there.
    if (piece.stopped) return std::nullopt;
  }
  return std::nullopt;
}

std::size_t ParallelReadingFrom() { return parallelFrom.load(std::memory_order_relaxed); }

void SetParallelReadingFrom(std::size_t bytes) { parallelFrom.store(bytes, std::memory_order_relaxed); }

}  // namespace velk
