// The default thread count: the quota texts of control groups and the
// affinity mask narrowing the hardware threads.
#include "learn/available_cpus.h"

#include <gtest/gtest.h>
#include <sched.h>

#include <thread>

namespace velk {
namespace {

// Checks CpusOfQuota on literal quota texts, and AvailableCpus on the affinity mask of the running
// test, which the second test narrows to one processor and then puts back.
struct QuotaCase {
  const char* text;
  std::optional<unsigned> cpus;
};

TEST(AvailableCpus, QuotaTextsGiveWholeProcessorsRoundedUp) {
  // The quota is divided by its period and rounded up: 150000 over 100000 gives 2, and 50000 over
  // 100000 gives 1. A zero on either side or a malformed number gives no value.
  const QuotaCase cases[] = {
      {"max 100000", std::nullopt},     {"-1 100000", std::nullopt},     {"400000 100000", 4u},
      {"150000 100000\n", 2u},          {"50000 100000", 1u},            {"100000 0", std::nullopt},
      {"", std::nullopt},               {"12x 100000", std::nullopt},    {"0 100000", std::nullopt},
  };
  for (const QuotaCase& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(CpusOfQuota(c.text), c.cpus);
  }
}

TEST(AvailableCpus, FollowsTheAffinityMask) {
  cpu_set_t before;
  ASSERT_EQ(sched_getaffinity(0, sizeof(before), &before), 0);
  EXPECT_GE(AvailableCpus(), 1u);
  EXPECT_LE(AvailableCpus(), static_cast<unsigned>(CPU_COUNT(&before)));
  int first = 0;
  while (!CPU_ISSET(first, &before)) ++first;
  cpu_set_t one;
  CPU_ZERO(&one);
  CPU_SET(first, &one);
  ASSERT_EQ(sched_setaffinity(0, sizeof(one), &one), 0);
  const unsigned pinned = AvailableCpus();
  // The old mask goes back before pinned is compared, so later tests in this process do not
  // inherit the single processor.
  ASSERT_EQ(sched_setaffinity(0, sizeof(before), &before), 0);
  EXPECT_EQ(pinned, 1u);
}

}  // namespace
}  // namespace velk
