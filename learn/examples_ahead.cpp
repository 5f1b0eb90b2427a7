// Parsing the fields of a file's text a piece per pooled thread.
#include "learn/examples_ahead.h"

#include <algorithm>
#include <utility>

#include "learn/parallel.h"

namespace velk {
namespace {

// Pieces on a fixed number of pooled threads.
class PiecesOn final : public PieceRunner {
 public:
  explicit PiecesOn(unsigned workers) : workers_(std::max(1u, workers)) {}
  unsigned threads() const override { return workers_; }
  void Run(std::size_t pieces, const std::function<void(std::size_t)>& parse) const override {
    ParallelBlocks(pieces, workers_, [&](std::size_t k, unsigned) { parse(k); }, [](std::size_t) {});
  }

 private:
  unsigned workers_;
};

}  // namespace

FieldsParsed ParseFieldsInParallel(std::string_view text, std::size_t values, unsigned workers) {
  PiecesParsed pieces = ParseFieldsInPieces(text, values, PiecesOn(workers));
  FieldsParsed parsed;
  parsed.numbers = pieces.numbers;
  parsed.reachesTheEnd = pieces.reachesTheEnd;
  if (pieces.leading.size() == values) parsed.values = std::move(pieces.leading);
  return parsed;
}

unsigned PooledPieces::threads() const { return TrainingThreads(options_); }

void PooledPieces::Run(std::size_t pieces, const std::function<void(std::size_t)>& parse) const {
  PiecesOn(threads()).Run(pieces, parse);
}

}  // namespace velk
