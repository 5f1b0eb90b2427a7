// Worker threads that take jobs from a shared counter and a calling thread
// that waits on a condition for the next job in order to finish.
#include "learn/parallel_jobs.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <numeric>
#include <system_error>
#include <thread>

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

}  // namespace

void ParallelJobs(std::size_t jobs, unsigned workers, const std::vector<std::size_t>& start,
                  const std::function<void(std::size_t)>& work, const std::function<void(std::size_t)>& done) {
  workers = static_cast<unsigned>(std::min<std::size_t>(std::max(1u, workers), jobs));
  if (workers <= 1) return RunInOrder(jobs, work, done);

  std::atomic<std::size_t> next{0};
  std::mutex mutex;
  std::condition_variable finishedOne;
  std::vector<char> finished(jobs, 0);
  auto run = [&] {
    for (;;) {
      const std::size_t k = next.fetch_add(1, std::memory_order_relaxed);
      if (k >= jobs) return;
      const std::size_t job = start.empty() ? k : start[k];
      work(job);
      {
        const std::lock_guard<std::mutex> lock(mutex);
        finished[job] = 1;
      }
      finishedOne.notify_one();
    }
  };
  std::vector<std::thread> threads;
  threads.reserve(workers);
  for (unsigned w = 0; w < workers; ++w) {
    try {
      threads.emplace_back(run);
    } catch (const std::system_error&) {
      break;  // fewer threads share the jobs
    }
  }
  if (threads.empty()) return RunInOrder(jobs, work, done);

  std::size_t prefix = 0;
  while (prefix < jobs) {
    {
      std::unique_lock<std::mutex> lock(mutex);
      finishedOne.wait(lock, [&] { return finished[prefix] != 0; });
      while (prefix < jobs && finished[prefix] != 0) ++prefix;
    }
    if (prefix < jobs) done(prefix);
  }
  for (std::thread& t : threads) t.join();
  done(jobs);
}

std::vector<std::size_t> LongestFirst(const std::vector<double>& cost) {
  std::vector<std::size_t> order(cost.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return cost[a] > cost[b]; });
  return order;
}

}  // namespace velk
