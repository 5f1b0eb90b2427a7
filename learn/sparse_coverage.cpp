// Cover lists by range queries on one k-d tree per output class of the
// candidates, then turned around into coverers' lists.
#include "learn/sparse_coverage.h"

#include <algorithm>
#include <atomic>
#include <limits>

#include "learn/index/kd_tree.h"
#include "learn/output_classes.h"
#include "learn/parallel.h"

namespace velk {

namespace {

constexpr std::size_t kBlockRows = 256;
// Coverers whose counts a pass lowers per thread it starts, at the least.
constexpr std::size_t kLoweredPerThread = 4096;
// Pieces of a pass's lowering per thread: a thread that starts late takes
// fewer.
constexpr std::size_t kPiecesPerThread = 4;
// From this many candidates on, every kSampleEvery-th is counted first.
constexpr std::size_t kSampledFrom = 20000;
constexpr std::size_t kSampleEvery = 101;

// What one block of candidates covers: lists one after the other.
struct BlockLists {
  std::vector<std::uint32_t> lengths;
  std::vector<std::uint32_t> covered;
};

}  // namespace

std::unique_ptr<SparseCoverage> SparseCoverage::Build(const InstanceTable& t, const LearningParameters& lp,
                                                      const std::vector<std::uint32_t>& candidates, unsigned workers,
                                                      std::size_t maxClasses, std::size_t maxPairs, bool wide,
                                                      std::uint32_t leafRows) {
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
        trees[c] = std::make_unique<KdTree>(t, rows, treeWorkers, leafRows);
        trees[c]->AllowVectorUnit(wide);
      },
      [](std::size_t) {});

  const std::size_t n = candidates.size();
  // Candidates are visited class by class in each tree's order, and numbered
  // in that order from here on: rows near each other in space get numbers
  // near each other, so that the lists, the counts and the passes touch
  // memory close together. Ties still go by row.
  std::vector<std::uint32_t> visitOrder;
  visitOrder.reserve(n);
  for (std::size_t c = 0; c < classes.count(); ++c) {
    for (const std::uint32_t q : trees[c]->order()) visitOrder.push_back(classes.members(c)[q]);
  }
  // numbers[c][q]: the number of classes.members(c)[q].
  std::vector<std::vector<std::uint32_t>> numbers(classes.count());
  for (std::size_t c = 0, v = 0; c < classes.count(); ++c) {
    numbers[c].resize(classes.members(c).size());
    for (const std::uint32_t q : trees[c]->order()) numbers[c][q] = static_cast<std::uint32_t>(v++);
    trees[c]->Renumber(numbers[c]);
  }
  const std::size_t blocks = (n + kBlockRows - 1) / kBlockRows;
  const bool box = lp.mode != LearnMode::Velk1;
  // What candidate v covers, after `out`.
  auto coveredBy = [&](std::size_t v, std::vector<std::uint32_t>& out) {
    const std::uint32_t i = visitOrder[v];
    const std::uint32_t row = candidates[i];
    const std::uint32_t own = classes.of(i);
    for (std::size_t c = 0; c < classes.count(); ++c) {
      if (!classes.agree(own, c)) continue;
      // The trees report numbers. A row never covers itself.
      if (box) {
        trees[c]->InBox(t.inputs(row), t.radii(row), [&](std::uint32_t number) {
          if (number != v) out.push_back(number);
        });
      } else {
        // Without inputs every distance is 0 and no radius is kept: the
        // neighbourhood holds every row.
        const double radius = t.NumInputs == 0 ? std::numeric_limits<double>::infinity() : t.radii(row)[0];
        lp.measure->coveredInto(*trees[c], t.inputs(row), radius, static_cast<std::uint32_t>(v), nullptr, out);
      }
    }
  };
  if (n >= kSampledFrom) {
    // A sample of the candidates, spread over the classes and over space,
    // tells when the lists would pass maxPairs by far: the caller then
    // counts without them, and the lists are not built in vain.
    const std::size_t samples = (n + kSampleEvery - 1) / kSampleEvery;
    std::vector<std::size_t> found(samples);
    ParallelBlocks(
        (samples + kBlockRows - 1) / kBlockRows, workers,
        [&](std::size_t b, unsigned) {
          std::vector<std::uint32_t> out;
          for (std::size_t k = b * kBlockRows; k < std::min(samples, (b + 1) * kBlockRows); ++k) {
            out.clear();
            coveredBy(k * kSampleEvery, out);
            found[k] = out.size();
          }
        },
        [](std::size_t) {});
    std::size_t sampled = 0;
    for (const std::size_t f : found) sampled += f;
    if (sampled / samples > 2 * (maxPairs / n + 1)) return nullptr;
  }
  std::vector<BlockLists> lists(blocks);
  // The lists stop growing once they pass maxPairs: the caller then counts
  // coverage without them.
  std::atomic<std::size_t> pairsFound{0};
  auto block = [&](std::size_t b, unsigned) {
    if (pairsFound.load(std::memory_order_relaxed) > maxPairs) return;
    BlockLists& out = lists[b];
    const std::size_t end = std::min(n, (b + 1) * kBlockRows);
    for (std::size_t v = b * kBlockRows; v < end; ++v) {
      if (pairsFound.load(std::memory_order_relaxed) + out.covered.size() > maxPairs) break;
      const std::size_t before = out.covered.size();
      coveredBy(v, out.covered);
      out.lengths.push_back(static_cast<std::uint32_t>(out.covered.size() - before));
    }
    pairsFound.fetch_add(out.covered.size(), std::memory_order_relaxed);
  };
  ParallelBlocks(blocks, workers, block, [](std::size_t) {});
  if (pairsFound.load() > maxPairs) return nullptr;

  std::vector<std::uint32_t> counts;
  counts.reserve(n);
  std::size_t pairs = 0;
  for (std::size_t b = 0; b < blocks; ++b) {
    counts.insert(counts.end(), lists[b].lengths.begin(), lists[b].lengths.end());
    pairs += lists[b].covered.size();
  }
  std::vector<std::uint32_t> rows(n);
  for (std::size_t v = 0; v < n; ++v) rows[v] = candidates[visitOrder[v]];
  // Candidates are in ascending row order: their positions rank them.
  std::unique_ptr<SparseCoverage> coverage(new SparseCoverage(std::move(rows), counts, std::move(visitOrder), workers));
  SparseCoverage& s = *coverage;
  // The lists stay where the blocks made them (a moved vector keeps its
  // storage): each candidate's is found by its start and length.
  s.coveredLength_ = std::move(counts);
  s.coveredFirst_.resize(n);
  s.coveredBlocks_.resize(blocks);
  for (std::size_t b = 0; b < blocks; ++b) {
    s.coveredBlocks_[b] = std::move(lists[b].covered);
    const std::uint32_t* at = s.coveredBlocks_[b].data();
    for (std::size_t k = 0; k < lists[b].lengths.size(); ++k) {
      s.coveredFirst_[b * kBlockRows + k] = at;
      at += lists[b].lengths[k];
    }
  }
  s.pairs_ = pairs;
  // The coverers of each candidate, ascending: the candidates are cut into
  // ranges, each range counts what its lists hold per candidate, and then
  // writes its coverers after those of the ranges before it. A range per
  // thread, while their counts take no more room than the coverers.
  const std::size_t perCandidate = n == 0 ? 1 : std::max<std::size_t>(1, pairs / n);
  const std::size_t parts = std::max<std::size_t>(1, std::min<std::size_t>({workers, n, perCandidate}));
  std::vector<std::uint32_t, UninitializedAllocator<std::uint32_t>> held(parts * n);
  ParallelBlocks(
      parts, workers, [&](std::size_t part, unsigned) { std::fill_n(held.data() + part * n, n, 0u); },
      [](std::size_t) {});
  auto byRange = [&](auto&& take) {
    ParallelBlocks(
        parts, workers,
        [&](std::size_t part, unsigned) {
          std::uint32_t* own = held.data() + part * n;
          for (std::size_t i = n * part / parts; i < n * (part + 1) / parts; ++i) {
            const std::uint32_t* covered = s.coveredFirst_[i];
            for (std::uint32_t e = 0; e < s.coveredLength_[i]; ++e) take(own, i, covered[e]);
          }
        },
        [](std::size_t) {});
  };
  byRange([&](std::uint32_t* own, std::size_t, std::uint32_t j) { ++own[j]; });
  // Each range's count becomes where its coverers of j start among those of
  // j; the candidates in blocks on the threads, then their starts.
  s.coverersBegin_.resize(n + 1);
  s.coverersBegin_[0] = 0;
  const std::size_t spans = (n + kBlockRows - 1) / kBlockRows;
  ParallelBlocks(
      spans, workers,
      [&](std::size_t span, unsigned) {
        for (std::size_t j = span * kBlockRows; j < std::min(n, (span + 1) * kBlockRows); ++j) {
          std::uint32_t at = 0;
          for (std::size_t part = 0; part < parts; ++part) {
            const std::uint32_t count = held[part * n + j];
            held[part * n + j] = at;
            at += count;
          }
          s.coverersBegin_[j + 1] = at;
        }
      },
      [](std::size_t) {});
  for (std::size_t j = 0; j < n; ++j) s.coverersBegin_[j + 1] += s.coverersBegin_[j];
  s.coverers_.resize(pairs);
  byRange([&](std::uint32_t* own, std::size_t i, std::uint32_t j) {
    s.coverers_[s.coverersBegin_[j] + own[j]++] = static_cast<std::uint32_t>(i);
  });
  return coverage;
}

