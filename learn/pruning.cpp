// Pruning passes with coverage counted once per candidate and kept up to date.
#include "learn/pruning.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <memory>
#include <vector>

#include "learn/distance.h"
#include "learn/learning_parameters.h"
#include "learn/indexed_radii.h"
#include "learn/lazy_coverage.h"
#include "learn/parallel.h"
#include "learn/sparse_coverage.h"
#include "learn/sweep_kernels.h"
#include "store/progress.h"
#include "store/text_format.h"

namespace velk {

namespace {

// Whether row i's neighbourhood holds row j with agreeing outputs; the flags
// of j are the caller's concern.
bool Holds(const InstanceTable& t, const LearningParameters& lp, std::uint32_t i, std::uint32_t j) {
  if (OutputsAgree(t.outputs(j), t.outputs(i), t.NumOutputs, lp.DELTA) != 1) return false;
  if (lp.mode == LearnMode::Velk1) {
    // Without inputs every distance is 0 and a row has no element to keep a
    // radius in: like classification, the neighbourhood holds every row.
    if (t.NumInputs == 0) return true;
    return static_cast<double>(lp.measure->distance(t.inputs(j), t.inputs(i), t.NumInputs)) <= t.radii(i)[0];
  }
  const double* xi = t.inputs(i);
  const double* xj = t.inputs(j);
  const double* ri = t.radii(i);
  for (std::uint32_t f = 0; f < t.NumInputs; ++f) {
    if (!(std::fabs(xi[f] - xj[f]) <= ri[f])) return false;
  }
  return true;
}

using sweep::ColumnRows;
using sweep::kChunk;
using sweep::Relation;

constexpr std::size_t kTileBits = 64;

struct FreeDeleter {
  void operator()(std::uint64_t* p) const { std::free(p); }
};

// The candidates of the passes (active, unprocessed rows) and what is known
// of their coverage. Position q of `rows` is a candidate; counts[q] is the
// number of live candidates it covers. When the bit matrix fits, bit i of
// coveredBy row j says that candidate i covers candidate j, so the removal
// of j lowers exactly the counts of the set bits.
class Coverage {
 public:
  Coverage(const InstanceTable& table, const LearningParameters& lp, const TrainingOptions& options,
           const std::vector<std::uint32_t>& candidates)
      : table_(table),
        lp_(lp),
        threads_(TrainingThreads(options)),
        rows_(table, lp.DELTA, candidates, options.tuning.maxOutputClasses),
        n_(candidates.size()),
        words_((n_ + kTileBits - 1) / kTileBits),
        counts_(n_, 0),
        alive_(words_, 0),
        blockBest_(words_, 0),
        dirty_(words_, 1),
        radius_(n_) {
    for (std::size_t q = 0; q < n_; ++q) alive_[q / kTileBits] |= std::uint64_t{1} << (q % kTileBits);
    // Without inputs every distance is 0 and no radius is kept: the
    // neighbourhood holds every row.
    const bool noInputs = table.NumInputs == 0;
    for (std::size_t q = 0; q < n_; ++q) {
      radius_[q] = noInputs ? std::numeric_limits<double>::infinity() : table.radii(rows_.row[q])[0];
    }
    const std::size_t limit = options.tuning.coverMatrixBytes;
    if (n_ != 0 && n_ <= limit / sizeof(std::uint64_t) / words_) {
      // Zero pages come from the system untouched; only rows with a covering
      // candidate are ever written.
      coveredBy_.reset(static_cast<std::uint64_t*>(std::calloc(n_ * words_, sizeof(std::uint64_t))));
    }
    CountAll();
  }

  bool HasMatrix() const { return coveredBy_ != nullptr; }

  /// The keeper of the next pass: the most coverage, the lowest row on ties;
  /// n_ when no candidate covers anything. Each block of 64 positions keeps
  /// its own best, rescanned only after one of its counts changed.
  std::size_t Keeper() {
    std::uint32_t best = 0;
    std::size_t keeper = n_;
    for (std::size_t b = 0; b < words_; ++b) {
      if (dirty_[b]) {
        blockBest_[b] = BestOfBlock(b);
        dirty_[b] = 0;
      }
      const std::size_t q = blockBest_[b];
      if (q == n_) continue;
      const std::uint32_t c = counts_[q];
      if (c > best || (c == best && rows_.row[q] < rows_.row[keeper])) {
        best = c;
        keeper = q;
      }
    }
    return keeper;
  }

