// Block-parallel sweeps over the pooled threads.
#include "learn/parallel.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <vector>

#include "learn/available_cpus.h"
#include "learn/worker_pool.h"

namespace velk {

unsigned TrainingThreads(const TrainingOptions& options) {
  if (options.threads != 0) return options.threads;
  // The affinity mask and the quota are read once per process.
  static const unsigned available = AvailableCpus();
  return available;
}

bool SetTrainingThreads(TrainingOptions& options, unsigned threads) {
  if (threads > kMaxTrainingThreads) return false;
  options.threads = threads;
  return true;
}

void ParallelBlocks(std::size_t blocks, unsigned workers, const std::function<void(std::size_t, unsigned)>& work,
                    const std::function<void(std::size_t)>& done) {
  if (blocks == 0) {
    done(0);
    return;
  }
  workers = static_cast<unsigned>(std::min<std::size_t>(std::max(1u, workers), blocks));
  if (workers == 1) {
    for (std::size_t b = 0; b < blocks; ++b) {
      work(b, 0);
      if (b + 1 < blocks) done(b + 1);
    }
    done(blocks);
    return;
  }

  std::atomic<std::size_t> next{0};
  std::unique_ptr<std::atomic<bool>[]> finished(new std::atomic<bool>[blocks]);
  for (std::size_t b = 0; b < blocks; ++b) finished[b].store(false, std::memory_order_relaxed);
  std::size_t prefix = 0;
  RunWithHelpers(workers - 1, [&](unsigned worker) {
    for (;;) {
      const std::size_t b = next.fetch_add(1, std::memory_order_relaxed);
      if (b >= blocks) return;
      work(b, worker);
      finished[b].store(true, std::memory_order_release);
      if (worker != 0) continue;
      // Progress is the calling thread's.
      const std::size_t before = prefix;
      while (prefix < blocks && finished[prefix].load(std::memory_order_acquire)) ++prefix;
      if (prefix != before && prefix < blocks) done(prefix);
    }
  });
  done(blocks);
}

}  // namespace velk
