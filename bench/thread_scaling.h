// One thread against all, measured so that both meet the same machine: the
// runs alternate, so a host that speeds up or slows down between them moves
// both, and the one-thread runs go round every processor the process may
// use, so that the best of them is the fastest processor's, wherever the
// system would have put the thread. Also the machine's own ceiling for
// independent work, a piece of work repeated on one thread against the same
// on every thread at once. On a virtual machine whose processors do not all
// run at one speed the ceiling lies well below the thread count, and no
// speed-up of the same work can pass it.
#pragma once

#include <pthread.h>
#include <sched.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <thread>
#include <vector>

namespace velk::bench {

/// The processors the calling thread may run on.
inline std::vector<int> AllowedCpus() {
  cpu_set_t set;
  CPU_ZERO(&set);
  std::vector<int> cpus;
  if (pthread_getaffinity_np(pthread_self(), sizeof set, &set) != 0) return cpus;
  for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
    if (CPU_ISSET(cpu, &set)) cpus.push_back(cpu);
  }
  return cpus;
}

/// While it lives, the calling thread runs on `cpu` alone; then on the
/// processors it had. Threads started meanwhile would inherit the one
/// processor: start none.
class PinnedTo {
 public:
  explicit PinnedTo(int cpu) {
    CPU_ZERO(&before_);
    pinned_ = pthread_getaffinity_np(pthread_self(), sizeof before_, &before_) == 0;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(cpu, &one);
    pinned_ = pinned_ && pthread_setaffinity_np(pthread_self(), sizeof one, &one) == 0;
  }
  ~PinnedTo() {
    if (pinned_) pthread_setaffinity_np(pthread_self(), sizeof before_, &before_);
  }
  PinnedTo(const PinnedTo&) = delete;
  PinnedTo& operator=(const PinnedTo&) = delete;

 private:
  cpu_set_t before_;
  bool pinned_ = false;
};

/// The best seconds of each side.
struct OneAgainstAll {
  double one = 1e300;
  double all = 1e300;
};

/// Runs one() and all() alternately, `rounds` times each or once on each
/// allowed processor if there are more, and keeps the best of each; one()
/// runs on the k-th processor alone in round k. Either returning false stops
/// the rounds (the result is then not to be trusted, and the caller reports
/// the failure). one() must start no thread.
inline OneAgainstAll AlternateBest(int rounds, const std::function<bool()>& one, const std::function<bool()>& all) {
  const std::vector<int> cpus = AllowedCpus();
  rounds = std::max(rounds, static_cast<int>(cpus.size()));
  OneAgainstAll best;
  const auto timed = [](const std::function<bool()>& run, double& into) {
    const auto start = std::chrono::steady_clock::now();
    const bool ok = run();
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    into = std::min(into, elapsed.count());
    return ok;
  };
  for (int k = 0; k < rounds; ++k) {
    bool ok = false;
    if (cpus.empty()) {
      ok = timed(one, best.one);
    } else {
      const PinnedTo pinned(cpus[static_cast<std::size_t>(k) % cpus.size()]);
      ok = timed(one, best.one);
    }
    if (!ok || !timed(all, best.all)) break;
  }
  return best;
}

/// The machine's ceiling for work that shares nothing: `units` calls of
/// work(thread) on one thread, against threads × units calls taken one by
/// one from a shared count by `threads` threads started together, so that
/// faster processors take more of them, as the jobs of an evaluation do.
/// Best of `rounds` each, alternating. speedUp = threads × alone / together:
/// no speed-up of the same work on `threads` threads can pass it.
struct Ceiling {
  double alone = 0.0;
  double together = 0.0;
  double speedUp = 0.0;
};

inline Ceiling MachineCeiling(unsigned threads, int units, int rounds,
                              const std::function<void(unsigned thread)>& work) {
  threads = std::max(1u, threads);
  const auto together = [&] {
    const auto total = static_cast<std::size_t>(threads) * static_cast<std::size_t>(units);
    std::atomic<std::size_t> next{0};
    std::atomic<unsigned> ready{0};
    std::vector<std::thread> running;
    running.reserve(threads);
    for (unsigned t = 0; t < threads; ++t) {
      running.emplace_back([&, t] {
        // The units are taken once all the threads exist.
        ready.fetch_add(1);
        while (ready.load() < threads) std::this_thread::yield();
        while (next.fetch_add(1) < total) work(t);
      });
    }
    for (std::thread& t : running) t.join();
    return true;
  };
  const OneAgainstAll best = AlternateBest(
      rounds,
      [&] {
        for (int k = 0; k < units; ++k) work(0);
        return true;
      },
      together);
  return Ceiling{best.one, best.all, threads * best.one / best.all};
}

}  // namespace velk::bench
