// The generator that assigns examples to cross-validation folds: SplitMix64
// over a seed, in fixed-width integer steps only, so a data set and a seed
// give the same folds on every machine and with every standard library.
#pragma once

#include <cstdint>

namespace velk {

class FoldRandom {
 public:
  explicit FoldRandom(std::uint64_t seed) : state_(seed) {}

  /// The next 64-bit number of the sequence.
  std::uint64_t Next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15u);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
    return z ^ (z >> 31);
  }

  /// A number from 0 to n−1 (n ≥ 1), each equally likely: numbers below
  /// 2^64 mod n are drawn again so that the remainder has no bias.
  std::uint64_t Below(std::uint64_t n) {
    const std::uint64_t threshold = (0 - n) % n;
    for (;;) {
      const std::uint64_t x = Next();
      if (x >= threshold) return x % n;
    }
  }

 private:
  std::uint64_t state_;
};

}  // namespace velk
