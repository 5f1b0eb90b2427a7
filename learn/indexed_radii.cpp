// Nearest conflicting row per row through one k-d tree per output class; the
// rows of each leaf of their own class's tree are looked up together.
#include "learn/indexed_radii.h"

#include <memory>
#include <numeric>
#include <vector>

#include "learn/kd_tree.h"
#include "learn/output_classes.h"
#include "learn/parallel.h"

namespace velk {

bool ComputeScalarRadiiByIndex(Workbench& wb, unsigned workers, std::size_t maxClasses,
                               const std::function<void(std::size_t rows)>& progress) {
  InstanceTable& t = wb.table;
  const std::uint32_t n = t.NumInstances;
  if (t.NumInputs == 0) return false;
  std::vector<std::uint32_t> all(n);
  std::iota(all.begin(), all.end(), 0u);
  if (!AllInputsFinite(t, all)) return false;
  const OutputClasses classes(t, all, wb.settings.DELTA, maxClasses);
  if (!classes.grouped()) return false;

  std::vector<std::unique_ptr<KdTree>> trees;
  struct Leaf {
    std::uint32_t cls;
    std::uint32_t node;
  };
  std::vector<Leaf> groups;
  std::vector<std::size_t> rowsBefore{0};  // rows in the groups before each
  for (std::uint32_t c = 0; c < classes.count(); ++c) {
    trees.push_back(std::make_unique<KdTree>(t, classes.members(c)));
    for (const std::uint32_t node : trees[c]->leaves()) {
      groups.push_back(Leaf{c, node});
      rowsBefore.push_back(rowsBefore.back() + trees[c]->Size(node));
    }
  }
  const double epsilon = wb.settings.EPSILON;
  const double alpha = wb.settings.ALPHA;
  auto block = [&](std::size_t b, unsigned) {
    const KdTree& own = *trees[groups[b].cls];
    const std::uint32_t node = groups[b].node;
    QueryGroup g{own.Lo(node), own.Hi(node), {}};
    std::vector<std::uint32_t> rows;
    for (std::uint32_t q = 0; q < own.Size(node); ++q) {
      rows.push_back(classes.members(groups[b].cls)[own.Ids(node)[q]]);
      g.points.push_back(t.inputs(rows.back()));
    }
    // The nearest distance starts at 1e8 (exact in single precision) and
    // only strictly smaller distances replace it.
    std::vector<float> best(rows.size(), 1e8f);
    WithMeasure(wb.settings.DistanceMeasure, [&](auto measure) {
      for (std::size_t c = 0; c < classes.count(); ++c) {
        if (!classes.agree(groups[b].cls, c)) trees[c]->Nearest<decltype(measure)>(g, best.data());
      }
    });
    for (std::size_t q = 0; q < rows.size(); ++q) t.radii(rows[q])[0] = (static_cast<double>(best[q]) - epsilon) * alpha;
  };
  ParallelBlocks(groups.size(), workers, block, [&](std::size_t finished) { progress(rowsBefore[finished]); });
  return true;
}

}  // namespace velk
