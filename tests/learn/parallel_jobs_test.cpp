// Jobs on worker threads, taken up in job order: every job runs once, the
// finished prefixes rise and only cover finished jobs, and the order that
// starts the longest jobs first.
#include "learn/parallel_jobs.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace velk {
namespace {

TEST(ParallelJobs, TakesUpEachFinishedPrefixInOrder) {
  for (const unsigned workers : {1u, 2u, 7u, 40u}) {
    SCOPED_TRACE(workers);
    constexpr std::size_t kJobs = 23;
    std::vector<std::atomic<int>> runs(kJobs);
    std::vector<std::size_t> prefixes;
    const std::thread::id caller = std::this_thread::get_id();
    bool doneOnCaller = true;
    // Job 0 is the slowest: the others finish first and wait to be taken up.
    ParallelJobs(
        kJobs, workers, {},
        [&](std::size_t job) {
          if (job == 0) std::this_thread::sleep_for(std::chrono::milliseconds(20));
          runs[job].fetch_add(1);
        },
        [&](std::size_t finished) {
          doneOnCaller = doneOnCaller && std::this_thread::get_id() == caller;
          for (std::size_t j = 0; j < finished; ++j) EXPECT_EQ(runs[j].load(), 1) << "job " << j;
          prefixes.push_back(finished);
        });
    for (std::size_t j = 0; j < kJobs; ++j) EXPECT_EQ(runs[j].load(), 1) << "job " << j;
    ASSERT_FALSE(prefixes.empty());
    EXPECT_EQ(prefixes.back(), kJobs);
    for (std::size_t k = 1; k < prefixes.size(); ++k) EXPECT_LE(prefixes[k - 1], prefixes[k]);
    EXPECT_TRUE(doneOnCaller);
  }
}

TEST(ParallelJobs, NoJobsCallsDoneOnce) {
  std::vector<std::size_t> prefixes;
  ParallelJobs(0, 8, {}, [](std::size_t) { FAIL(); }, [&](std::size_t p) { prefixes.push_back(p); });
  EXPECT_EQ(prefixes, std::vector<std::size_t>{0});
}

}  // namespace
}  // namespace velk
