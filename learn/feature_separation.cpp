// The VELK-2 separation over sorted columns. A difference |x - v| grows
// (with rounding, never shrinks) as v moves away from x, so on each side of
// x the rows within DELTA, and those with a positive scaled gap, are runs of
// a sorted column that binary searches find.
#include "learn/feature_separation.h"

#include <immintrin.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

#include "learn/index/index_limits.h"
#include "learn/output_classes.h"
#include "learn/parallel.h"
#include "learn/separating_feature.h"
#include "learn/uninitialized_allocator.h"

namespace velk {

namespace {

constexpr std::size_t kBlockRows = 64;

// One feature of one class in ascending order of value.
struct SortedColumn {
  std::vector<double> values;
  std::vector<double> samples;  // SamplesOf(values)
  std::vector<std::uint32_t> rows;
};

// One feature of every row in ascending order of value, with each
// position's class and the nearest positions on either side whose class
// differs from it: a row whose class agrees with itself alone finds its
// first round here with a few binary searches, whatever the number of
// classes.
struct MixedColumn {
  std::vector<double> values;
  std::vector<double> samples;  // SamplesOf(values)
  std::vector<std::uint32_t> classOf;
  std::vector<std::uint32_t> otherBefore;  // 1 + that position, 0: none
  std::vector<std::uint32_t> otherAfter;   // that position, size(): none
};

struct Separation {
  const InstanceTable& t;
  double delta;
  double alpha;
  double epsilon;
  const OutputClasses& classes;
  bool wide;  // the 256-bit vector unit
  std::vector<std::vector<SortedColumn>> columns;  // [class][feature]
  std::vector<MixedColumn> mixed;                  // [feature]
  std::vector<std::uint32_t> ranks;                // [row * inputs + feature]: its position in mixed
  // Per class: the one class it agrees with (itself), kNoClass for none,
  // kSeveral when it agrees with more than one.
  std::vector<std::uint32_t> agreesWith;
};

constexpr std::uint32_t kNoClass = 0xffffffffu;
constexpr std::uint32_t kSeveral = 0xfffffffeu;

// The first position in [lo, hi) of sorted values at which pred, true on a
// leading run, turns false (hi when it never does); without branches on the
// values, whose outcomes no predictor could guess.
template <class Pred>
std::size_t PartitionPointIn(const double* v, std::size_t lo, std::size_t hi, const Pred& pred) {
  std::size_t len = hi - lo;
  if (len == 0) return lo;
  const double* base = v + lo;
  while (len > 1) {
    const std::size_t half = len / 2;
    base = pred(base[half - 1]) ? base + half : base;
    len -= half;
  }
  return static_cast<std::size_t>(base - v) + (pred(*base) ? 1 : 0);
}

// Every kSampleStep-th value of a sorted column, apart: a search takes its
// first steps in that small array, which stays in the cache, and its last
// within one stretch of the column.
constexpr std::size_t kSampleStep = 32;

std::vector<double> SamplesOf(const std::vector<double>& values) {
  std::vector<double> samples((values.size() + kSampleStep - 1) / kSampleStep);
  for (std::size_t k = 0; k < samples.size(); ++k) samples[k] = values[k * kSampleStep];
  return samples;
}

// The first position from `begin` of a sorted column at which pred, true on
// a leading run from there, turns false.
template <class Column, class Pred>
std::size_t PartitionPoint(const Column& column, std::size_t begin, const Pred& pred) {
  const std::vector<double>& samples = column.samples;
  const std::size_t k0 = (begin + kSampleStep - 1) / kSampleStep;
  const std::size_t k = PartitionPointIn(samples.data(), k0, samples.size(), pred);
  // The samples from k0 to k hold, the k-th (when there is one) does not.
  const std::size_t lo = k == k0 ? begin : (k - 1) * kSampleStep + 1;
  const std::size_t hi = k == samples.size() ? column.values.size() : k * kSampleStep;
  return PartitionPointIn(column.values.data(), lo, hi, pred);
}

// The run [first, last) of a sorted column whose values v are not shut out
// from x: !(|x - v| > delta).
template <class Column>
std::pair<std::size_t, std::size_t> KeptRun(const Column& v, double x, double delta) {
  auto within = [&](double value) { return !(std::fabs(x - value) > delta); };
  const std::size_t first = PartitionPoint(v, 0, [&](double value) { return value < x && !within(value); });
  const std::size_t last = PartitionPoint(v, first, [&](double value) { return value < x || within(value); });
  return {first, last};
}

// The smallest positive alpha * |x - v| of a sorted column, capped at 1e8.
double NearestGap(const SortedColumn& column, double x, double alpha) {
  const std::vector<double>& v = column.values;
  double gap = UnboundedRadius;
  // alpha * |x - v| is never positive unless alpha is.
  if (!(alpha > 0)) return gap;
  auto scaled = [&](double value) { return alpha * std::fabs(value - x); };
  // The values below x come first: the right side's run starts after them.
  const std::size_t left = PartitionPoint(column, 0, [&](double value) { return value < x && scaled(value) > 0; });
  if (left != 0) gap = std::min(gap, scaled(v[left - 1]));
  const std::size_t right = PartitionPoint(column, left, [&](double value) { return !(value > x && scaled(value) > 0); });
  if (right != v.size()) gap = std::min(gap, scaled(v[right]));
  return gap;
}

// The ranks of one feature of rows still to shut out: len of them from
// column + f * stride.
struct Stretch {
  const std::uint32_t* column;
  std::size_t stride;
  std::size_t len;
};

// The rows of a block sorted by the first chosen feature, with the same own
// class: every conflicting class's rows its first round leaves are one run of
// that feature's sorted column, and the runs of neighbouring rows overlap, so
// the block copies their ranks' union once, column by column, and each row
// reads its own runs from the copy.
struct BlockCopy {
  std::vector<std::uint32_t, UninitializedAllocator<std::uint32_t>> ranks;  // feature by feature, `total` apiece
  std::size_t total = 0;
  std::vector<std::size_t> low;     // per class: first sorted position copied
  std::vector<std::size_t> offset;  // per class: where its copy begins
};

// Where the rows a feature of row i shuts out and its nearest gaps lie in
// the feature's column of every row: the positions [first, last) are not
// shut out, those below `below` lie under x with a positive gap, those from
// `above` on over x with one.
struct FeatureBounds {
  std::uint32_t first;
  std::uint32_t last;
  std::uint32_t below;
  std::uint32_t above;
};


// Working arrays of one thread.
struct Scratch {
  std::vector<std::uint32_t> counts;
  std::vector<double> gaps;
  std::vector<char> fixed;
  std::vector<FeatureBounds> bounds;  // per feature, of the row in hand
  // Ranks of the rows still to shut out, feature by feature (of the
  // features fixed, unset).
  std::vector<std::uint32_t, UninitializedAllocator<std::uint32_t>> values;
  std::vector<std::uint32_t, UninitializedAllocator<std::uint32_t>> next;
  std::vector<std::uint32_t, UninitializedAllocator<std::uint32_t>> picked;  // kept positions in their stretch
  std::vector<std::size_t> pickedEnds;                                     // per stretch
  std::vector<Stretch> stretches;
  BlockCopy copy;
  std::vector<std::size_t> high;
  std::vector<double> firstRadii;
};

int ChooseFeature(const Scratch& s, std::uint32_t numInputs) {
  return ChooseSeparatingFeature(s.counts, s.gaps, s.fixed, numInputs);
}

// The smallest positive alpha * |x - v| over the rows of a mixed column whose
// class is not `agreeing` (kNoClass: every row), capped at 1e8. The nearest
// such row on each side is the nearest one with a positive gap, or, when
// that one is of the agreeing class, the nearest of another class beyond it.
double NearestConflictingGap(const MixedColumn& column, double x, double alpha, std::uint32_t agreeing) {
  double gap = UnboundedRadius;
  if (!(alpha > 0)) return gap;
  const std::vector<double>& v = column.values;
  auto scaled = [&](double value) { return alpha * std::fabs(value - x); };
  const std::size_t left = PartitionPoint(column, 0, [&](double value) { return value < x && scaled(value) > 0; });
  if (left != 0) {
    std::size_t p = left;  // 1 + the position
    if (column.classOf[p - 1] == agreeing) p = column.otherBefore[p - 1];
    if (p != 0) gap = std::min(gap, scaled(v[p - 1]));
  }
  const std::size_t right = PartitionPoint(column, left, [&](double value) { return !(value > x && scaled(value) > 0); });
  if (right != v.size()) {
    std::size_t p = right;
    if (column.classOf[p] == agreeing) p = column.otherAfter[p];
    if (p != v.size()) gap = std::min(gap, scaled(v[p]));
  }
  return gap;
}

// Round one of a row whose class agrees with `agreeing` alone (kNoClass:
// with none) over the mixed columns: every row not of that class conflicts,
// so a feature's count is the rows it shuts out less those of the agreeing
// class. The same counts and gaps as class by class.
int FirstRoundMixed(const Separation& sep, std::uint32_t i, std::uint32_t agreeing, Scratch& s) {
  const std::uint32_t numInputs = sep.t.NumInputs;
  const double* xi = sep.t.inputs(i);
  const std::size_t n = sep.t.NumInstances;
  const std::size_t agreeingRows = agreeing == kNoClass ? 0 : sep.classes.members(agreeing).size();
  if (n == agreeingRows) return -1;
  std::fill(s.fixed.begin(), s.fixed.end(), 0);
  for (std::uint32_t f = 0; f < numInputs; ++f) {
    const MixedColumn& column = sep.mixed[f];
    const auto [first, last] = KeptRun(column, xi[f], sep.delta);
    std::size_t shutOut = n - (last - first);
    if (agreeing != kNoClass) {
      const SortedColumn& own = sep.columns[agreeing][f];
      const auto [ownFirst, ownLast] = KeptRun(own, xi[f], sep.delta);
      shutOut -= own.values.size() - (ownLast - ownFirst);
    }
    s.counts[f] = static_cast<std::uint32_t>(shutOut);
    s.gaps[f] = NearestConflictingGap(column, xi[f], sep.alpha, agreeing);
  }
  return ChooseFeature(s, numInputs);
}

// Round one over every conflicting row: the counts and nearest gaps of every
// feature, from binary searches. The chosen feature, or -1 when there is no
// conflicting row or nothing to choose.
int FirstRound(const Separation& sep, std::uint32_t i, std::uint32_t own, Scratch& s) {
  if (sep.agreesWith[own] != kSeveral) return FirstRoundMixed(sep, i, sep.agreesWith[own], s);
  const std::uint32_t numInputs = sep.t.NumInputs;
  const double* xi = sep.t.inputs(i);
  std::size_t conflicting = 0;
  std::fill(s.counts.begin(), s.counts.end(), 0u);
  std::fill(s.gaps.begin(), s.gaps.end(), UnboundedRadius);
  std::fill(s.fixed.begin(), s.fixed.end(), 0);
  for (std::size_t c = 0; c < sep.classes.count(); ++c) {
    if (sep.classes.agree(own, c)) continue;
    conflicting += sep.classes.members(c).size();
    for (std::uint32_t f = 0; f < numInputs; ++f) {
      const SortedColumn& column = sep.columns[c][f];
      const auto [first, last] = KeptRun(column, xi[f], sep.delta);
      s.counts[f] += static_cast<std::uint32_t>(column.values.size() - (last - first));
      s.gaps[f] = std::min(s.gaps[f], NearestGap(column, xi[f], sep.alpha));
    }
  }
  if (conflicting == 0) return -1;
  return ChooseFeature(s, numInputs);
}

FeatureBounds BoundsOf(const MixedColumn& column, double x, double delta, double alpha) {
  const std::vector<double>& v = column.values;
  const auto [first, last] = KeptRun(column, x, delta);
  FeatureBounds b{static_cast<std::uint32_t>(first), static_cast<std::uint32_t>(last), 0, static_cast<std::uint32_t>(v.size())};
  // alpha * |x - v| is never positive unless alpha is.
  if (alpha > 0) {
    auto scaled = [&](double value) { return alpha * std::fabs(value - x); };
    const std::size_t left = PartitionPoint(column, 0, [&](double value) { return value < x && scaled(value) > 0; });
    const std::size_t right = PartitionPoint(column, left, [&](double value) { return !(value > x && scaled(value) > 0); });
    b.below = static_cast<std::uint32_t>(left);
    b.above = static_cast<std::uint32_t>(right);
  }
  return b;
}

// What a feature's ranks over the rows still to shut out say: how many it
// shuts out, and the nearest rows with a positive gap on either side (-1 and
// kNoRank: none).
struct RankFigures {
  std::uint64_t shutOut = 0;
  std::int32_t nearestBelow = -1;
  std::int32_t nearestAbove = kNoRank;
  static constexpr std::int32_t kNoRank = 0x7fffffff;
};

// Over the ranks r[0, len) (positions in the feature's column of every row,
// below 2^31).
void RanksPortable(const std::uint32_t* r, std::size_t len, const FeatureBounds& b, RankFigures& out) {
  const std::uint32_t width = b.last - b.first;
  std::uint64_t shutOut = 0;
  std::int32_t below = out.nearestBelow;
  std::int32_t above = out.nearestAbove;
  for (std::size_t q = 0; q < len; ++q) {
    const std::uint32_t rank = r[q];
    shutOut += static_cast<std::uint64_t>(rank - b.first >= width);
    const auto signedRank = static_cast<std::int32_t>(rank);
    below = rank < b.below ? std::max(below, signedRank) : below;
    above = rank >= b.above ? std::min(above, signedRank) : above;
  }
  out.shutOut += shutOut;
  out.nearestBelow = below;
  out.nearestAbove = above;
}

// The same with the processor's 256-bit vector unit, eight ranks a step.
[[gnu::target("avx2")]] void RanksWide(const std::uint32_t* r, std::size_t len, const FeatureBounds& b,
                                       RankFigures& out) {
  // Kept: rank - first < width unsigned, where the minimum of rank - first
  // and width - 1 is rank - first (no rank is kept when width is 0).
  const bool noneKept = b.last == b.first;
  const __m256i first = _mm256_set1_epi32(static_cast<int>(b.first));
  const __m256i widthLess1 = _mm256_set1_epi32(static_cast<int>(b.last - b.first - 1));
  const __m256i below = _mm256_set1_epi32(static_cast<int>(b.below));
  const __m256i above = _mm256_set1_epi32(static_cast<int>(b.above));
  const __m256i noneBelow = _mm256_set1_epi32(-1);
  const __m256i noneAbove = _mm256_set1_epi32(RankFigures::kNoRank);
  __m256i kept = _mm256_setzero_si256();
  __m256i nearestBelow = noneBelow;
  __m256i nearestAbove = noneAbove;
  std::size_t q = 0;
  for (; q + 8 <= len; q += 8) {
    const __m256i rank = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(r + q));
    const __m256i d = _mm256_sub_epi32(rank, first);
    // A true comparison is all ones, -1 as an integer.
    kept = _mm256_sub_epi32(kept, _mm256_cmpeq_epi32(_mm256_min_epu32(d, widthLess1), d));
    nearestBelow = _mm256_max_epi32(nearestBelow, _mm256_blendv_epi8(noneBelow, rank, _mm256_cmpgt_epi32(below, rank)));
    nearestAbove = _mm256_min_epi32(nearestAbove, _mm256_blendv_epi8(rank, noneAbove, _mm256_cmpgt_epi32(above, rank)));
  }
  alignas(32) std::uint32_t k[8];
  alignas(32) std::int32_t lo[8];
  alignas(32) std::int32_t hi[8];
  _mm256_store_si256(reinterpret_cast<__m256i*>(k), kept);
  _mm256_store_si256(reinterpret_cast<__m256i*>(lo), nearestBelow);
  _mm256_store_si256(reinterpret_cast<__m256i*>(hi), nearestAbove);
  std::uint64_t keptRanks = 0;
  for (int l = 0; l < 8; ++l) {
    keptRanks += k[l];
    out.nearestBelow = std::max(out.nearestBelow, lo[l]);
    out.nearestAbove = std::min(out.nearestAbove, hi[l]);
  }
  out.shutOut += q - (noneKept ? 0 : keptRanks);
  RanksPortable(r + q, len - q, b, out);
}

// The least positive alpha * |x - v| of the nearest rows the figures found,
// capped at 1e8.
double GapOf(const MixedColumn& column, double x, double alpha, const RankFigures& figures) {
  double gap = UnboundedRadius;
  auto scaled = [&](double value) { return alpha * std::fabs(value - x); };
  if (figures.nearestBelow >= 0) gap = std::min(gap, scaled(column.values[static_cast<std::size_t>(figures.nearestBelow)]));
  if (figures.nearestAbove != RankFigures::kNoRank) {
    gap = std::min(gap, scaled(column.values[static_cast<std::size_t>(figures.nearestAbove)]));
  }
  return gap;
}

// The later rounds of row i, over the stretches of rows its first chosen
// feature (already fixed) leaves.
void LaterRounds(const Separation& sep, std::uint32_t i, double* ri, std::vector<Stretch>& stretches, Scratch& s) {
  const std::uint32_t numInputs = sep.t.NumInputs;
  const double* xi = sep.t.inputs(i);
  std::size_t m = 0;
  for (const Stretch& st : stretches) m += st.len;
  // The bounds of the ranks cost a few searches a feature: a round over
  // fewer rows than kFewRows looks their values up instead, with the
  // comparisons of the literal separation.
  constexpr std::size_t kFewRows = 32;
  bool bounded = false;
  while (m != 0) {
    const bool byValues = m <= kFewRows;
    if (!byValues && !bounded) {
      for (std::uint32_t f = 0; f < numInputs; ++f) {
        if (!s.fixed[f]) s.bounds[f] = BoundsOf(sep.mixed[f], xi[f], sep.delta, sep.alpha);
      }
      bounded = true;
    }
    for (std::uint32_t f = 0; f < numInputs; ++f) {
      s.counts[f] = 0;
      s.gaps[f] = UnboundedRadius;
      if (s.fixed[f]) continue;
      if (byValues) {
        const double* values = sep.mixed[f].values.data();
        std::uint32_t count = 0;
        double gap = UnboundedRadius;
        for (const Stretch& st : stretches) {
          const std::uint32_t* r = st.column + f * st.stride;
          for (std::size_t q = 0; q < st.len; ++q) {
            const double diff = std::fabs(xi[f] - values[r[q]]);
            count += diff > sep.delta;
            const double g = sep.alpha * diff;
            if (g > 0 && g <= gap) gap = g;
          }
        }
        s.counts[f] = count;
        s.gaps[f] = gap;
        continue;
      }
      RankFigures figures;
      for (const Stretch& st : stretches) {
        const std::uint32_t* r = st.column + f * st.stride;
        if (sep.wide) {
          RanksWide(r, st.len, s.bounds[f], figures);
        } else {
          RanksPortable(r, st.len, s.bounds[f], figures);
        }
      }
      s.counts[f] = static_cast<std::uint32_t>(figures.shutOut);
      s.gaps[f] = GapOf(sep.mixed[f], xi[f], sep.alpha, figures);
    }
    const int chosen = ChooseFeature(s, numInputs);
    if (chosen < 0) return;
    const auto fs = static_cast<std::uint32_t>(chosen);
    // Keep the rows the chosen feature does not shut out (its count says how
    // many): their positions first, without branches (each is written and
    // the count moves on only past a kept one, one slot to spare), then
    // feature by feature of those still to choose from.
    const std::size_t kept = m - s.counts[fs];
    s.fixed[fs] = 1;
    s.picked.resize(kept + 1);
    s.pickedEnds.clear();
    std::size_t k = 0;
    for (const Stretch& st : stretches) {
      const std::uint32_t* r = st.column + fs * st.stride;
      std::uint32_t* picked = s.picked.data();
      const std::size_t len = st.len;
      if (byValues) {
        const double* values = sep.mixed[fs].values.data();
        for (std::size_t q = 0; q < len; ++q) {
          picked[k] = static_cast<std::uint32_t>(q);
          k += !(std::fabs(values[r[q]] - xi[fs]) > sep.delta);
        }
      } else {
        const std::uint32_t first = s.bounds[fs].first;
        const std::uint32_t width = s.bounds[fs].last - first;
        for (std::size_t q = 0; q < len; ++q) {
          picked[k] = static_cast<std::uint32_t>(q);
          k += r[q] - first < width;
        }
      }
      s.pickedEnds.push_back(k);
    }
    s.next.resize(kept * numInputs);
    if (kept != 0) {
      for (std::uint32_t f = 0; f < numInputs; ++f) {
        if (s.fixed[f]) continue;
        std::uint32_t* out = s.next.data() + f * kept;
        std::size_t from = 0;
        for (std::size_t b = 0; b < stretches.size(); ++b) {
          const std::uint32_t* r = stretches[b].column + f * stretches[b].stride;
          for (; from < s.pickedEnds[b]; ++from) out[from] = r[s.picked[from]];
        }
      }
    }
    s.values.swap(s.next);
    stretches.assign(1, Stretch{s.values.data(), kept, kept});
    m = kept;
    ri[fs] = s.gaps[fs] - sep.epsilon;
  }
}

// The rows `rows` (one block: same own class, same first chosen feature fs,
// ascending in it, whose radius along fs firstRadius gives) separated in
// full.
void SeparateBlock(const Separation& sep, InstanceTable& table, const std::uint32_t* rows, const double* firstRadius, std::size_t count,
                   std::uint32_t own, std::uint32_t fs, Scratch& s) {
  const InstanceTable& t = sep.t;
  const std::uint32_t numInputs = t.NumInputs;
  const std::size_t classes = sep.classes.count();
  BlockCopy& copy = s.copy;
  copy.low.assign(classes, 0);
  copy.offset.assign(classes + 1, 0);
  // The union of the rows' runs, class by class.
  std::vector<std::size_t>& high = s.high;
  high.assign(classes, 0);
  for (std::size_t c = 0; c < classes; ++c) {
    if (sep.classes.agree(own, c)) continue;
    const SortedColumn& v = sep.columns[c][fs];
    std::size_t lo = v.values.size();
    std::size_t hi = 0;
    for (std::size_t r = 0; r < count; ++r) {
      const auto [first, last] = KeptRun(v, t.inputs(rows[r])[fs], sep.delta);
      if (first == last) continue;
      lo = std::min(lo, first);
      hi = std::max(hi, last);
    }
    copy.low[c] = lo;
    high[c] = std::max(lo, hi);
  }
  copy.total = 0;
  for (std::size_t c = 0; c < classes; ++c) {
    copy.offset[c] = copy.total;
    copy.total += high[c] - copy.low[c];
  }
  copy.ranks.resize(copy.total * numInputs);
  for (std::size_t c = 0; c < classes; ++c) {
    const std::vector<std::uint32_t>& sorted = sep.columns[c][fs].rows;
    for (std::size_t q = copy.low[c]; q < high[c]; ++q) {
      const std::uint32_t* ranks = sep.ranks.data() + static_cast<std::size_t>(sorted[q]) * numInputs;
      const std::size_t at = copy.offset[c] + (q - copy.low[c]);
      // The first chosen feature is fixed: no later round reads it.
      for (std::uint32_t f = 0; f < numInputs; ++f) {
        if (f != fs) copy.ranks[f * copy.total + at] = ranks[f];
      }
    }
  }
  for (std::size_t r = 0; r < count; ++r) {
    const std::uint32_t i = rows[r];
    double* ri = table.radii(i);
    ri[fs] = firstRadius[r];
    std::fill(s.fixed.begin(), s.fixed.end(), 0);
    s.fixed[fs] = 1;
    s.stretches.clear();
    for (std::size_t c = 0; c < classes; ++c) {
      if (sep.classes.agree(own, c)) continue;
      const auto [first, last] = KeptRun(sep.columns[c][fs], t.inputs(i)[fs], sep.delta);
      if (first == last) continue;
      s.stretches.push_back(
          Stretch{copy.ranks.data() + copy.offset[c] + (first - copy.low[c]), copy.total, last - first});
    }
    LaterRounds(sep, i, ri, s.stretches, s);
  }
}

// Feature f's column of every row, and every row's rank in it; the
// positions of other classes only when `others`.
void BuildMixedColumn(const InstanceTable& t, const OutputClasses& classes, std::uint32_t f, bool others,
                      MixedColumn& column, std::vector<std::uint32_t>& ranks) {
  const std::uint32_t n = t.NumInstances;
  const std::uint32_t numInputs = t.NumInputs;
  std::vector<std::uint32_t> rows(n);
  std::iota(rows.begin(), rows.end(), 0u);
  std::sort(rows.begin(), rows.end(), [&](std::uint32_t a, std::uint32_t b) { return t.inputs(a)[f] < t.inputs(b)[f]; });
  column.values.resize(n);
  for (std::uint32_t k = 0; k < n; ++k) {
    column.values[k] = t.inputs(rows[k])[f];
    ranks[static_cast<std::size_t>(rows[k]) * numInputs + f] = k;
  }
  column.samples = SamplesOf(column.values);
  if (!others) return;
  column.classOf.resize(n);
  for (std::uint32_t k = 0; k < n; ++k) column.classOf[k] = classes.of(rows[k]);
  column.otherBefore.resize(n);
  column.otherAfter.resize(n);
  for (std::uint32_t k = 0; k < n; ++k) {
    column.otherBefore[k] = k == 0 ? 0 : column.classOf[k - 1] != column.classOf[k] ? k : column.otherBefore[k - 1];
  }
  for (std::uint32_t k = n; k-- > 0;) {
    column.otherAfter[k] = k + 1 == n ? n : column.classOf[k + 1] != column.classOf[k] ? k + 1 : column.otherAfter[k + 1];
  }
}

}  // namespace

