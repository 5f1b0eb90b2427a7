// The k-d tree's bounds: a measure's sum over the gaps between a point and a
// node's box, or between a point and eight rows of a leaf held as floats, in
// single precision, and the cuts they are compared with.
//
// Error analysis, u = 2^-24 and n features: the query point lies between the
// floats below[f] <= p[f] <= above[f] (equal when p[f] is a float, adjacent
// otherwise, and no float lies strictly between them), so max(x - above,
// below - x) is a lower bound of |p - x| for a float x, max(l - above, below
// - h, 0) one of the gap to a box [l, h] and max(above - l, h - below) an
// upper bound of the farthest gap. Every rounded step (a difference, the at
// most two operations of a measure's Term, one addition of non-negative
// terms, in any order) is within a factor 1 + u of its exact value, so a
// screened sum S is within (1 + u)^(n + 3) of the exact sum over those gaps,
// give or take n * 2^-149 where terms underflow; the exact steps in double
// are within (1 + 2^-53)^(n + 3) of theirs. ScreenScale() and ScreenSlack()
// take far more than both factors (and the rounding of the cuts' own
// arithmetic) together: when S > PruneAbove(s), every row under the box
// (every screened row) has an exact sum of at least s; when S <= WholeUpTo(s)
// for a box's far bound, every row in it has an exact sum of at most s. A
// difference that overflows only gets larger (infinite), and cuts from sums
// of 2^126 and more prune nothing.
#pragma once

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "learn/index/kd_tree.h"
#include "learn/index/leaf_storage.h"

