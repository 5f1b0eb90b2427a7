// Parsing the fields of a file's text a piece per pooled thread.
#include "learn/examples_ahead.h"

#include <algorithm>

#include "learn/parallel.h"

namespace velk {

PiecesOnThreads::PiecesOnThreads(unsigned workers) : workers_(std::max(1u, workers)) {}

void PiecesOnThreads::Run(std::size_t pieces, const std::function<void(std::size_t)>& parse) const {
  ParallelBlocks(pieces, workers_, [&](std::size_t k, unsigned) { parse(k); }, [](std::size_t) {});
}

unsigned PooledPieces::threads() const { return TrainingThreads(options_); }

void PooledPieces::Run(std::size_t pieces, const std::function<void(std::size_t)>& parse) const {
  PiecesOnThreads(threads()).Run(pieces, parse);
}

}  // namespace velk
