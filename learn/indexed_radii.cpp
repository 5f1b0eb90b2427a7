// Nearest conflicting row per row through one k-d tree per output class.
#include "learn/indexed_radii.h"

#include <algorithm>
#include <memory>
#include <numeric>
#include <vector>

#include "learn/index/kd_tree.h"
#include "learn/output_classes.h"
#include "learn/parallel.h"

namespace velk {

namespace {
constexpr std::size_t kBlockRows = 256;
// Merged trees are used while they hold at most this many rows per row.
constexpr std::size_t kMergedRowsPerRow = 4;

}  // namespace

bool ScalarIndexWins(const TrainingTuning& tuning, std::size_t rows, std::uint32_t inputs, const MeasureKernels& measure) {
  if (!tuning.indexes || inputs > tuning.indexMaxInputs) return false;
  const std::size_t perInput = measure.byteScreen ? tuning.cityBlockRowsPerInput : tuning.indexRowsPerInput;
  return rows >= tuning.indexBaseRows + perInput * inputs;
}

std::uint32_t IndexLeafRows(const TrainingTuning& tuning, const LearningParameters& lp) {
  const bool coded = lp.mode != LearnMode::Velk1 || lp.measure->byteScreen;
  return coded ? tuning.codedLeafRows : tuning.indexLeafRows;
}

bool ComputeScalarRadiiByIndex(InstanceTable& t, const LearningParameters& lp, unsigned workers, std::size_t maxClasses,
                               bool wide, const std::function<void(std::size_t rows)>& progress,
                               std::uint32_t leafRows, const std::function<bool()>& stopped) {
  const std::uint32_t n = t.NumInstances;
  if (t.NumInputs == 0) return false;
  std::vector<std::uint32_t> all(n);
  std::iota(all.begin(), all.end(), 0u);
  if (t.NumInputs > kKdTreeMaxInputs || !AllInputsFinite(t, all)) return false;
  const OutputClasses classes(t, all, lp.DELTA, maxClasses);
  if (!classes.grouped()) return false;

  // The rows each class is searched against. With few classes, every row of
  // the classes that disagree with class c goes into one tree (one search
  // instead of one per class, pruned by all of them at once); with more, one
  // tree per class, searched in turn by the classes that disagree with it.
  std::size_t merged = 0;
  for (std::size_t c = 0; c < classes.count(); ++c) {
    for (std::size_t d = 0; d < classes.count(); ++d) merged += classes.agree(c, d) ? 0 : classes.members(d).size();
  }
  const bool merge = merged <= kMergedRowsPerRow * std::size_t{n};
  std::vector<std::vector<std::uint32_t>> treeRows(classes.count());
  std::vector<std::vector<std::uint32_t>> searches(classes.count());  // trees each class searches
  // Each class's rows on a thread of its own.
  ParallelBlocks(
      classes.count(), workers,
      [&](std::size_t c, unsigned) {
        if (merge) {
          std::size_t size = 0;
          for (std::size_t d = 0; d < classes.count(); ++d) size += classes.agree(c, d) ? 0 : classes.members(d).size();
          treeRows[c].reserve(size);
          for (std::uint32_t i = 0; i < n; ++i) {
            if (!classes.agree(c, classes.of(i))) treeRows[c].push_back(i);
          }
          searches[c].push_back(static_cast<std::uint32_t>(c));
        } else {
          treeRows[c].assign(classes.members(c).begin(), classes.members(c).end());
          for (std::size_t d = 0; d < classes.count(); ++d) {
            if (!classes.agree(c, d)) searches[c].push_back(static_cast<std::uint32_t>(d));
          }
        }
      },
      [](std::size_t) {});
  std::vector<std::unique_ptr<KdTree>> trees(classes.count());
  // The trees side by side, each on its share of the threads.
  const unsigned treeWorkers = std::max(1u, workers / static_cast<unsigned>(std::max<std::size_t>(1, classes.count())));
  ParallelBlocks(
      classes.count(), workers,
      [&](std::size_t c, unsigned) {
        trees[c] = std::make_unique<KdTree>(t, treeRows[c], treeWorkers, leafRows);
        trees[c]->AllowVectorUnit(wide);
      },
      [](std::size_t) {});
  // Rows are visited class by class in the order of a tree that holds them,
  // so that rows near each other in space follow each other.
  std::vector<std::uint32_t> visitOrder;
  visitOrder.reserve(n);
  for (std::size_t c = 0; c < classes.count(); ++c) {
    std::size_t holder = classes.count();
    for (std::size_t d = 0; d < classes.count() && holder == classes.count(); ++d) {
      if (merge ? !classes.agree(c, d) : d == c) holder = d;
    }
    if (holder == classes.count()) {
      // Nothing conflicts with class c.
      for (const std::uint32_t i : classes.members(c)) visitOrder.push_back(i);
      continue;
    }
    for (const std::uint32_t q : trees[holder]->order()) {
      const std::uint32_t i = treeRows[holder][q];
      if (classes.of(i) == c) visitOrder.push_back(i);
    }
  }
  const double epsilon = lp.EPSILON;
  const double alpha = lp.ALPHA;
  auto block = [&](std::size_t b, unsigned) {
    if (stopped()) return;
    const std::size_t end = std::min<std::size_t>(n, (b + 1) * kBlockRows);
    const MeasureKernels& measure = *lp.measure;
    // Rows follow each other through space, so the previous row's nearest
    // conflicting row is usually close to this one's: its distance, when it
    // conflicts with this row too, starts the search, which then prunes far
    // more. The minimum is the same, as that row is one of those searched.
    std::uint32_t previous = n;
    for (std::size_t v = b * kBlockRows; v < end; ++v) {
      const std::uint32_t i = visitOrder[v];
      const std::uint32_t own = classes.of(i);
      // The nearest distance starts at 1e8 (exact in single precision) and
      // only strictly smaller distances replace it.
      float best = kUnboundedRadiusSingle;
      std::uint32_t nearest = n;
      if (previous != n && !classes.agree(own, classes.of(previous))) {
        const float d = measure.distance(t.inputs(i), t.inputs(previous), t.NumInputs);
        if (d < best) {
          best = d;
          nearest = previous;
        }
      }
      for (const std::uint32_t c : searches[own]) {
        std::uint32_t at = n;
        measure.nearest(*trees[c], t.inputs(i), best, at);
        if (at != n) nearest = treeRows[c][at];
      }
      previous = nearest;
      t.radii(i)[0] = (static_cast<double>(best) - epsilon) * alpha;
    }
  };
  const std::size_t blocks = (static_cast<std::size_t>(n) + kBlockRows - 1) / kBlockRows;
  ParallelBlocks(blocks, workers, block, [&](std::size_t finished) { progress(finished * kBlockRows); });
  return true;
}

}  // namespace velk