namespace velk {

struct KdTree::Bracket {
  float below[kKdTreeMaxInputs];
  float above[kKdTreeMaxInputs];
  bool inRange = true;  // every p[f] within the floats' range
  bool exact = true;    // every p[f] a float
};

inline void KdTree::BracketPoint(const double* p, Bracket& br) const {
  for (std::uint32_t f = 0; f < n_; ++f) {
    const float near = static_cast<float>(p[f]);
    const double back = near;
    br.below[f] = back > p[f] ? std::nextafter(near, -HUGE_VALF) : near;
    br.above[f] = back < p[f] ? std::nextafter(near, HUGE_VALF) : near;
    br.inRange = br.inRange && std::isfinite(br.below[f]) && std::isfinite(br.above[f]);
    br.exact = br.exact && back == p[f];
  }
}
inline double KdTree::ScreenScale() const { return 1.0 - (n_ + 8.0) * 0x1p-22; }
inline double KdTree::ScreenSlack() const { return (n_ + 8.0) * 0x1p-148; }

// Nodes and rows whose screened sum is above PruneAbove(s) have exact sums
// of s or more; s = infinity prunes nothing.
inline float KdTree::PruneAbove(double s) const {
  const double v = s / ScreenScale() + ScreenSlack();
  if (!(v < 0x1p126)) return HUGE_VALF;
  const float f = static_cast<float>(v);
  return static_cast<double>(f) < v ? std::nextafter(f, HUGE_VALF) : f;
}
// Boxes whose far screened sum is at most WholeUpTo(s) hold only rows of
// exact sums s or less.
inline float KdTree::WholeUpTo(double s) const {
  if (s == HUGE_VAL) return HUGE_VALF;
  const double v = s * ScreenScale() - ScreenSlack();
  const float f = static_cast<float>(v);
  return static_cast<double>(f) > v ? std::nextafter(f, -HUGE_VALF) : f;
}

// Whether node's far bound may be at most `whole`; only saves computing
// bounds that can not pass.
template <class Measure>
[[gnu::always_inline]] inline bool KdTree::FarBoundMayBeWithin(std::uint32_t node, float whole) const {
  float term = 0.0f;
  AddGap<Measure>(term, halfWidest_[node]);
  return !(term > whole);
}

template <class Measure, class V>
[[gnu::always_inline]] inline void KdTree::AddGap(V& part, const V& gap) {
  V term = gap;
  Measure::Term(term);
  Measure::Combine(part, term);
}
// The screened gap from the bracket [below, above] to the box [l, h].
template <bool kFar, class V>
[[gnu::always_inline]] inline void KdTree::Gap(const V& below, const V& above, const V& l, const V& h, V& gap) {
  if constexpr (kFar) {
    const V up = above - l;
    const V down = h - below;
    gap = up > down ? up : down;
  } else {
    const V up = l - above;
    const V down = below - h;
    const V wider = up > down ? up : down;
    const V zero{};
    gap = wider > zero ? wider : zero;
  }
}
// The screened sum of the gaps from p to node's box (kFar: to its farthest
// point).
template <class Measure, bool kFar>
[[gnu::always_inline]] inline float KdTree::Bound(std::uint32_t node, const Bracket& br) const {
  return BoxBound<Measure, kFar>(Lo(node), br);
}
// The same for the box at `lo` (n_ lower corners, then n_ upper ones).
template <class Measure, bool kFar>
[[gnu::always_inline]] inline float KdTree::BoxBound(const float* lo, const Bracket& br) const {
  const float* hi = lo + n_;
  Octet part{};
  std::uint32_t f = 0;
  for (; f + 8 <= n_; f += 8) {
    Octet below;
    Octet above;
    Octet l;
    Octet h;
    std::memcpy(&below, br.below + f, sizeof below);
    std::memcpy(&above, br.above + f, sizeof above);
    std::memcpy(&l, lo + f, sizeof l);
    std::memcpy(&h, hi + f, sizeof h);
    Octet gap;
    Gap<kFar>(below, above, l, h, gap);
    AddGap<Measure>(part, gap);
  }
  float rest = 0.0f;
  for (; f < n_; ++f) {
    float gap;
    Gap<kFar>(br.below[f], br.above[f], lo[f], hi[f], gap);
    AddGap<Measure>(rest, gap);
  }
  if constexpr (Measure::kMaximum) {
    const float m0 = std::max(std::max(part[0], part[1]), std::max(part[2], part[3]));
    const float m1 = std::max(std::max(part[4], part[5]), std::max(part[6], part[7]));
    return std::max(std::max(m0, m1), rest);
  } else {
    return (((part[0] + part[4]) + (part[1] + part[5])) + ((part[2] + part[6]) + (part[3] + part[7]))) + rest;
  }
}
// Whether any of the rows [first, first + count) of leaf nd (held as
// floats) may have a screened sum of at most `cut`; lanes past `count`
// take part (they read the values that follow), which only lets more
// through.
template <class Measure>
[[gnu::always_inline]] inline bool KdTree::Screen(const Node& nd, std::uint32_t first, std::uint32_t count,
                                                  const Bracket& br, float cut) const {
  const bool exact = br.exact;
  switch ((count + 7) / 8) {
    case 1: return exact ? ScreenGroups<Measure, true, 1>(nd, first, br, cut) : ScreenGroups<Measure, false, 1>(nd, first, br, cut);
    case 2: return exact ? ScreenGroups<Measure, true, 2>(nd, first, br, cut) : ScreenGroups<Measure, false, 2>(nd, first, br, cut);
    case 3: return exact ? ScreenGroups<Measure, true, 3>(nd, first, br, cut) : ScreenGroups<Measure, false, 3>(nd, first, br, cut);
    default: return exact ? ScreenGroups<Measure, true, 4>(nd, first, br, cut) : ScreenGroups<Measure, false, 4>(nd, first, br, cut);
  }
}
// Screen over kGroups groups of eight rows; kExact when p is a float
// (below == above), where the gap is |x - p| itself.
template <class Measure, bool kExact, std::uint32_t kGroups>
[[gnu::always_inline]] inline bool KdTree::ScreenGroups(const Node& nd, std::uint32_t first, const Bracket& br,
                                                        float cut) const {
  using Bits = std::uint32_t __attribute__((vector_size(32)));
  const std::uint32_t size = nd.end - nd.begin;
  const float* x = floatCoords_.data() + std::size_t{nd.begin} * n_ + first;
  Octet acc[kGroups] = {};
  for (std::uint32_t f = 0; f < n_; ++f) {
    const float* column = x + std::size_t{f} * size;
    const Octet below = Octet{} + br.below[f];
    const Octet above = Octet{} + br.above[f];
    for (std::uint32_t q = 0; q < kGroups; ++q) {
      Octet xf;
      std::memcpy(&xf, column + q * 8, sizeof xf);
      Octet gap;
      if constexpr (kExact) {
        gap = __builtin_bit_cast(Octet, __builtin_bit_cast(Bits, xf - below) & (~Bits{} >> 1));
      } else {
        const Octet up = xf - above;
        const Octet down = below - xf;
        gap = up > down ? up : down;
      }
      AddGap<Measure>(acc[q], gap);
    }
  }
  Octet least = acc[0];
  for (std::uint32_t q = 1; q < kGroups; ++q) least = acc[q] < least ? acc[q] : least;
  const float m0 = std::min(std::min(least[0], least[1]), std::min(least[2], least[3]));
  const float m1 = std::min(std::min(least[4], least[5]), std::min(least[6], least[7]));
  return !(std::min(m0, m1) > cut);
}

// The largest single-precision sum whose distance passes `pass` (true up
// to some sum, false above it: every Finish is monotonic), -1 when none
// does; found among the bit patterns of the non-negative floats, which
// are ordered as they are.
template <class Measure, class Pass>
inline float KdTree::LargestPassing(const Pass& pass) {
  auto passes = [&](std::uint32_t bits) {
    return pass(Measure::Finish(static_cast<double>(std::bit_cast<float>(bits))));
  };
  constexpr std::uint32_t kInfinity = 0x7f800000u;
  if (!passes(0)) return -1.0f;
  if (passes(kInfinity)) return std::bit_cast<float>(kInfinity);
  std::uint32_t yes = 0;
  std::uint32_t no = kInfinity;
  while (no - yes > 1) {
    const std::uint32_t mid = yes + (no - yes) / 2;
    (passes(mid) ? yes : no) = mid;
  }
  return std::bit_cast<float>(yes);
}
// The smallest sum a row must stay below to pass, given the largest
// passing one.
inline double KdTree::SmallestFailingSum(float largestPassing) {
  if (largestPassing < 0) return 0.0;
  return std::nextafter(largestPassing, HUGE_VALF);
}
// The same for a nearest search: the smallest sum whose distance is not
// below `best`.
template <class Measure>
inline double KdTree::SmallestSumNotBelow(float best) {
  if constexpr (Measure::kFinishKeepsSum) {
    return best;
  } else {
    return SmallestFailingSum(LargestPassing<Measure>([&](float d) { return d < best; }));
  }
}

}  // namespace velk
