// Jobs taken from a shared counter by pooled helpers, and a calling thread
// that waits on a condition for the next job in order to finish.
#include "learn/parallel_jobs.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

#include "learn/parallel.h"
#include "learn/worker_pool.h"

namespace velk {
namespace {

void RunInOrder(std::size_t jobs, const std::function<void(std::size_t)>& work,
                const std::function<void(std::size_t)>& done) {
  for (std::size_t j = 0; j < jobs; ++j) {
    work(j);
    if (j + 1 < jobs) done(j + 1);
  }
  done(jobs);
}

// How long the calling thread waits for a first helper to start before it
// takes the jobs on itself: a helper starts within microseconds unless no
// thread could be started for it.
constexpr std::chrono::milliseconds kFirstHelperWait{20};

}  // namespace

void ParallelJobs(std::size_t jobs, unsigned threads, const std::vector<std::size_t>& start,
                  const std::function<void(std::size_t)>& work, const std::function<void(std::size_t)>& done) {
  threads = std::max(1u, threads);
  const auto workers = static_cast<unsigned>(std::min<std::size_t>(threads, jobs));
  if (workers <= 1) return RunInOrder(jobs, work, done);

  std::atomic<std::size_t> next{0};
  std::atomic<std::size_t> finishedJobs{0};
  std::atomic<unsigned> started{0};
  std::mutex mutex;
  std::condition_variable finishedOne;
  std::vector<char> finished(jobs, 0);
  // Runs jobs until none is left to take; their sweeps are open to the
  // threads that help.
  auto take = [&] {
    const SharedBlocks shared;
    for (;;) {
      const std::size_t k = next.fetch_add(1, std::memory_order_relaxed);
      if (k >= jobs) return;
      const std::size_t job = start.empty() ? k : start[k];
      work(job);
      {
        const std::lock_guard<std::mutex> lock(mutex);
        finished[job] = 1;
      }
      if (finishedJobs.fetch_add(1, std::memory_order_acq_rel) + 1 == jobs) WakeBlockHelpers();
      finishedOne.notify_one();
    }
  };
  const auto allFinished = [&] { return finishedJobs.load(std::memory_order_acquire) == jobs; };
  // The helpers that start first take the jobs; the others, and those out
  // of jobs, help the sweeps of the jobs still running.
  RunWithHelpers(threads, [&](unsigned helper) {
    if (helper != 0) {
      started.fetch_add(1, std::memory_order_relaxed);
      take();
      return HelpOpenBlocks(allFinished);
    }
    std::size_t prefix = 0;
    while (prefix < jobs) {
      const std::size_t before = prefix;
      {
        std::unique_lock<std::mutex> lock(mutex);
        const bool any = finishedOne.wait_for(lock, kFirstHelperWait, [&] { return finished[prefix] != 0; });
        if (!any && started.load(std::memory_order_relaxed) == 0) {
          // No helper came: the jobs are the calling thread's.
          lock.unlock();
          take();
          lock.lock();
        }
        while (prefix < jobs && finished[prefix] != 0) ++prefix;
      }
      if (prefix != before && prefix < jobs) done(prefix);
    }
  });
  done(jobs);
}

}  // namespace velk
