// City-block's byte screen, in the vector unit's code; the only part of the
// index that uses the vector unit's instructions by name. Each leaf also
// holds its rows as bytes (byte_codes.cpp): feature f of a row as the whole
// number of steps (codeStep_, a 255th of the box's widest side) nearest to
// its distance from the box's lower corner, eight features to 64 bits, so
// that one instruction sums the byte differences of four rows. Each code is
// within half a step of its value (give or take 1e-12 steps of rounding), so
// with c the point p moved into the box, a row's exact distance is at least
// |p - c| summed over the features plus step * (the sum of the byte
// differences to c's codes - one per feature). A row whose byte sum passes
// CodeSumLimit is measured exactly; the limit keeps margins of a millionth
// of the bound and of a billionth of the gap, far above the rounding of the
// exact steps (a few units of 2^-53, then one of 2^-24) and of this
// arithmetic. Box queries screen by the same codes, feature by feature.
//
// Included by the files that compile the queries that take it
// (city_block_queries.cpp, box_queries.cpp) and by nothing else.
#pragma once

#include <immintrin.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <limits>
#include <type_traits>

#include "learn/index/bounds.h"
#include "learn/index/kd_tree.h"
#include "learn/index/leaf_storage.h"
#include "learn/index/leaf_sums.h"
#include "learn/index/queries.h"

