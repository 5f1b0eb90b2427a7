// One thread against all, measured so that both meet the same machine: the
// runs take turns, so a host that speeds up or slows down between them moves
// all of them, and the one-thread runs go round every processor the process
// may use, so that the best of them is the fastest processor's, wherever the
// system would have put the thread. Beside them, the machine's own ceiling
// for independent work: a piece of work repeated on one thread against as
// much of it on every thread at once. On a virtual machine whose processors
// do not all run at one speed the ceiling lies well below the thread count,
// and no speed-up of work of the same kind can pass it by much.
#pragma once

#include <pthread.h>
#include <sched.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <optional>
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

/// A run that takes turns with others: false when it failed. One that runs
/// `alone` starts no thread; it is pinned to a processor of its round.
struct Turn {
  std::function<bool()> run;
  bool alone = false;
};

/// The fastest and the slowest of a turn's runs, in seconds.
struct Timing {
  double best = 1e300;
  double worst = 0.0;
};

/// The rounds InTurns runs for `rounds` asked: as many, or one on each
/// allowed processor if there are more.
inline int RoundCount(int rounds) { return std::max(rounds, static_cast<int>(AllowedCpus().size())); }

/// Runs the turns one after another, RoundCount(rounds) times (the runs
/// `alone` on the k-th allowed processor in round k); a failed run ends the
/// rounds, and `ok` tells the caller.
inline std::vector<Timing> InTurns(int rounds, const std::vector<Turn>& turns, bool& ok) {
  const std::vector<int> cpus = AllowedCpus();
  rounds = RoundCount(rounds);
  std::vector<Timing> timings(turns.size());
  ok = true;
  for (int k = 0; k < rounds && ok; ++k) {
    for (std::size_t t = 0; t < turns.size() && ok; ++t) {
      std::optional<PinnedTo> pinned;
      if (turns[t].alone && !cpus.empty()) pinned.emplace(cpus[static_cast<std::size_t>(k) % cpus.size()]);
      const auto start = std::chrono::steady_clock::now();
      ok = turns[t].run();
      const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
      timings[t].best = std::min(timings[t].best, elapsed.count());
      timings[t].worst = std::max(timings[t].worst, elapsed.count());
    }
  }
  return timings;
}

/// The two turns of the machine's ceiling for work that shares nothing:
/// `units` calls of work(0) on one thread, against threads × units calls
/// taken one by one from a shared count by `threads` threads started
/// together, so that faster processors take more of them, as the jobs of an
/// evaluation do.
inline std::vector<Turn> CeilingTurns(unsigned threads, int units, const std::function<void(unsigned thread)>& work) {
  threads = std::max(1u, threads);
  Turn alone{[units, work] {
               for (int k = 0; k < units; ++k) work(0);
               return true;
             },
             true};
  Turn together{[threads, units, work] {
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
                },
                false};
  return {alone, together};
}

/// threads × alone / together: what `threads` threads give work that
/// shares nothing, measured between the other turns of the same rounds.
inline double CeilingSpeedUp(unsigned threads, const Timing& alone, const Timing& together) {
  return std::max(1u, threads) * alone.best / together.best;
}

}  // namespace velk::bench
