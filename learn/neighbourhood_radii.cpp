// Neighbourhood radii of both learning modes. Each row's radii depend only on
// the table, so rows are computed in tiles spread over threads; the rows are
// copied column by column and grouped by output class, so a row is compared
// with whole runs of conflicting rows at once.
#include "learn/neighbourhood_radii.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <vector>

#include "learn/distance.h"
#include "learn/feature_separation.h"
#include "learn/indexed_radii.h"
#include "learn/learning_parameters.h"
#include "learn/parallel.h"
#include "learn/separating_feature.h"
#include "learn/sweep_kernels.h"
#include "store/progress.h"

namespace velk {

namespace {

using sweep::ColumnRows;
using sweep::kChunk;
using sweep::kTile;
using sweep::Relation;

// The green bar of the radius computation. The bar is drawn at most about
// 200 times, always ending at NumInstances of NumInstances, where the
// per-row calls leave it.
class RowProgress {
 public:
  RowProgress(Workbench& wb, std::uint32_t n) : wb_(wb), n_(n) {}
  void Report(std::size_t done) {
    if (n_ == 0) return;
    const auto rows = static_cast<std::uint32_t>(std::min<std::size_t>(done, n_));
    wb_.ReportWork(Work::Radii, rows, n_);
    if (!ShowsProgress(wb_)) return;
    const std::uint64_t step = static_cast<std::uint64_t>(rows) * 200 / n_;
    if (rows != n_ && (rows == 0 || step == lastStep_)) return;
    if (rows == n_ && shownAll_) return;
    lastStep_ = step;
    shownAll_ = rows == n_;
    ShowProgress(wb_, Bar::One, Colour::Green, rows, n_);
  }

