// Block sweeps over the pooled threads: every block runs exactly once on a
// worker of its own index, the progress rises on the calling thread and ends
// with every block, also when sweeps run side by side and inside each other's
// blocks (the pool then grows or the caller does the work itself).
#include "learn/parallel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace velk {
namespace {

// One sweep of `blocks` blocks on `workers`; a text naming the first fault,
// empty when it ran as it should. `inner` runs inside every block.
std::string Sweep(std::size_t blocks, unsigned workers, const std::function<void()>& inner = [] {}) {
  std::vector<std::atomic<int>> runs(blocks);
  std::atomic<bool> badWorker{false};
  std::vector<std::atomic<bool>> busy(std::max(1u, workers));  // no index on two threads at once
  std::vector<std::size_t> finished;
  const std::thread::id caller = std::this_thread::get_id();
  bool doneOnCaller = true;
  ParallelBlocks(
      blocks, workers,
      [&](std::size_t b, unsigned worker) {
        if (worker >= std::max(1u, workers) || busy[worker].exchange(true)) {
          badWorker = true;
          return;
        }
        inner();
        runs[b].fetch_add(1);
        busy[worker] = false;
      },
      [&](std::size_t p) {
        doneOnCaller = doneOnCaller && std::this_thread::get_id() == caller;
        for (std::size_t b = 0; b < p; ++b) {
          if (runs[b].load() != 1) finished.push_back(blocks + 1);  // reported before its block ran
        }
        finished.push_back(p);
      });
  for (std::size_t b = 0; b < blocks; ++b) {
    if (runs[b].load() != 1) return "block " + std::to_string(b) + " ran " + std::to_string(runs[b].load()) + " times";
  }
  if (badWorker) return "a worker index out of range or on two threads at once";
  if (!doneOnCaller) return "progress off the calling thread";
  if (finished.empty() || finished.back() != blocks) return "progress does not end with every block";
  for (std::size_t k = 1; k < finished.size(); ++k) {
    if (finished[k] < finished[k - 1] || finished[k] > blocks) return "progress that falls or runs ahead";
  }
  return "";
}

TEST(ParallelBlocks, RunsEveryBlockOnceAlsoSideBySideAndNested) {
  for (const unsigned workers : {0u, 1u, 3u, 16u}) {
    for (const std::size_t blocks : {std::size_t{0}, std::size_t{1}, std::size_t{5}, std::size_t{200}}) {
      EXPECT_EQ(Sweep(blocks, workers), "") << workers << " workers, " << blocks << " blocks";
    }
  }
  // Sweeps started from several threads at once, some with sweeps inside
  // their blocks, many times over so that helpers are handed from one sweep
  // to the next while others take theirs back.
  std::vector<std::string> faults(6);
  std::vector<std::thread> callers;
  for (std::size_t c = 0; c < faults.size(); ++c) {
    callers.emplace_back([&faults, c] {
      for (int round = 0; round < 150 && faults[c].empty(); ++round) {
        if (c % 2 == 0) {
          faults[c] = Sweep(40, 5);
        } else {
          std::atomic<int> innerFaults{0};
          faults[c] = Sweep(8, 3, [&innerFaults] {
            if (!Sweep(6, 4).empty()) innerFaults.fetch_add(1);
          });
          if (faults[c].empty() && innerFaults.load() != 0) faults[c] = "a fault in a nested sweep";
        }
      }
    });
  }
  for (std::thread& t : callers) t.join();
  for (std::size_t c = 0; c < faults.size(); ++c) EXPECT_EQ(faults[c], "") << "caller " << c;
}

// Sweeps under SharedBlocks from several threads, some nested, with three
// threads helping: the same faultless sweeps, the helpers taking blocks.
TEST(ParallelBlocks, SharedSweepsRunEveryBlockOnceWithTheHelpers) {
  std::atomic<bool> stop{false};
  std::atomic<int> helped{0};
  std::vector<std::thread> helpers;
  for (int h = 0; h < 3; ++h) {
    helpers.emplace_back([&] {
      HelpOpenBlocks([&] { return stop.load(); });
    });
  }
  std::vector<std::string> faults(4);
  std::vector<std::thread> callers;
  for (std::size_t c = 0; c < faults.size(); ++c) {
    callers.emplace_back([&faults, &helped, c] {
      const SharedBlocks shared;
      const std::thread::id caller = std::this_thread::get_id();
      for (int round = 0; round < 100 && faults[c].empty(); ++round) {
        std::atomic<int> innerFaults{0};
        faults[c] = Sweep(12, c % 2 == 0 ? 16 : 3, [&] {
          if (std::this_thread::get_id() != caller) helped.fetch_add(1);
          if (c % 2 == 1 && !Sweep(5, 4).empty()) innerFaults.fetch_add(1);
          std::this_thread::sleep_for(std::chrono::microseconds(20));
        });
        if (faults[c].empty() && innerFaults.load() != 0) faults[c] = "a fault in a nested sweep";
      }
    });
  }
  for (std::thread& t : callers) t.join();
  stop = true;
  WakeBlockHelpers();
  for (std::thread& t : helpers) t.join();
  for (std::size_t c = 0; c < faults.size(); ++c) EXPECT_EQ(faults[c], "") << "caller " << c;
  EXPECT_GT(helped.load(), 0);
}

}  // namespace
}  // namespace velk
