// The pooled threads that parse the pieces of a reader's file
// (store/fields_ahead.h): a fixed number of them, or the training's.
#pragma once

#include <cstddef>
#include <functional>

#include "store/fields_ahead.h"
#include "store/training_options.h"

namespace velk {

/// Pieces on `workers` pooled threads (at least 1).
class PiecesOnThreads final : public PieceRunner {
 public:
  explicit PiecesOnThreads(unsigned workers);
  unsigned threads() const override { return workers_; }
  void Run(std::size_t pieces, const std::function<void(std::size_t piece)>& parse) const override;

 private:
  unsigned workers_;
};

/// Pieces on the pooled threads, as many as the training's threads.
class PooledPieces final : public PieceRunner {
 public:
  explicit PooledPieces(const TrainingOptions& options) : options_(options) {}
  unsigned threads() const override;
  void Run(std::size_t pieces, const std::function<void(std::size_t piece)>& parse) const override;

 private:
  const TrainingOptions& options_;
};

}  // namespace velk
