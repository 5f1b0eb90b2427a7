// Cover lists by range queries on one k-d tree per output class of the
// candidates, then turned around into coverers' lists.
#include "learn/sparse_coverage.h"

#include <algorithm>
#include <limits>

#include "learn/kd_tree.h"
#include "learn/output_classes.h"
#include "learn/parallel.h"

namespace velk {

namespace {

// What one block of candidates covers: lists one after the other.
struct BlockLists {
  std::vector<std::uint32_t> lengths;
  std::vector<std::uint32_t> covered;
};

}  // namespace

std::unique_ptr<SparseCoverage> SparseCoverage::Build(const Workbench& wb, const std::vector<std::uint32_t>& candidates,
                                                      unsigned workers, std::size_t maxClasses) {
  const InstanceTable& t = wb.table;
  if (!AllInputsFinite(t, candidates)) return nullptr;
  const OutputClasses classes(t, candidates, wb.settings.DELTA, maxClasses);
  if (!classes.grouped()) return nullptr;
  std::vector<std::unique_ptr<KdTree>> trees;
  struct Leaf {
    std::uint32_t cls;
    std::uint32_t node;
  };
  std::vector<Leaf> groups;
  std::vector<std::size_t> rowsBefore{0};
  for (std::uint32_t c = 0; c < classes.count(); ++c) {
    std::vector<std::uint32_t> rows;
    rows.reserve(classes.members(c).size());
    for (const std::uint32_t k : classes.members(c)) rows.push_back(candidates[k]);
    trees.push_back(std::make_unique<KdTree>(t, rows));
    for (const std::uint32_t node : trees[c]->leaves()) {
      groups.push_back(Leaf{c, node});
      rowsBefore.push_back(rowsBefore.back() + trees[c]->Size(node));
    }
  }

  // Candidates in the order of the groups: the q-th of group b is
  // visitOrder[rowsBefore[b] + q].
  const std::size_t n = candidates.size();
  std::vector<std::uint32_t> visitOrder(n);
  for (std::size_t b = 0; b < groups.size(); ++b) {
    const KdTree& own = *trees[groups[b].cls];
    for (std::uint32_t q = 0; q < own.Size(groups[b].node); ++q) {
      visitOrder[rowsBefore[b] + q] = classes.members(groups[b].cls)[own.Ids(groups[b].node)[q]];
    }
  }
  const std::size_t blocks = groups.size();
  std::vector<BlockLists> lists(blocks);
  const bool box = wb.settings.LEARN_MODE != kVelk1;
  auto block = [&](std::size_t b, unsigned) {
    const KdTree& own = *trees[groups[b].cls];
    const std::uint32_t node = groups[b].node;
    const std::size_t size = own.Size(node);
    QueryGroup g{own.Lo(node), own.Hi(node), {}};
    std::vector<double> radius(size);
    std::vector<const double*> radii(size);
    for (std::size_t q = 0; q < size; ++q) {
      const std::uint32_t row = candidates[visitOrder[rowsBefore[b] + q]];
      g.points.push_back(t.inputs(row));
      radii[q] = t.radii(row);
      // Without inputs every distance is 0 and no radius is kept: the
      // neighbourhood holds every row.
      radius[q] = t.NumInputs == 0 ? std::numeric_limits<double>::infinity() : t.radii(row)[0];
    }
    std::vector<std::vector<std::uint32_t>> found(size);
    WithMeasure(wb.settings.DistanceMeasure, [&](auto measure) {
      using Measure = decltype(measure);
      for (std::size_t c = 0; c < classes.count(); ++c) {
        if (!classes.agree(groups[b].cls, c)) continue;
        const std::vector<std::uint32_t>& members = classes.members(c);
        // A row never covers itself.
        auto visit = [&](std::size_t q, std::uint32_t k) {
          if (members[k] != visitOrder[rowsBefore[b] + q]) found[q].push_back(members[k]);
        };
        if (box) {
          trees[c]->InBox(g, radii.data(), visit);
        } else {
          trees[c]->Within<Measure>(g, radius.data(), visit);
        }
      }
    });
    BlockLists& out = lists[b];
    for (std::size_t q = 0; q < size; ++q) {
      out.lengths.push_back(static_cast<std::uint32_t>(found[q].size()));
      out.covered.insert(out.covered.end(), found[q].begin(), found[q].end());
    }
  };
  ParallelBlocks(blocks, workers, block, [](std::size_t) {});

  std::vector<std::uint32_t> counts(n);
  std::size_t pairs = 0;
  for (std::size_t b = 0; b < blocks; ++b) {
    for (std::size_t k = 0; k < lists[b].lengths.size(); ++k) counts[visitOrder[rowsBefore[b] + k]] = lists[b].lengths[k];
    pairs += lists[b].covered.size();
  }
  std::unique_ptr<SparseCoverage> coverage(new SparseCoverage(candidates, counts));
  SparseCoverage& s = *coverage;
  s.coveredBegin_.resize(n + 1);
  s.coveredBegin_[0] = 0;
  for (std::size_t k = 0; k < n; ++k) s.coveredBegin_[k + 1] = s.coveredBegin_[k] + counts[k];
  s.covered_.resize(pairs);
  s.coverersBegin_.assign(n + 1, 0);
  for (std::size_t b = 0; b < blocks; ++b) {
    std::size_t from = 0;
    for (std::size_t k = 0; k < lists[b].lengths.size(); ++k) {
      const std::uint32_t len = lists[b].lengths[k];
      std::copy_n(lists[b].covered.begin() + static_cast<std::ptrdiff_t>(from), len,
                  s.covered_.begin() + static_cast<std::ptrdiff_t>(s.coveredBegin_[visitOrder[rowsBefore[b] + k]]));
      from += len;
    }
    for (const std::uint32_t j : lists[b].covered) ++s.coverersBegin_[j + 1];
    std::vector<std::uint32_t>().swap(lists[b].covered);
  }
  for (std::size_t k = 0; k < n; ++k) s.coverersBegin_[k + 1] += s.coverersBegin_[k];
  s.coverers_.resize(pairs);
  std::vector<std::size_t> next(s.coverersBegin_.begin(), s.coverersBegin_.end() - 1);
  for (std::size_t i = 0; i < n; ++i) {
    for (std::size_t e = s.coveredBegin_[i]; e < s.coveredBegin_[i + 1]; ++e) {
      s.coverers_[next[s.covered_[e]]++] = static_cast<std::uint32_t>(i);
    }
  }
  return coverage;
}

const std::vector<std::uint32_t>& SparseCoverage::Remove(std::size_t keeper) {
  gone_.clear();
  for (std::size_t e = coveredBegin_[keeper]; e < coveredBegin_[keeper + 1]; ++e) {
    if (alive_[covered_[e]]) gone_.push_back(covered_[e]);
  }
  // Candidates are in ascending row order, so positions sort like rows.
  std::sort(gone_.begin(), gone_.end());
  removedRows_.clear();
  for (const std::uint32_t j : gone_) removedRows_.push_back(rows_[j]);
  gone_.push_back(static_cast<std::uint32_t>(keeper));
  for (const std::uint32_t j : gone_) {
    alive_[j] = 0;
    queue_.Clear(j);
  }
  for (const std::uint32_t j : gone_) {
    for (std::size_t e = coverersBegin_[j]; e < coverersBegin_[j + 1]; ++e) {
      if (alive_[coverers_[e]]) queue_.Lower(coverers_[e]);
    }
  }
  return removedRows_;
}

}  // namespace velk
