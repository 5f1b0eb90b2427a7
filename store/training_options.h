// How the training runs on this machine: threads and the sweeps' knobs. They
// change the speed, never the results; each Workbench holds its own.
#pragma once

#include <cstddef>

namespace velk {

/// The knobs of the training sweeps, for tests and benchmarks.
struct TrainingTuning {
  /// Rows are grouped by output class while there are at most this many
  /// distinct output vectors; beyond it agreement is tested pair by pair.
  std::size_t maxOutputClasses = 256;
  /// Largest coverage bit matrix (candidates squared, in bits) the pruning
  /// passes keep; above it they recompute the coverage of removed rows.
  std::size_t coverMatrixBytes = std::size_t{2} << 30;
};

struct TrainingOptions {
  /// Threads the training sweeps use; 0 means one per hardware thread.
  unsigned threads = 0;
  TrainingTuning tuning;
};

}  // namespace velk
