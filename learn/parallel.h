// Spreading the training's quadratic sweeps over the machine's cores. Work is
// cut into blocks that write disjoint results, so any number of threads gives
// the same result as one; progress is reported on the calling thread, in
// block order.
#pragma once

#include <cstddef>
#include <functional>

#include "store/files_in_order.h"
#include "store/training_options.h"

namespace velk {

/// The number of threads a sweep under `options` starts (at least 1):
/// options.threads, or when that is 0 the processors this process may use
/// (AvailableCpus: hardware threads within the affinity mask and the CPU
/// quota).
unsigned TrainingThreads(const TrainingOptions& options);

/// Most threads a setting keeps.
inline constexpr unsigned kMaxTrainingThreads = 1024;

/// Sets options.threads to `threads` (0: every processor the process may
/// use); false, changing nothing, above kMaxTrainingThreads.
bool SetTrainingThreads(TrainingOptions& options, unsigned threads);

/// Runs work(block, worker) for every block 0..blocks-1 on up to `workers`
/// threads (the calling one included; worker < workers picks per-thread
/// scratch space). After blocks 0..p-1 are all done, done(p) may be called on
/// the calling thread with rising p; it is always called with `blocks` last.
/// The other threads are kept from one call to the next (RunWithHelpers),
/// or under SharedBlocks are those helping; when threads can not be started
/// the calling thread does all the work.
void ParallelBlocks(std::size_t blocks, unsigned workers, const std::function<void(std::size_t block, unsigned worker)>& work,
                    const std::function<void(std::size_t finished)>& done);

/// While one lives, the ParallelBlocks calls of its thread take no pooled
/// helpers: their blocks are open to the threads in HelpOpenBlocks, which
/// join with worker indices of their own. The jobs of ParallelJobs run so,
/// and their threads help the sweeps of the others when out of jobs.
class SharedBlocks {
 public:
  SharedBlocks();
  ~SharedBlocks();
  SharedBlocks(const SharedBlocks&) = delete;
  SharedBlocks& operator=(const SharedBlocks&) = delete;
};

/// Runs blocks of the open ParallelBlocks calls, those with the most blocks
/// left first, until stop() is true (checked between calls helped); asleep
/// while none is open, until a call opens or WakeBlockHelpers is called,
/// which whatever makes stop() true must call.
void HelpOpenBlocks(const std::function<bool()>& stop);
void WakeBlockHelpers();

/// Files written side by side over `threads` training threads (the writer
/// of WriteFilesInOrder and FinishInOrder): none, one file after the other on
/// the calling thread, for one thread.
ForEachIndex FilesSideBySide(unsigned threads);

}  // namespace velk