  /// Removes what the keeper covers and the keeper itself from the
  /// candidates, lowers the counts, and returns the removed table rows in
  /// ascending order.
  const std::vector<std::uint32_t>& Remove(std::size_t keeper) {
    gone_.clear();
    if (listsKept_) {
      const TileList& list = lists_[keeper / kTileBits];
      const std::size_t slot = keeper % kTileBits;
      for (std::size_t k = list.offsets[slot]; k < list.offsets[slot + 1]; ++k) {
        if (IsAlive(list.positions[k])) gone_.push_back(list.positions[k]);
      }
    } else {
      VisitCovered(keeper, [&](std::size_t j) {
        if (j != keeper && IsAlive(j)) gone_.push_back(j);
      });
    }
    removedRows_.clear();
    for (const std::size_t j : gone_) removedRows_.push_back(rows_.row[j]);
    std::sort(removedRows_.begin(), removedRows_.end());
    gone_.push_back(keeper);
    for (const std::size_t j : gone_) {
      alive_[j / kTileBits] &= ~(std::uint64_t{1} << (j % kTileBits));
      counts_[j] = 0;
      dirty_[j / kTileBits] = 1;
    }
    for (const std::size_t j : gone_) {
      if (HasMatrix()) {
        const std::uint64_t* by = coveredBy_.get() + j * words_;
        for (std::size_t w = 0; w < words_; ++w) {
          std::uint64_t bits = by[w] & alive_[w];
          if (bits == 0) continue;
          dirty_[w] = 1;
          for (; bits != 0; bits &= bits - 1) {
            --counts_[w * kTileBits + static_cast<std::size_t>(std::countr_zero(bits))];
          }
        }
      } else {
        LowerCountsOfCovering(j);
      }
    }
    return removedRows_;
  }

  std::uint32_t row(std::size_t q) const { return rows_.row[q]; }

 private:
  // The position of the block's most covering candidate (lowest row on
  // ties), or n_ when none of them covers anything.
  std::size_t BestOfBlock(std::size_t b) const {
    std::uint32_t best = 0;
    std::size_t keeper = n_;
    for (std::size_t q = b * kTileBits; q < std::min(n_, (b + 1) * kTileBits); ++q) {
      const std::uint32_t c = counts_[q];
      if (c > best || (c == best && c != 0 && rows_.row[q] < rows_.row[keeper])) {
        best = c;
        keeper = q;
      }
    }
    return keeper;
  }

  bool AnyAlive(std::size_t begin, std::size_t end) const {
    const std::size_t first = begin / kTileBits;
    const std::size_t last = (end - 1) / kTileBits;
    for (std::size_t w = first; w <= last; ++w) {
      std::uint64_t bits = alive_[w];
      if (w == first) bits &= ~std::uint64_t{0} << (begin % kTileBits);
      if (w == last && end % kTileBits != 0) bits &= ~(~std::uint64_t{0} << (end % kTileBits));
      if (bits != 0) return true;
    }
    return false;
  }

  bool IsAlive(std::size_t q) const { return (alive_[q / kTileBits] >> (q % kTileBits)) & 1; }

  // inside[j] for the kChunk positions from c: candidate `coverer` holds
  // them (agreement of Mixed segments included); lanes past len are 0.
  void ChunkHeld(std::size_t coverer, const sweep::Segment& seg, std::size_t c, std::size_t len,
                 unsigned char* inside) const {
    const InstanceTable& t = table_;
    const std::uint32_t i = rows_.row[coverer];
    if (lp_.mode == LearnMode::Velk1) {
      alignas(64) float d[kChunk];
      lp_.measure->chunkDistances(rows_, t.NumInputs, c, t.inputs(i), d);
      const double r = radius_[coverer];
      for (std::size_t j = 0; j < kChunk; ++j) inside[j] = static_cast<unsigned char>(static_cast<double>(d[j]) <= r);
      for (std::size_t j = len; j < kChunk; ++j) inside[j] = 0;
    } else {
      sweep::ChunkInBox(rows_, t.NumInputs, c, len, t.inputs(i), t.radii(i), inside);
    }
    if (seg.relation == Relation::Mixed) {
      unsigned char agree[kChunk];
      sweep::ChunkAgreement(t, lp_.DELTA, rows_, t.outputs(i), c, len, agree);
      for (std::size_t j = 0; j < kChunk; ++j) inside[j] &= agree[j];
    }
  }

  // visit(j) for every position j whose row the coverer's neighbourhood
  // holds with agreeing outputs (itself included, flags not looked at).
  template <class Visit>
  void VisitCovered(std::size_t coverer, const Visit& visit) const {
    unsigned char inside[kChunk];
    for (const sweep::Segment& seg : rows_.SegmentsOf(coverer)) {
      if (seg.relation == Relation::Disagree) continue;
      for (std::size_t c = seg.begin; c < seg.end; c += kChunk) {
        const std::size_t len = std::min(kChunk, seg.end - c);
        if (!AnyAlive(c, c + len)) continue;  // late passes: most rows are gone
        ChunkHeld(coverer, seg, c, len, inside);
        for (std::size_t j = 0; j < len; ++j) {
          if (inside[j]) visit(c + j);
        }
      }
    }
  }

