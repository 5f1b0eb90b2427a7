// Spreading the training's quadratic sweeps over the machine's cores. Work is
// cut into blocks that write disjoint results, so any number of threads gives
// the same result as one; progress is reported on the calling thread, in
// block order.
#pragma once

#include <cstddef>
#include <functional>

namespace velk {

/// Number of threads the training sweeps use; 0 (the default) means one per
/// hardware thread. The results never depend on it.
void SetTrainingThreads(unsigned threads);

/// The number of threads a sweep would start now (at least 1).
unsigned TrainingThreads();

/// The other knobs of the training sweeps, for tests and benchmarks; like the
/// thread count they change the speed, never the results.
struct TrainingTuning {
  /// Rows are grouped by output class while there are at most this many
  /// distinct output vectors; beyond it agreement is tested pair by pair.
  std::size_t maxOutputClasses = 256;
  /// Largest coverage bit matrix (candidates squared, in bits) the pruning
  /// passes keep; above it they recompute the coverage of removed rows.
  std::size_t coverMatrixBytes = std::size_t{2} << 30;
};
void SetTrainingTuning(const TrainingTuning& tuning);
TrainingTuning CurrentTrainingTuning();

/// Runs work(block, worker) for every block 0..blocks-1 on up to `workers`
/// threads (the calling one included; worker < workers picks per-thread
/// scratch space). After blocks 0..p-1 are all done, done(p) may be called on
/// the calling thread with rising p; it is always called with `blocks` last.
/// When threads can not be started the calling thread does all the work.
void ParallelBlocks(std::size_t blocks, unsigned workers, const std::function<void(std::size_t block, unsigned worker)>& work,
                    const std::function<void(std::size_t finished)>& done);

}  // namespace velk
