// Block-parallel sweeps over the pooled threads.
#include "learn/parallel.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "learn/available_cpus.h"
#include "learn/worker_pool.h"

namespace velk {
namespace {

// A ParallelBlocks call open to the helping threads: they take its blocks
// from the same counter as its own thread, each under a worker index of its
// own.
struct OpenBlocks {
  std::size_t blocks = 0;
  unsigned workers = 0;
  const std::function<void(std::size_t, unsigned)>* work = nullptr;
  std::atomic<std::size_t>* next = nullptr;
  std::atomic<bool>* finished = nullptr;
  unsigned handedOut = 1;  // worker indices given, under the list's lock
  std::atomic<unsigned> inside{0};  // helpers that may still take a block
};

// The calls open now. A helper joins one under the lock, so that once its
// call has left the list no new helper can come.
class OpenList {
 public:
  void Add(OpenBlocks& open) {
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      open_.push_back(&open);
      count_.fetch_add(1, std::memory_order_release);
    }
    Wake();
  }

  // Wakes the helpers waiting for a call to open (or to stop).
  void Wake() {
    // Both sides count before they look at the other's count, so that no
    // sleeper misses a change.
    changes_.fetch_add(1);
    if (sleepers_.load() != 0) changes_.notify_all();
  }

  // Helps until stop() holds. Blocks to help only come with a call that
  // opens (those open are already shared out when one finds nothing), so a
  // helper looks again only after a change: for a while at once, as the
  // sweeps of a training follow each other closely, then asleep.
  void Help(const std::function<bool()>& stop) {
    auto idleSince = std::chrono::steady_clock::now();
    bool looked = false;  // and found nothing since `seen`
    unsigned seen = 0;
    for (unsigned k = 1; !stop(); ++k) {
      const unsigned now = changes_.load();
      if (!looked || now != seen) {
        seen = now;
        looked = !HelpOne();
        if (!looked) idleSince = std::chrono::steady_clock::now();
        continue;
      }
      if (k % 64 != 0 || std::chrono::steady_clock::now() - idleSince < kLookFor) {
        std::this_thread::yield();
        continue;
      }
      sleepers_.fetch_add(1);
      if (!stop()) changes_.wait(seen);
      sleepers_.fetch_sub(1);
    }
  }

  // Takes `open` off the list and waits for the helpers within it.
  void Remove(OpenBlocks& open) {
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      open_.erase(std::find(open_.begin(), open_.end(), &open));
      count_.fetch_sub(1, std::memory_order_release);
    }
    while (open.inside.load(std::memory_order_acquire) != 0) std::this_thread::yield();
  }

  // Runs blocks of the open call with the most left; false when there was
  // none to help.
  bool HelpOne() {
    if (count_.load(std::memory_order_acquire) == 0) return false;
    OpenBlocks* chosen = nullptr;
    unsigned worker = 0;
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      std::size_t most = 0;
      for (OpenBlocks* open : open_) {
        const std::size_t taken = open->next->load(std::memory_order_relaxed);
        const std::size_t left = taken < open->blocks ? open->blocks - taken : 0;
        if (open->handedOut < open->workers && left > most) {
          most = left;
          chosen = open;
        }
      }
      if (chosen == nullptr) return false;
      worker = chosen->handedOut++;
      chosen->inside.fetch_add(1, std::memory_order_relaxed);
    }
    for (;;) {
      const std::size_t b = chosen->next->fetch_add(1, std::memory_order_relaxed);
      if (b >= chosen->blocks) break;
      (*chosen->work)(b, worker);
      chosen->finished[b].store(true, std::memory_order_release);
    }
    chosen->inside.fetch_sub(1, std::memory_order_release);
    return true;
  }

 private:
  static constexpr std::chrono::microseconds kLookFor{100};

  std::mutex mutex_;
  std::vector<OpenBlocks*> open_;
  std::atomic<std::size_t> count_{0};
  std::atomic<unsigned> changes_{0};
  std::atomic<unsigned> sleepers_{0};
};

OpenList& Open() {
  static OpenList* const list = new OpenList;
  return *list;
}

thread_local unsigned sharingScopes = 0;

}  // namespace

SharedBlocks::SharedBlocks() { ++sharingScopes; }

SharedBlocks::~SharedBlocks() { --sharingScopes; }

void HelpOpenBlocks(const std::function<bool()>& stop) { Open().Help(stop); }

void WakeBlockHelpers() { Open().Wake(); }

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
  const auto run = [&](unsigned worker) {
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
  };
  if (sharingScopes != 0) {
    OpenBlocks open;
    open.blocks = blocks;
    open.workers = workers;
    open.work = &work;
    open.next = &next;
    open.finished = finished.get();
    Open().Add(open);
    try {
      run(0);
    } catch (...) {
      Open().Remove(open);
      throw;
    }
    Open().Remove(open);
  } else {
    RunWithHelpers(workers - 1, run);
  }
  done(blocks);
}

ForEachIndex FilesSideBySide(unsigned threads) {
  if (threads <= 1) return {};
  return [threads](std::size_t count, const std::function<void(std::size_t)>& body) {
    ParallelBlocks(
        count, threads, [&](std::size_t k, unsigned) { body(k); }, [](std::size_t) {});
  };
}

}  // namespace velk