namespace velk {

// The codes of p moved into leaf `node`'s box, eight features to a chunk
// (the features past n_ code 0, as the rows' do); returns the gap from p
// to the box, summed in double.
[[gnu::always_inline, gnu::target("avx2")]] inline double KdTree::CodeQuery(std::uint32_t node, const double* p,
                                                                            std::uint64_t* codes) const {
  const float* lo = Lo(node);
  const float* hi = Hi(node);
  const __m256d inverse = _mm256_set1_pd(1.0 / codeStep_[node]);
  const __m256d half = _mm256_set1_pd(0.5);
  const __m256d zero = _mm256_setzero_pd();
  __m256d gap = zero;
  const std::uint32_t chunks = Chunks();
  for (std::uint32_t c = 0; c < chunks; ++c) {
    __m128i quads[2];
    for (std::uint32_t h = 0; h < 2; ++h) {
      const std::uint32_t f = c * 8 + h * 4;
      // Lanes past n_ load 0 on every side: code 0, gap 0.
      const __m128i lanes = _mm_cmpgt_epi32(_mm_set1_epi32(static_cast<int>(n_ - std::min(n_, f))),
                                            _mm_setr_epi32(0, 1, 2, 3));
      const __m256d x = _mm256_maskload_pd(p + std::min(n_, f), _mm256_cvtepi32_epi64(lanes));
      const __m256d l = _mm256_cvtps_pd(_mm_maskload_ps(lo + std::min(n_, f), lanes));
      const __m256d u = _mm256_cvtps_pd(_mm_maskload_ps(hi + std::min(n_, f), lanes));
      const __m256d inside = _mm256_min_pd(_mm256_max_pd(x, l), u);
      gap = _mm256_add_pd(gap, _mm256_add_pd(_mm256_max_pd(_mm256_sub_pd(l, x), zero),
                                             _mm256_max_pd(_mm256_sub_pd(x, u), zero)));
      const __m256d code = _mm256_add_pd(_mm256_mul_pd(_mm256_sub_pd(inside, l), inverse), half);
      // At most 255 steps and a rounding over: the packs saturate at 255.
      quads[h] = _mm256_cvttpd_epi32(_mm256_min_pd(code, _mm256_set1_pd(255.0)));
    }
    const __m128i words = _mm_packus_epi32(quads[0], quads[1]);
    codes[c] = static_cast<std::uint64_t>(_mm_cvtsi128_si64(_mm_packus_epi16(words, words)));
  }
  const __m128d pair = _mm_add_pd(_mm256_castpd256_pd128(gap), _mm256_extractf128_pd(gap, 1));
  return _mm_cvtsd_f64(_mm_add_sd(pair, _mm_unpackhi_pd(pair, pair)));
}
// The largest byte sum with which a row of leaf `node` may still have a
// rounded sum of `bound` or less (a nearest search: below it); -1 when no
// row can, INT64_MAX when the codes can not tell.
inline std::int64_t KdTree::CodeSumLimit(std::uint32_t node, double gap, double bound) const {
  if (!(bound < HUGE_VAL)) return INT64_MAX;
  const double room = (bound * (1.0 + 1e-6) + 1e-40) - gap * (1.0 - 1e-9);
  if (!(room >= 0.0)) return -1;
  const double most = room / codeStep_[node] * (1.0 + 1e-9) + n_ * (1.0 + 1e-9) + 1.0;
  if (!(most < 0x1p62)) return INT64_MAX;
  return static_cast<std::int64_t>(most);
}
// Which groups of kCodeRows rows among the rows [first, first + kLanes) of
// leaf nd may have a byte sum of at most `most`: bit g for the rows from
// first + g * kCodeRows. The lanes past the leaf's end read the codes that
// follow, which only lets more through.
[[gnu::always_inline, gnu::target("avx2")]] inline std::uint32_t KdTree::CodesMayPass(const Node& nd,
                                                                                      std::uint32_t first,
                                                                                      const std::uint64_t* codes,
                                                                                      std::int64_t most) const {
  constexpr std::uint32_t kGroups = kLanes / kCodeRows;
  const std::uint32_t size = nd.end - nd.begin;
  const std::uint32_t chunks = Chunks();
  const std::uint8_t* at = codes_.data() + (std::size_t{nd.begin} * chunks + first) * 8;
  __m256i sum[kGroups];
  for (std::uint32_t g = 0; g < kGroups; ++g) sum[g] = _mm256_setzero_si256();
  for (std::uint32_t c = 0; c < chunks; ++c) {
    const __m256i code = _mm256_set1_epi64x(static_cast<long long>(codes[c]));
    const std::uint8_t* chunk = at + std::size_t{c} * size * 8;
    for (std::uint32_t g = 0; g < kGroups; ++g) {
      const __m256i rows = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(chunk + g * kCodeRows * 8));
      sum[g] = _mm256_add_epi64(sum[g], _mm256_sad_epu8(rows, code));
    }
  }
  const __m256i limit = _mm256_set1_epi64x(most);
  __m256i over[kGroups];
  __m256i all = _mm256_set1_epi64x(-1);
  for (std::uint32_t g = 0; g < kGroups; ++g) {
    over[g] = _mm256_cmpgt_epi64(sum[g], limit);
    all = _mm256_and_si256(all, over[g]);
  }
  if (_mm256_movemask_pd(_mm256_castsi256_pd(all)) == 0xF) return 0;
  std::uint32_t pass = 0;
  for (std::uint32_t g = 0; g < kGroups; ++g) {
    pass |= std::uint32_t{_mm256_movemask_pd(_mm256_castsi256_pd(over[g])) != 0xF} << g;
  }
  return pass;
}
// Measures with the exact steps the groups of kCodeRows rows of leaf
// `node` that the byte screen lets through for distances of `bound` or
// less: take(first, count, sums) gets the sums of the rows [first, first +
// count) and returns the bound for the rows after them (a nearest search
// lowers it).
template <class Measure, class T, class Take>
[[gnu::always_inline, gnu::target("avx2")]] inline void KdTree::CodedRows(std::uint32_t node, const double* p,
                                                                           double bound, const Take& take) const {
  const Node& nd = nodes_[node];
  const std::uint32_t size = nd.end - nd.begin;
  float sums[kLanes];
  CodedGroups<Measure>(node, p, bound, [&](std::uint32_t first) {
    const std::uint32_t count = std::min(kCodeRows, size - first);
    if constexpr (std::is_same_v<T, float>) {
      QuadSums<Measure>(node, first, p, sums);
    } else {
      LeafSums<Measure, T>(nd, first, count, p, sums);
    }
    return take(first, count, sums);
  });
}
// The screen of CodedRows: group(first) gets each group of kCodeRows rows
// from `first` (a multiple of kCodeRows) that may hold a row at a
// distance of `bound` or less, and returns the bound for the rows after.
template <class Measure, class Group>
[[gnu::always_inline, gnu::target("avx2")]] inline void KdTree::CodedGroups(std::uint32_t node, const double* p,
                                                                             double bound, const Group& group) const {
  const Node& nd = nodes_[node];
  std::uint64_t codes[kMaxChunks];
  const double gap = CodeQuery(node, p, codes);
  std::int64_t most = CodeSumLimit(node, gap, bound);
  const std::int64_t point = CodeSum(codes);
  // Only the rows whose byte sums lie within `most` of the point's can
  // have a byte-difference sum of `most` or less; they stand together.
  std::uint32_t from = 0;
  std::uint32_t to = 0;
  SumBlocks(node, point, most, from, to);
  for (std::uint32_t block = from; block < to && most >= 0;) {
    std::uint32_t next = block + kLanes;
    for (std::uint32_t pass = CodesMayPass(nd, block, codes, most); pass != 0 && most >= 0; pass &= pass - 1) {
      const std::uint32_t first = block + static_cast<std::uint32_t>(std::countr_zero(pass)) * kCodeRows;
      if (first >= to) break;
      const double lowered = group(first);
      if (lowered != bound) {
        most = CodeSumLimit(node, gap, bound = lowered);
        SumBlocks(node, point, most, from, to);
        next = std::max(next, from);
      }
    }
    block = next;
  }
}
// The sum of the bytes of a point's codes.
inline std::int64_t KdTree::CodeSum(const std::uint64_t* codes) const {
  std::int64_t sum = 0;
  for (std::uint32_t c = 0; c < Chunks(); ++c) {
    for (std::uint32_t b = 0; b < 8; ++b) sum += (codes[c] >> (8 * b)) & 0xFF;
  }
  return sum;
}
// The rows [from, to) of leaf `node`, in whole blocks of kLanes, that
// hold every row whose byte sum lies within `most` of `point` (none when
// most is below 0).
[[gnu::always_inline]] inline void KdTree::SumBlocks(std::uint32_t node, std::int64_t point, std::int64_t most,
                                                     std::uint32_t& from, std::uint32_t& to) const {
  const Node& nd = nodes_[node];
  const std::uint32_t blocks = (nd.end - nd.begin + kLanes - 1) / kLanes;
  const std::uint32_t* first = blockSums_.data() + std::size_t{blockStart_[node]} * 2;
  std::uint32_t below = 0;
  std::uint32_t within = 0;
  if (most >= 0) {
    // Sums are below 2^31 (at most 255 per feature): the bounds held in 32
    // bits compare as they are, and the loop runs on vectors.
    constexpr std::int64_t kTop = std::numeric_limits<std::int32_t>::max();
    const auto low = static_cast<std::int32_t>(std::clamp<std::int64_t>(point - most, 0, kTop));
    const auto high = static_cast<std::int32_t>(std::min(point + std::min(most, kTop), kTop));
    for (std::uint32_t b = 0; b < blocks; ++b) {
      below += static_cast<std::int32_t>(first[2 * b + 1]) < low;
      within += static_cast<std::int32_t>(first[2 * b]) <= high;
    }
  }
  from = below * kLanes;
  to = std::min(within * kLanes, nd.end - nd.begin);
}
// The leaves of NearestLoop, WithinLoop and LowestLoop through CodedRows.
template <class Measure, bool kWhere, class T>
[[gnu::target("avx2")]] void KdTree::CodedNearestLeaf(std::uint32_t node, const double* p, const Bracket& br,
                                                      float& best, std::uint32_t& where, float& cut) const {
  const std::uint32_t begin = nodes_[node].begin;
  CodedRows<Measure, T>(node, p, best, [&](std::uint32_t first, std::uint32_t count, const float* sums) {
    for (std::uint32_t k = 0; k < count; ++k) {
      const float d = Measure::Finish(sums[k]);
      if (d < best) {
        best = d;
        if constexpr (kWhere) where = ids_[begin + first + k];
        if (br.inRange) cut = PruneAbove(SmallestSumNotBelow<Measure>(best));
      }
    }
    return static_cast<double>(best);
  });
}
// Within's leaf for a tree of floats: the groups that pass the screen wait
// in `waiting`, each fetched at once, and are measured in the order they
// came (FlushWithin), so that rows are visited as CodedWithinLeaf visits
// them.
template <class Measure, class Visit>
[[gnu::target("avx2")]] void KdTree::CodedWithinWaiting(std::uint32_t node, const double* p, float limit,
                                                        WaitingGroups& waiting, const Visit& visit) const {
  CodedGroups<Measure>(node, p, limit, [&](std::uint32_t first) {
    const char* rows = reinterpret_cast<const char*>(Quad(node, first));
    for (std::size_t at = 0; at < std::size_t{n_} * 4 * sizeof(float); at += 64) _mm_prefetch(rows + at, _MM_HINT_T0);
    _mm_prefetch(reinterpret_cast<const char*>(ids_.data() + nodes_[node].begin + first), _MM_HINT_T0);
    waiting.node[waiting.count] = node;
    waiting.first[waiting.count] = first;
    if (++waiting.count == WaitingGroups::kMost) FlushWithin<Measure>(p, limit, waiting, visit);
    return static_cast<double>(limit);
  });
}
template <class Measure, class Visit>
[[gnu::always_inline]] inline void KdTree::FlushWithin(const double* p, float limit, WaitingGroups& waiting,
                                                       const Visit& visit) const {
  float sums[kCodeRows];
  for (std::uint32_t w = 0; w < waiting.count; ++w) {
    const Node& nd = nodes_[waiting.node[w]];
    const std::uint32_t first = waiting.first[w];
    QuadSums<Measure>(waiting.node[w], first, p, sums);
    const std::uint32_t count = std::min(kCodeRows, nd.end - nd.begin - first);
    for (std::uint32_t k = 0; k < count; ++k) {
      if (sums[k] <= limit) visit(ids_[nd.begin + first + k]);
    }
  }
  waiting.count = 0;
}
template <class Measure, class T, class Visit>
[[gnu::target("avx2")]] void KdTree::CodedWithinLeaf(std::uint32_t node, const double* p, float limit,
                                                     const Visit& visit) const {
  const std::uint32_t begin = nodes_[node].begin;
  CodedRows<Measure, T>(node, p, limit, [&](std::uint32_t first, std::uint32_t count, const float* sums) {
    for (std::uint32_t k = 0; k < count; ++k) {
      if (sums[k] <= limit) visit(ids_[begin + first + k]);
    }
    return static_cast<double>(limit);
  });
}
// The lowest position below `best` among the rows of leaf `node` that
// pass, no row reaching beyond `reach`.
template <class Measure, class T, class Passes>
[[gnu::target("avx2")]] void KdTree::CodedLowestLeaf(std::uint32_t node, const double* p, double reach,
                                                     const Passes& passes, std::uint32_t& best) const {
  const std::uint32_t begin = nodes_[node].begin;
  CodedRows<Measure, T>(node, p, reach, [&](std::uint32_t first, std::uint32_t count, const float* sums) {
    for (std::uint32_t k = 0; k < count; ++k) {
      const std::uint32_t q = begin + first + k;
      if (ids_[q] < best && passes(q, Measure::Finish(sums[k]))) best = ids_[q];
    }
    return reach;
  });
}
// For a box query: a row may have |x[f] - p[f]| <= r[f] only when
// its code on f is within limits[f] of p's. Returns whether any row may
// (every r[f] is at least 0, or -0).
inline bool KdTree::BoxCodeLimits(std::uint32_t node, const double* p, const double* r, std::uint64_t* limits) const {
  const float* lo = Lo(node);
  const float* hi = Hi(node);
  const double step = codeStep_[node];
  for (std::uint32_t c = 0; c < Chunks(); ++c) {
    std::uint64_t chunk = 0;
    for (std::uint32_t f = c * 8; f < std::min(n_, c * 8 + 8); ++f) {
      if (!(r[f] >= 0.0)) return false;
      const double l = lo[f];
      const double h = hi[f];
      const double gap = p[f] < l ? l - p[f] : (p[f] > h ? p[f] - h : 0.0);
      const double room = (r[f] * (1.0 + 1e-9) + 1e-300) - gap * (1.0 - 1e-9);
      if (!(room >= 0.0)) return false;
      const double most = room / step * (1.0 + 1e-9) + (1.0 + 1e-9);
      chunk |= static_cast<std::uint64_t>(most < 255.0 ? most : 255.0) << (8 * (f - c * 8));
    }
    limits[c] = chunk;
  }
  return true;
}
// Bit k: row first + k of leaf nd (k < 4) may pass the box query whose
// codes are `codes` and whose limits are `limits`.
[[gnu::always_inline, gnu::target("avx2")]] inline std::uint32_t KdTree::BoxCodesMayPass(
    const Node& nd, std::uint32_t first, const std::uint64_t* codes, const std::uint64_t* limits) const {
  const std::uint32_t size = nd.end - nd.begin;
  const std::uint32_t chunks = Chunks();
  const std::uint8_t* at = codes_.data() + (std::size_t{nd.begin} * chunks + first) * 8;
  __m256i over = _mm256_setzero_si256();
  for (std::uint32_t c = 0; c < chunks; ++c) {
    const __m256i rows = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + std::size_t{c} * size * 8));
    const __m256i code = _mm256_set1_epi64x(static_cast<long long>(codes[c]));
    const __m256i apart = _mm256_or_si256(_mm256_subs_epu8(rows, code), _mm256_subs_epu8(code, rows));
    over = _mm256_or_si256(over, _mm256_subs_epu8(apart, _mm256_set1_epi64x(static_cast<long long>(limits[c]))));
  }
  const __m256i none = _mm256_cmpeq_epi64(over, _mm256_setzero_si256());
  return static_cast<std::uint32_t>(_mm256_movemask_pd(_mm256_castsi256_pd(none)));
}
template <class T, class Visit>
[[gnu::target("avx2")]] void KdTree::CodedInBoxLeaf(std::uint32_t node, const double* p, const double* r,
                                                    const Visit& visit) const {
  const Node& nd = nodes_[node];
  std::uint64_t limits[kMaxChunks];
  if (!BoxCodeLimits(node, p, r, limits)) return;
  std::uint64_t codes[kMaxChunks];
  CodeQuery(node, p, codes);
  // A row within every feature's limit has a byte sum within the limits'
  // sum of the point's.
  std::uint32_t from = 0;
  std::uint32_t to = 0;
  SumBlocks(node, CodeSum(codes), CodeSum(limits), from, to);
  for (std::uint32_t first = from; first < to; first += kCodeRows) {
    for (std::uint32_t pass = BoxCodesMayPass(nd, first, codes, limits); pass != 0; pass &= pass - 1) {
      const std::uint32_t k = first + static_cast<std::uint32_t>(std::countr_zero(pass));
      if (k >= to) break;
      if (RowInBox<T>(nd, k, p, r)) visit(ids_[nd.begin + k]);
    }
  }
}

}  // namespace velk