bool ComputeFeatureRadiiBySortedColumns(InstanceTable& t, const LearningParameters& lp, std::uint32_t firstImported,
                                        unsigned workers, std::size_t maxClasses,
                                        const std::function<void(std::size_t rows)>& progress,
                                        const std::function<bool()>& stopped, bool vectorUnit) {
  const std::uint32_t n = t.NumInstances;
  const std::uint32_t numInputs = t.NumInputs;
  std::vector<std::uint32_t> all(n);
  std::iota(all.begin(), all.end(), 0u);
  // Ranks are compared as signed 32-bit numbers.
  if (n >= 0x7fffffffu || !AllInputsFinite(t, all)) return false;
  const OutputClasses classes(t, all, lp.DELTA, maxClasses);
  if (!classes.grouped()) return false;

  Separation sep{t, lp.DELTA, lp.ALPHA, lp.EPSILON, classes, vectorUnit && __builtin_cpu_supports("avx2"), {}, {}, {}, {}};
  sep.columns.resize(classes.count());
  for (std::size_t c = 0; c < classes.count(); ++c) sep.columns[c].resize(numInputs);
  ParallelBlocks(
      classes.count() * numInputs, workers,
      [&](std::size_t cf, unsigned) {
        const std::size_t c = cf / numInputs;
        const auto f = static_cast<std::uint32_t>(cf % numInputs);
        SortedColumn& column = sep.columns[c][f];
        column.rows = classes.members(c);
        std::sort(column.rows.begin(), column.rows.end(),
                  [&](std::uint32_t a, std::uint32_t b) { return t.inputs(a)[f] < t.inputs(b)[f]; });
        column.values.resize(column.rows.size());
        for (std::size_t k = 0; k < column.rows.size(); ++k) column.values[k] = t.inputs(column.rows[k])[f];
        column.samples = SamplesOf(column.values);
      },
      [](std::size_t) {});

  sep.agreesWith.assign(classes.count(), kNoClass);
  bool anyAlone = false;
  for (std::size_t a = 0; a < classes.count(); ++a) {
    for (std::size_t b = 0; b < classes.count(); ++b) {
      if (!classes.agree(a, b)) continue;
      sep.agreesWith[a] = sep.agreesWith[a] == kNoClass ? static_cast<std::uint32_t>(b) : kSeveral;
    }
    anyAlone = anyAlone || sep.agreesWith[a] != kSeveral;
  }
  sep.mixed.resize(numInputs);
  sep.ranks.resize(static_cast<std::size_t>(n) * numInputs);
  ParallelBlocks(
      numInputs, workers,
      [&](std::size_t f, unsigned) {
        BuildMixedColumn(t, classes, static_cast<std::uint32_t>(f), anyAlone, sep.mixed[f], sep.ranks);
      },
      [](std::size_t) {});

  std::vector<Scratch> scratch(std::max(1u, workers));
  for (Scratch& s : scratch) {
    s.counts.resize(numInputs);
    s.gaps.resize(numInputs);
    s.fixed.resize(numInputs);
    s.bounds.resize(numInputs);
  }
  // The first chosen feature of every row (-1: nothing to separate) and the
  // radius it fixes.
  std::vector<int> firstChosen(n);
  std::vector<double> firstRadius(n);
  const std::size_t rowBlocks = (static_cast<std::size_t>(n) + kBlockRows - 1) / kBlockRows;
  ParallelBlocks(
      rowBlocks, workers,
      [&](std::size_t b, unsigned worker) {
        if (stopped()) return;
        const std::size_t end = std::min<std::size_t>(n, (b + 1) * kBlockRows);
        for (std::size_t i = b * kBlockRows; i < end; ++i) {
          if (i < firstImported) std::fill_n(t.radii(i), numInputs, UnboundedRadius);
          Scratch& s = scratch[worker];
          const int chosen = FirstRound(sep, static_cast<std::uint32_t>(i), classes.of(i), s);
          firstChosen[i] = chosen;
          if (chosen >= 0) firstRadius[i] = s.gaps[static_cast<std::size_t>(chosen)] - sep.epsilon;
        }
      },
      [](std::size_t) {});
  if (stopped()) return true;
  // The first rounds were the last to ask which class a position holds.
  for (MixedColumn& column : sep.mixed) {
    column.classOf = {};
    column.otherBefore = {};
    column.otherAfter = {};
  }

  // The rows to separate further, by own class, first chosen feature and
  // their value in it; blocks of up to kBlockRows of one class and feature.
  std::vector<std::uint32_t> order;
  for (std::uint32_t i = 0; i < n; ++i) {
    if (firstChosen[i] >= 0) order.push_back(i);
  }
  std::sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
    if (classes.of(a) != classes.of(b)) return classes.of(a) < classes.of(b);
    if (firstChosen[a] != firstChosen[b]) return firstChosen[a] < firstChosen[b];
    const double xa = t.inputs(a)[firstChosen[a]];
    const double xb = t.inputs(b)[firstChosen[b]];
    return xa != xb ? xa < xb : a < b;
  });
  std::vector<std::size_t> starts;
  for (std::size_t k = 0; k < order.size(); ++k) {
    if (k == 0 || k - starts.back() == kBlockRows || classes.of(order[k]) != classes.of(order[k - 1]) ||
        firstChosen[order[k]] != firstChosen[order[k - 1]]) {
      starts.push_back(k);
    }
  }
  starts.push_back(order.size());
  const std::size_t blocks = starts.size() - 1;
  auto block = [&](std::size_t b, unsigned worker) {
    if (stopped()) return;
    const std::uint32_t first = order[starts[b]];
    std::vector<double>& radii = scratch[worker].firstRadii;
    radii.clear();
    for (std::size_t k = starts[b]; k < starts[b + 1]; ++k) radii.push_back(firstRadius[order[k]]);
    SeparateBlock(sep, t, order.data() + starts[b], radii.data(), radii.size(), classes.of(first),
                  static_cast<std::uint32_t>(firstChosen[first]), scratch[worker]);
  };
  ParallelBlocks(blocks, workers, block, [&](std::size_t finished) {
    progress(finished == blocks ? n : n * finished / blocks);
  });
  return true;
}

}  // namespace velk
