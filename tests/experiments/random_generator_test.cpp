// The partition generator: its sequence from the fixed start, the draw that
// each random number gives, and how many rows of a pool the draw can name.
#include "experiments/random_generator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace velk {
namespace {

TEST(NextRandom, RunsFromStateOneThroughTheFixedSequence) {
  std::uint32_t state = 1;
  const std::uint32_t expected[] = {41, 18467, 6334, 26500, 19169, 15724, 11478, 29358, 26962, 24464};
  for (std::uint32_t r : expected) EXPECT_EQ(NextRandom(state), r);
  // The state wraps modulo 2^32 and the number keeps 15 bits.
  state = 0xFFFFFFFFu;
  EXPECT_EQ(NextRandom(state), ((0xFFFFFFFFu * 214013u + 2531011u) >> 16) & 0x7FFFu);
}

TEST(PartitionDraw, FollowsTheDoubleRounding) {
  struct Case {
    std::uint32_t r, d;
  };
  const Case cases[] = {{0, 50000}, {41, 49959}, {18467, 31532}, {17234, 32765}, {32767, 17233}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.r);
    EXPECT_EQ(PartitionDraw(c.r), c.d);
    EXPECT_TRUE(PartitionDraw(c.r) == 50000 - c.r || PartitionDraw(c.r) == 49999 - c.r);
  }
  EXPECT_EQ(RandomOffsetOf(0, 50000.0), -50000.0);
}

TEST(PartitionDraw, TakesItsDocumentedValues) {
  std::set<std::uint32_t> values;
  for (std::uint32_t r = 0; r <= 32767; ++r) values.insert(PartitionDraw(r));
  EXPECT_EQ(values.size(), 28572u);
  EXPECT_EQ(*values.begin(), 17233u);
  EXPECT_EQ(*values.rbegin(), 50000u);
}

TEST(DrawReach, CoversSmallPoolsAndStopsAtTheDrawsItTakes) {
  struct Case {
    std::uint32_t pool, reach;
  };
  const Case cases[] = {{0, 0}, {1, 1}, {10, 10}, {150, 150}, {1000, 1000}, {50001, 28572}, {1000000, 28572}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pool);
    EXPECT_EQ(DrawReach(c.pool), c.reach);
  }
  // Between those, the reach never exceeds the pool nor the draw's values.
  for (std::uint32_t pool : {17233u, 30000u, 40000u, 50000u}) {
    SCOPED_TRACE(pool);
    EXPECT_LE(DrawReach(pool), std::min(pool, 28572u));
  }
}

}  // namespace
}  // namespace velk