const std::vector<std::uint32_t>& SparseCoverage::Remove(std::size_t keeper) {
  // The live ones of the keeper's list, kept without a branch on each.
  gone_.resize(std::size_t{coveredLength_[keeper]} + 1);
  std::size_t live = 0;
  for (std::uint32_t e = 0; e < coveredLength_[keeper]; ++e) {
    const std::uint32_t j = coveredFirst_[keeper][e];
    gone_[live] = j;
    live += (alive_[j / 64] >> (j % 64)) & 1u;
  }
  gone_.resize(live);
  removedRows_.clear();
  for (const std::uint32_t j : gone_) removedRows_.push_back(rows_[j]);
  std::sort(removedRows_.begin(), removedRows_.end());
  gone_.push_back(static_cast<std::uint32_t>(keeper));
  for (const std::uint32_t j : gone_) {
    alive_[j / 64] &= ~(std::uint64_t{1} << (j % 64));
    queue_.Clear(j);
  }
  LowerCoverers();
  return removedRows_;
}

void SparseCoverage::LowerCoverers() {
  std::size_t work = 0;
  for (const std::uint32_t j : gone_) work += coverersBegin_[j + 1] - coverersBegin_[j];
  const unsigned workers = static_cast<unsigned>(std::min<std::size_t>(workers_, work / kLoweredPerThread));
  if (workers <= 1) {
    for (const std::uint32_t j : gone_) {
      queue_.LowerLive(coverers_.data() + coverersBegin_[j], coverers_.data() + coverersBegin_[j + 1], alive_.data());
    }
    return;
  }
  // The first keepers cover the most, and take most of the passes' time:
  // their coverers' counts fall on the threads, in pieces of whole lists.
  const std::size_t pieces = std::size_t{workers} * kPiecesPerThread;
  shares_.assign(1, 0);
  std::size_t done = 0;
  for (std::size_t g = 0; g < gone_.size(); ++g) {
    done += coverersBegin_[gone_[g] + 1] - coverersBegin_[gone_[g]];
    if (done * pieces >= work * shares_.size()) shares_.push_back(g + 1);
  }
  if (shares_.back() != gone_.size()) shares_.push_back(gone_.size());
  touched_.resize(workers);
  for (std::vector<std::uint32_t>& t : touched_) t.clear();
  ParallelBlocks(
      shares_.size() - 1, workers,
      [&](std::size_t piece, unsigned worker) {
        for (std::size_t g = shares_[piece]; g < shares_[piece + 1]; ++g) {
          const std::uint32_t j = gone_[g];
          queue_.LowerLiveShared(coverers_.data() + coverersBegin_[j], coverers_.data() + coverersBegin_[j + 1],
                                 alive_.data(), touched_[worker]);
        }
      },
      [](std::size_t) {});
  for (const std::vector<std::uint32_t>& t : touched_) queue_.Touched(t);
}

}  // namespace velk