  // Without the matrix: every live candidate that covers j loses one.
  void LowerCountsOfCovering(std::size_t j) {
    for (const sweep::Segment& seg : rows_.SegmentsOf(j)) {
      if (seg.relation == Relation::Disagree) continue;
      for (std::size_t q = seg.begin; q < seg.end; ++q) {
        if (IsAlive(q) && Holds(table_, lp_, rows_.row[q], rows_.row[j])) {
          --counts_[q];
          dirty_[q / kTileBits] = 1;
        }
      }
    }
  }

  // The first count of every candidate, in tiles of 64 coverers spread over
  // threads; each tile owns one word column of the matrix and its counts.
  void CountAll() {
    const unsigned workers = static_cast<unsigned>(std::min<std::size_t>(threads_, std::max<std::size_t>(words_, 1)));
    std::vector<std::vector<std::uint64_t>> tileBits(HasMatrix() ? workers : 0, std::vector<std::uint64_t>(n_, 0));
    if (HasMatrix()) {
      lists_.resize(words_);
      listsOn_.store(true);
    }
    auto tile = [&](std::size_t block, unsigned worker) {
      CountTile(block, HasMatrix() ? tileBits[worker].data() : nullptr);
    };
    ParallelBlocks(words_, workers, tile, [](std::size_t) {});
    listsKept_ = listsOn_.load();
    if (!listsKept_) std::vector<TileList>().swap(lists_);
  }

  void CountTile(std::size_t block, std::uint64_t* bits) {
    const std::size_t begin = block * kTileBits;
    const std::size_t end = std::min(begin + kTileBits, n_);
    unsigned char inside[kChunk];
    for (std::size_t runBegin = begin; runBegin < end;) {
      std::size_t runEnd = runBegin + 1;
      while (runEnd < end && rows_.SameClass(runBegin, runEnd)) ++runEnd;
      for (const sweep::Segment& seg : rows_.SegmentsOf(runBegin)) {
        if (seg.relation == Relation::Disagree) continue;
        for (std::size_t c = seg.begin; c < seg.end; c += kChunk) {
          const std::size_t len = std::min(kChunk, seg.end - c);
          for (std::size_t p = runBegin; p < runEnd; ++p) {
            ChunkHeld(p, seg, c, len, inside);
            // A row never covers itself.
            if (p >= c && p < c + len) inside[p - c] = 0;
            std::uint32_t count = 0;
            for (std::size_t j = 0; j < kChunk; ++j) count += inside[j];
            counts_[p] += count;
            if (bits != nullptr) {
              const std::uint64_t bit = std::uint64_t{1} << (p - begin);
              std::uint64_t* b = bits + c;
              for (std::size_t j = 0; j < len; ++j) b[j] |= inside[j] ? bit : 0;
            }
          }
        }
      }
      runBegin = runEnd;
    }
    if (bits != nullptr) {
      // The tile's coverers also keep the list of what each covers, while
      // all lists together stay within the matrix's size; a keeper's
      // removals are then read from its list instead of recomputed.
      TileList& list = lists_[block];
      std::size_t total = 0;
      if (listsOn_.load(std::memory_order_relaxed)) {
        for (std::size_t p = begin; p < end; ++p) total += counts_[p];
        const std::size_t bytes = listBytes_.fetch_add(total * sizeof(std::uint32_t)) + total * sizeof(std::uint32_t);
        if (bytes > n_ * words_ * sizeof(std::uint64_t)) listsOn_.store(false);
      }
      const bool listed = listsOn_.load(std::memory_order_relaxed);
      std::uint32_t cursor[kTileBits];
      if (listed) {
        list.offsets.assign(kTileBits + 1, 0);
        for (std::size_t p = begin; p < end; ++p) list.offsets[p - begin + 1] = list.offsets[p - begin] + counts_[p];
        for (std::size_t p = end; p < begin + kTileBits; ++p) list.offsets[p - begin + 1] = list.offsets[p - begin];
        std::copy(list.offsets.begin(), list.offsets.end() - 1, cursor);
        list.positions.resize(total);
      }
      std::uint64_t* matrix = coveredBy_.get();
      for (std::size_t j = 0; j < n_; ++j) {
        std::uint64_t b = bits[j];
        if (b == 0) continue;
        matrix[j * words_ + block] = b;
        bits[j] = 0;
        if (!listed) continue;
        for (; b != 0; b &= b - 1) {
          list.positions[cursor[std::countr_zero(b)]++] = static_cast<std::uint32_t>(j);
        }
      }
    }
  }

