// The random generator of random partition testing: a linear congruential
// sequence with a fixed start, so the same data set and settings draw the
// same partitions in every fresh session. Its state lives in the workbench.
#pragma once

#include <cstdint>

namespace velk {

/// Advances `state` one step and returns its number, 0 to 32767.
inline std::uint32_t NextRandom(std::uint32_t& state) {
  state = state * 214013u + 2531011u;  // modulo 2^32 by unsigned wrap-around
  return (state >> 16) & 0x7FFFu;
}

/// ((r mod 1000000) × 0.00002) × scale − scale, each step rounded to double.
double RandomOffsetOf(std::uint32_t r, double scale);

/// RandomOffsetOf the next number of `state`.
double RandomOffset(std::uint32_t& state, double scale);

/// The draw d that a random number gives: |RandomOffsetOf(r, 50000)|
/// truncated; 50000 − r or 49999 − r as the rounding falls.
std::uint32_t PartitionDraw(std::uint32_t r);

/// The number of different rows of a pool of `poolCount` rows that the draw
/// can ever name (d mod poolCount over every d the draw takes).
std::uint32_t DrawReach(std::uint32_t poolCount);

}  // namespace velk
