// Cover lists by range queries on one k-d tree per output class of the
// candidates, then turned around into coverers' lists.
#include "learn/sparse_coverage.h"

#include <algorithm>
#include <atomic>
#include <limits>

#include "learn/kd_tree.h"
#include "learn/output_classes.h"
#include "learn/parallel.h"

namespace velk {

namespace {

constexpr std::size_t kBlockRows = 256;
// Most ranges the coverers are counted in (a count per candidate each).
constexpr std::size_t kMostRanges = 8;

// What one block of candidates covers: lists one after the other.
struct BlockLists {
  std::vector<std::uint32_t> lengths;
  std::vector<std::uint32_t> covered;
};

}  // namespace

std::unique_ptr<SparseCoverage> SparseCoverage::Build(const InstanceTable& t, const LearningParameters& lp,
                                                      const std::vector<std::uint32_t>& candidates, unsigned workers,
                                                      std::size_t maxClasses, std::size_t maxPairs, bool wide) {
  if (t.NumInputs > kKdTreeMaxInputs || !AllInputsFinite(t, candidates)) return nullptr;
  const OutputClasses classes(t, candidates, lp.DELTA, maxClasses);
  if (!classes.grouped()) return nullptr;
  std::vector<std::unique_ptr<KdTree>> trees(classes.count());
  // The trees side by side, each on its share of the threads.
  const unsigned treeWorkers = std::max(1u, workers / static_cast<unsigned>(std::max<std::size_t>(1, classes.count())));
  ParallelBlocks(
      classes.count(), workers,
      [&](std::size_t c, unsigned) {
        std::vector<std::uint32_t> rows;
        rows.reserve(classes.members(c).size());
        for (const std::uint32_t k : classes.members(c)) rows.push_back(candidates[k]);
        trees[c] = std::make_unique<KdTree>(t, rows, treeWorkers);
        trees[c]->AllowWide(wide);
      },
      [](std::size_t) {});

  const std::size_t n = candidates.size();
  // Candidates are visited class by class in each tree's order.
  std::vector<std::uint32_t> visitOrder;
  visitOrder.reserve(n);
  for (std::size_t c = 0; c < classes.count(); ++c) {
    for (const std::uint32_t q : trees[c]->order()) visitOrder.push_back(classes.members(c)[q]);
  }
  const std::size_t blocks = (n + kBlockRows - 1) / kBlockRows;
  std::vector<BlockLists> lists(blocks);
  const bool box = lp.mode != kVelk1;
  // The lists stop growing once they pass maxPairs: the caller then counts
  // coverage without them.
  std::atomic<std::size_t> pairsFound{0};
  auto block = [&](std::size_t b, unsigned) {
    if (pairsFound.load(std::memory_order_relaxed) > maxPairs) return;
    BlockLists& out = lists[b];
    const std::size_t end = std::min(n, (b + 1) * kBlockRows);
    WithMeasure(lp.measure, [&](auto measure) {
      using Measure = decltype(measure);
      for (std::size_t v = b * kBlockRows; v < end; ++v) {
        if (pairsFound.load(std::memory_order_relaxed) + out.covered.size() > maxPairs) break;
        const std::uint32_t i = visitOrder[v];
        const std::uint32_t row = candidates[i];
        const std::size_t before = out.covered.size();
        const std::uint32_t own = classes.of(i);
        for (std::size_t c = 0; c < classes.count(); ++c) {
          if (!classes.agree(own, c)) continue;
          const std::vector<std::uint32_t>& members = classes.members(c);
          // A row never covers itself.
          auto visit = [&](std::uint32_t q) {
            if (members[q] != i) out.covered.push_back(members[q]);
          };
          if (box) {
            trees[c]->InBox(t.inputs(row), t.radii(row), visit);
          } else {
            // Without inputs every distance is 0 and no radius is kept: the
            // neighbourhood holds every row.
            const double radius = t.NumInputs == 0 ? std::numeric_limits<double>::infinity() : t.radii(row)[0];
            trees[c]->Within<Measure>(t.inputs(row), radius, visit);
          }
        }
        out.lengths.push_back(static_cast<std::uint32_t>(out.covered.size() - before));
      }
    });
    pairsFound.fetch_add(out.covered.size(), std::memory_order_relaxed);
  };
  ParallelBlocks(blocks, workers, block, [](std::size_t) {});
  if (pairsFound.load() > maxPairs) return nullptr;

  std::vector<std::uint32_t> counts(n);
  std::size_t pairs = 0;
  for (std::size_t b = 0; b < blocks; ++b) {
    for (std::size_t k = 0; k < lists[b].lengths.size(); ++k) counts[visitOrder[b * kBlockRows + k]] = lists[b].lengths[k];
    pairs += lists[b].covered.size();
  }
  std::unique_ptr<SparseCoverage> coverage(new SparseCoverage(candidates, counts));
  SparseCoverage& s = *coverage;
  s.coveredBegin_.resize(n + 1);
  s.coveredBegin_[0] = 0;
  for (std::size_t k = 0; k < n; ++k) s.coveredBegin_[k + 1] = s.coveredBegin_[k] + counts[k];
  s.covered_.resize(pairs);
  // Each block's lists go to their own places, on the threads.
  ParallelBlocks(
      blocks, workers,
      [&](std::size_t b, unsigned) {
        std::size_t from = 0;
        for (std::size_t k = 0; k < lists[b].lengths.size(); ++k) {
          const std::uint32_t len = lists[b].lengths[k];
          std::copy_n(lists[b].covered.begin() + static_cast<std::ptrdiff_t>(from), len,
                      s.covered_.begin() + static_cast<std::ptrdiff_t>(s.coveredBegin_[visitOrder[b * kBlockRows + k]]));
          from += len;
        }
        std::vector<std::uint32_t>().swap(lists[b].covered);
      },
      [](std::size_t) {});
  // The coverers of each candidate, ascending: the candidates are cut into
  // ranges, each range counts what its lists hold per candidate, and then
  // writes its coverers after those of the ranges before it.
  const std::size_t parts = std::min<std::size_t>({std::max(1u, workers), kMostRanges, n});
  std::vector<std::uint32_t> held(parts * n, 0);
  auto byRange = [&](auto&& take) {
    ParallelBlocks(
        parts, workers,
        [&](std::size_t part, unsigned) {
          for (std::size_t i = n * part / parts; i < n * (part + 1) / parts; ++i) {
            for (std::size_t e = s.coveredBegin_[i]; e < s.coveredBegin_[i + 1]; ++e) take(part, i, s.covered_[e]);
          }
        },
        [](std::size_t) {});
  };
  byRange([&](std::size_t part, std::size_t, std::uint32_t j) { ++held[part * n + j]; });
  s.coverersBegin_.assign(n + 1, 0);
  std::vector<std::size_t> next(parts * n);
  for (std::size_t j = 0; j < n; ++j) {
    std::size_t at = s.coverersBegin_[j];
    for (std::size_t part = 0; part < parts; ++part) {
      next[part * n + j] = at;
      at += held[part * n + j];
    }
    s.coverersBegin_[j + 1] = at;
  }
  std::vector<std::uint32_t>().swap(held);
  s.coverers_.resize(pairs);
  byRange([&](std::size_t part, std::size_t i, std::uint32_t j) {
    s.coverers_[next[part * n + j]++] = static_cast<std::uint32_t>(i);
  });
  return coverage;
}

const std::vector<std::uint32_t>& SparseCoverage::Remove(std::size_t keeper) {
  // The live ones of the keeper's list, kept without a branch on each.
  gone_.resize(coveredBegin_[keeper + 1] - coveredBegin_[keeper] + 1);
  std::size_t live = 0;
  for (std::size_t e = coveredBegin_[keeper]; e < coveredBegin_[keeper + 1]; ++e) {
    const std::uint32_t j = covered_[e];
    gone_[live] = j;
    live += (alive_[j / 64] >> (j % 64)) & 1u;
  }
  gone_.resize(live);
  // Candidates are in ascending row order, so positions sort like rows.
  std::sort(gone_.begin(), gone_.end());
  removedRows_.clear();
  for (const std::uint32_t j : gone_) removedRows_.push_back(rows_[j]);
  gone_.push_back(static_cast<std::uint32_t>(keeper));
  for (const std::uint32_t j : gone_) {
    alive_[j / 64] &= ~(std::uint64_t{1} << (j % 64));
    queue_.Clear(j);
  }
  for (const std::uint32_t j : gone_) {
    queue_.LowerLive(coverers_.data() + coverersBegin_[j], coverers_.data() + coverersBegin_[j + 1], alive_.data());
  }
  return removedRows_;
}

}  // namespace velk