  const InstanceTable& table_;
  LearningParameters lp_;
  unsigned threads_;
  ColumnRows rows_;
  std::size_t n_;
  std::size_t words_;
  std::vector<std::uint32_t> counts_;
  std::vector<std::uint64_t> alive_;
  std::vector<std::size_t> blockBest_;
  std::vector<unsigned char> dirty_;
  std::vector<double> radius_;  // VELK-1 radius of each candidate
  std::unique_ptr<std::uint64_t[], FreeDeleter> coveredBy_;
  // Per tile of 64 coverers: positions covered by each, in ascending order.
  struct TileList {
    std::vector<std::uint32_t> offsets;  // kTileBits + 1 entries
    std::vector<std::uint32_t> positions;
  };
  std::vector<TileList> lists_;
  std::atomic<bool> listsOn_{false};
  std::atomic<std::size_t> listBytes_{0};
  bool listsKept_ = false;
  std::vector<std::size_t> gone_;
  std::vector<std::uint32_t> removedRows_;
};

// The pass's display: captions in blue, then both bars where the per-row
// calls would leave them (bar 1 full, bar 2 at the removals so far).
void ShowPass(Workbench& wb, std::uint32_t k, std::uint32_t removed) {
  SetDisplayColour(wb, Colour::Blue);
  wb.ReportWork(Work::Pruning, k + 1, 0);
  if (!ShowsProgress(wb)) return;
  const std::uint32_t n = wb.table.NumInstances;
  ShowCaption(wb, Bar::One, Format("Processing Instances at Iteration %4d.", static_cast<int>(k)));
  ShowCaption(wb, Bar::Two, "Instance Storage Savings");
  if (n == 0) return;
  ShowProgress(wb, Bar::One, Colour::Red, n, n);
  ShowProgress(wb, Bar::Two, Colour::Green, removed, n);
}

}  // namespace

namespace {

// " j " on the log of removals (what " %u " formats, without the format).
void AppendRemoved(std::string& log, std::uint32_t j) {
  char text[16];
  text[0] = ' ';
  char* end = std::to_chars(text + 1, text + sizeof text - 1, j).ptr;
  *end++ = ' ';
  log.append(text, static_cast<std::size_t>(end - text));
}

// The passes over either form of the coverage.
template <class CoverageOf>
std::uint32_t RunPasses(Workbench& wb, CoverageOf& coverage, std::size_t candidates, std::string& log) {
  InstanceTable& t = wb.table;
  std::uint32_t removed = 0;
  for (std::uint32_t k = 0;; ++k) {
    // A stop asked for ends the passes; the training reports it.
    if (wb.StopRequested()) return removed;
    ShowPass(wb, k, removed);
    const std::size_t keeper = coverage.Keeper();
    if (keeper == candidates) return removed;
    for (const std::uint32_t j : coverage.Remove(keeper)) {
      t.active(j) = 0;
      ++removed;
      AppendRemoved(log, j);
    }
    t.processed(coverage.row(keeper)) = 1;
  }
}

}  // namespace

std::uint32_t PruneInstances(Workbench& wb, std::string& log) {
  return PruneInstances(wb, log, KernelsFor(wb.settings.DistanceMeasure));
}

std::uint32_t PruneInstances(Workbench& wb, std::string& log, const MeasureKernels& measure) {
  InstanceTable& t = wb.table;
  std::vector<std::uint32_t> candidates;
  for (std::uint32_t i = 0; i < t.NumInstances; ++i) {
    if (t.active(i) == 1 && t.processed(i) == 0) candidates.push_back(i);
  }
  const LearningParameters lp = LearningParameters::Of(wb.settings, measure);
  const TrainingTuning& tuning = wb.training.tuning;
  if (tuning.indexes) {
    // Few cover pairs per row: their lists, counted down as rows go, are
    // the fastest; more, and the counts are recounted on demand instead.
    const std::size_t maxPairs = tuning.coverListPairsPerRow * candidates.size();
    if (std::unique_ptr<SparseCoverage> sparse =
            SparseCoverage::Build(t, lp, candidates, TrainingThreads(wb.training), tuning.maxOutputClasses, maxPairs,
                                  tuning.vectorUnit, IndexLeafRows(tuning, lp))) {
      return RunPasses(wb, *sparse, candidates.size(), log);
    }
    if (wb.StopRequested()) return 0;
    if (std::unique_ptr<LazyCoverage> lazy = LazyCoverage::Build(t, lp, candidates, TrainingThreads(wb.training), tuning,
                                                                 [&wb] { return wb.StopRequested(); })) {
      return RunPasses(wb, *lazy, candidates.size(), log);
    }
    if (wb.StopRequested()) return 0;
  }
  Coverage coverage(t, lp, wb.training, candidates);
  return RunPasses(wb, coverage, candidates.size(), log);
}

}  // namespace velk