 private:
  Workbench& wb_;
  std::uint32_t n_;
  std::uint64_t lastStep_ = 0;
  bool shownAll_ = false;
};

// Every row of the table, column by column.
ColumnRows AllRows(const Workbench& wb) {
  std::vector<std::uint32_t> all(wb.table.NumInstances);
  std::iota(all.begin(), all.end(), 0u);
  return ColumnRows(wb.table, wb.settings.DELTA, all, wb.training.tuning.maxOutputClasses);
}

// Working arrays of the VELK-2 separation of one row.
struct SeparationScratch {
  explicit SeparationScratch(std::uint32_t numInputs)
      : counts(numInputs), gaps(numInputs), gapLanes(numInputs * kLanes), fixed(numInputs) {}
  static constexpr std::size_t kLanes = 8;
  std::vector<std::uint32_t> counts;
  std::vector<double> gaps;
  std::vector<double> gapLanes;
  std::vector<char> fixed;
  std::vector<std::uint32_t> unseparated;  // positions still to shut out
};

int ChooseFeature(const SeparationScratch& s, std::uint32_t numInputs) {
  return ChooseSeparatingFeature(s.counts, s.gaps, s.fixed, numInputs);
}

// VELK-2 radii of the row at position p. The first round, over every
// conflicting row, runs chunk-wise; the later rounds only see the few rows
// the first chosen feature did not shut out. A row that `keepsUnfixed` (one
// imported from rules) keeps its radii on the features no round fixes.
void FeatureRadiiOf(InstanceTable& t, const LearningParameters& lp, bool keepsUnfixed, const ColumnRows& rows,
                    std::size_t p, SeparationScratch& s) {
  const std::uint32_t numInputs = t.NumInputs;
  const std::uint32_t i = rows.row[p];
  const double* xi = t.inputs(i);
  double* ri = t.radii(i);
  if (!keepsUnfixed) {
    for (std::uint32_t f = 0; f < numInputs; ++f) ri[f] = UnboundedRadius;
  }
  constexpr std::size_t kLanes = SeparationScratch::kLanes;
  const double delta = lp.DELTA;
  const double alpha = lp.ALPHA;

  // Round one: counts and nearest gaps over all conflicting rows.
  std::fill(s.counts.begin(), s.counts.end(), 0u);
  std::fill(s.gapLanes.begin(), s.gapLanes.end(), UnboundedRadius);
  std::fill(s.fixed.begin(), s.fixed.end(), 0);
  std::size_t conflicting = 0;
  unsigned char live[kChunk];
  const std::vector<sweep::Segment>& segments = rows.SegmentsOf(p);
  for (const sweep::Segment& seg : segments) {
    if (seg.relation == Relation::Agree) continue;
    for (std::size_t c = seg.begin; c < seg.end; c += kChunk) {
      const std::size_t len = std::min(kChunk, seg.end - c);
      if (seg.relation == Relation::Mixed) {
        sweep::ChunkAgreement(t, delta, rows, t.outputs(i), c, len, live);
        for (std::size_t j = 0; j < len; ++j) live[j] = static_cast<unsigned char>(live[j] ^ 1);
      } else {
        for (std::size_t j = 0; j < kChunk; ++j) live[j] = j < len ? 1 : 0;
      }
      for (std::size_t j = 0; j < len; ++j) conflicting += live[j];
      for (std::uint32_t f = 0; f < numInputs; ++f) {
        const double* x = rows.column(f) + c;
        const double xf = xi[f];
        std::uint32_t count = 0;
        double* g = s.gapLanes.data() + f * kLanes;
        for (std::size_t j = 0; j < kChunk; j += kLanes) {
          for (std::size_t l = 0; l < kLanes; ++l) {
            const double diff = std::fabs(xf - x[j + l]);
            const bool on = live[j + l] != 0;
            count += static_cast<std::uint32_t>(on && diff > delta);
            // The nearest positive scaled gap, capped at 1e8.
            const double gap = alpha * diff;
            g[l] = (on && gap > 0 && gap <= g[l]) ? gap : g[l];
          }
        }
        s.counts[f] += count;
      }
    }
  }
  if (conflicting == 0) return;
  for (std::uint32_t f = 0; f < numInputs; ++f) {
    double gap = UnboundedRadius;
    for (std::size_t l = 0; l < kLanes; ++l) gap = std::min(gap, s.gapLanes[f * kLanes + l]);
    s.gaps[f] = gap;
  }
  int chosen = ChooseFeature(s, numInputs);
  if (chosen < 0) return;
  auto fix = [&](std::uint32_t f) {
    ri[f] = s.gaps[f] - lp.EPSILON;
    s.fixed[f] = 1;
  };
  auto fs = static_cast<std::uint32_t>(chosen);
  s.unseparated.clear();
  for (const sweep::Segment& seg : segments) {
    if (seg.relation == Relation::Agree) continue;
    const double* x = rows.column(fs);
    for (std::size_t q = seg.begin; q < seg.end; ++q) {
      if (std::fabs(x[q] - xi[fs]) > delta) continue;
      if (seg.relation == Relation::Mixed &&
          OutputsAgree(t.outputs(i), t.outputs(rows.row[q]), t.NumOutputs, delta) != 0) {
        continue;
      }
      s.unseparated.push_back(static_cast<std::uint32_t>(q));
    }
  }
  fix(fs);

  // Later rounds over the rows still to shut out.
  while (!s.unseparated.empty()) {
    for (std::uint32_t f = 0; f < numInputs; ++f) {
      s.counts[f] = 0;
      s.gaps[f] = UnboundedRadius;
    }
    for (const std::uint32_t q : s.unseparated) {
      const double* xj = t.inputs(rows.row[q]);
      for (std::uint32_t f = 0; f < numInputs; ++f) {
        if (s.fixed[f]) continue;
        const double diff = std::fabs(xi[f] - xj[f]);
        if (diff > delta) ++s.counts[f];
        const double gap = alpha * diff;
        if (gap > 0 && gap <= s.gaps[f]) s.gaps[f] = gap;
      }
    }
    chosen = ChooseFeature(s, numInputs);
    if (chosen < 0) return;
    fs = static_cast<std::uint32_t>(chosen);
    std::size_t kept = 0;
    for (const std::uint32_t q : s.unseparated) {
      if (!(std::fabs(t.inputs(rows.row[q])[fs] - xi[fs]) > delta)) s.unseparated[kept++] = q;
    }
    s.unseparated.resize(kept);
    fix(fs);
  }
}

// Runs tile(block, worker) over all tiles of the table's rows, with the bar.
template <class Tile>
void SweepTiles(Workbench& wb, unsigned workers, const Tile& tile) {
  const std::uint32_t n = wb.table.NumInstances;
  const std::size_t blocks = (static_cast<std::size_t>(n) + kTile - 1) / kTile;
  RowProgress progress(wb, n);
  auto tileUnlessStopped = [&](std::size_t block, unsigned worker) {
    if (!wb.StopRequested()) tile(block, worker);
  };
  ParallelBlocks(blocks, workers, tileUnlessStopped, [&](std::size_t finished) { progress.Report(finished * kTile); });
}

}  // namespace

void ComputeScalarRadii(Workbench& wb) { ComputeScalarRadii(wb, KernelsFor(wb.settings.DistanceMeasure)); }

void ComputeScalarRadii(Workbench& wb, const MeasureKernels& measure) {
  const std::uint32_t n = wb.table.NumInstances;
  if (n == 0) return;
  const LearningParameters lp = LearningParameters::Of(wb.settings, measure);
  const TrainingTuning& tuning = wb.training.tuning;
  if (ScalarIndexWins(tuning, n, wb.table.NumInputs, measure)) {
    RowProgress progress(wb, n);
    if (ComputeScalarRadiiByIndex(wb.table, lp, TrainingThreads(wb.training), tuning.maxOutputClasses, tuning.vectorUnit,
                                  [&](std::size_t rows) { progress.Report(rows); }, IndexLeafRows(tuning, lp),
                                  [&wb] { return wb.StopRequested(); })) {
      return;
    }
  }
  const ColumnRows rows = AllRows(wb);
  auto tile = [&](std::size_t block, unsigned) {
    const std::size_t begin = block * kTile;
    const std::size_t end = std::min<std::size_t>(begin + kTile, n);
    lp.measure->scalarRadiiTile(wb.table, lp, rows, begin, end);
  };
  SweepTiles(wb, TrainingThreads(wb.training), tile);
}

void ComputeFeatureRadii(Workbench& wb) {
  const std::uint32_t n = wb.table.NumInstances;
  if (n == 0) return;
  const unsigned workers = TrainingThreads(wb.training);
  const LearningParameters lp = LearningParameters::Of(wb.settings);
  const Settings& set = wb.settings;
  if (wb.training.tuning.indexes) {
    RowProgress progress(wb, n);
    const std::uint32_t firstImported = set.RulesImported != 0 ? set.InstancesBeforeImport : std::numeric_limits<std::uint32_t>::max();
    if (ComputeFeatureRadiiBySortedColumns(wb.table, lp, firstImported, workers, wb.training.tuning.maxOutputClasses,
                                           [&](std::size_t rows) { progress.Report(rows); },
                                           [&wb] { return wb.StopRequested(); }, wb.training.tuning.vectorUnit)) {
      return;
    }
  }
  const ColumnRows rows = AllRows(wb);
  std::vector<SeparationScratch> scratch(workers, SeparationScratch(wb.table.NumInputs));
  auto tile = [&](std::size_t block, unsigned worker) {
    const std::size_t begin = block * kTile;
    const std::size_t end = std::min<std::size_t>(begin + kTile, n);
    for (std::size_t p = begin; p < end; ++p) {
      const bool imported = set.RulesImported != 0 && rows.row[p] >= set.InstancesBeforeImport;
      FeatureRadiiOf(wb.table, lp, imported, rows, p, scratch[worker]);
    }
  };
  SweepTiles(wb, workers, tile);
}

}  // namespace velk
