// Lazy counting of the coverage: the first counts on the threads, then each
// pass recounts only the candidates that come to the top of the queue.
#include "learn/lazy_coverage.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "learn/coverage_regions.h"
#include "learn/distance.h"
#include "learn/indexed_radii.h"
#include "learn/index/kd_tree.h"
#include "learn/measure_kernels.h"
#include "learn/output_classes.h"
#include "learn/parallel.h"

namespace velk {

namespace {

constexpr std::size_t kBlockRows = 256;
// Rounds of recounts between two looks at the stop flag.
constexpr std::size_t kRoundsPerStopCheck = 64;
// Keepers since a count that StillCounted looks at, at the most.
constexpr std::uint32_t kKeepersLookedAt = 256;

bool AllFinite(const InstanceTable& t, const std::vector<std::uint32_t>& rows, bool outputsToo) {
  for (const std::uint32_t i : rows) {
    for (std::uint32_t f = 0; f < t.NumInputs; ++f) {
      if (!std::isfinite(t.inputs(i)[f])) return false;
    }
    for (std::uint32_t o = 0; outputsToo && o < t.NumOutputs; ++o) {
      if (!std::isfinite(t.outputs(i)[o])) return false;
    }
  }
  return true;
}

std::uint64_t KeyOf(std::uint32_t count, std::size_t k) {
  return (std::uint64_t{count} << 32) | (0xffffffffu - static_cast<std::uint32_t>(k));
}
std::uint32_t CountOfKey(std::uint64_t key) { return static_cast<std::uint32_t>(key >> 32); }
std::size_t CandidateOfKey(std::uint64_t key) { return 0xffffffffu - static_cast<std::uint32_t>(key & 0xffffffffu); }

}  // namespace

std::unique_ptr<LazyCoverage> LazyCoverage::Build(const InstanceTable& t, const LearningParameters& lp,
                                                  std::vector<std::uint32_t> candidates, unsigned workers,
                                                  const TrainingTuning& tuning, std::function<bool()> stopped) {
  const std::size_t maxClasses = tuning.maxOutputClasses;
  const std::uint32_t leafRows = tuning.coverageLeafRows;
  std::unique_ptr<LazyCoverage> coverage(new LazyCoverage(t, lp));
  LazyCoverage& c = *coverage;
  c.stopped_ = std::move(stopped);
  const std::size_t n = candidates.size();
  const OutputClasses classes(t, candidates, lp.DELTA, maxClasses);
  c.withOutputs_ = !classes.grouped();
  if (!AllFinite(t, candidates, c.withOutputs_)) return nullptr;
  // Members of each tree, as positions into the candidates.
  std::vector<std::vector<std::uint32_t>> members;
  if (c.withOutputs_) {
    members.emplace_back(n);
    for (std::size_t k = 0; k < n; ++k) members[0][k] = static_cast<std::uint32_t>(k);
    c.searched_.push_back({0});
    c.classOf_.assign(n, 0);
  } else {
    for (std::size_t a = 0; a < classes.count(); ++a) {
      members.push_back(classes.members(a));
      std::vector<std::uint32_t> searched;
      for (std::size_t b = 0; b < classes.count(); ++b) {
        if (classes.agree(a, b)) searched.push_back(static_cast<std::uint32_t>(b));
      }
      c.searched_.push_back(std::move(searched));
    }
    c.classOf_.resize(n);
    for (std::size_t k = 0; k < n; ++k) c.classOf_[k] = classes.of(k);
  }
  c.candidates_ = std::move(candidates);
  c.live_.assign(n, 1);
  c.countedAt_.assign(n, 0);
  c.workers_ = std::max(1u, workers);
  c.batchSize_ = c.workers_;
  c.apartTest_ = lp.mode == LearnMode::Velk1 && lp.measure->triangle && t.NumInputs != 0;
  c.heap_.resize(n);
  if (!c.withOutputs_) {
    c.CountFirstByIndex(members, workers, tuning);
  } else {
    c.BuildCountingTrees(members, workers, leafRows);
  }
  if (c.stopped_()) return nullptr;
  // Candidates that cover nothing never will.
  c.heap_.erase(std::remove_if(c.heap_.begin(), c.heap_.end(), [](std::uint64_t key) { return CountOfKey(key) == 0; }),
                c.heap_.end());
  std::make_heap(c.heap_.begin(), c.heap_.end());
  return coverage;
}

void LazyCoverage::BuildCountingTrees(const std::vector<std::vector<std::uint32_t>>& members, unsigned workers,
                                      std::uint32_t leafRows) {
  LazyCoverage& c = *this;
  const std::size_t n = candidates_.size();
  const InstanceTable& t = t_;
  const std::uint32_t dims = t.NumInputs + t.NumOutputs;
  const std::vector<std::uint32_t>& candidates = candidates_;
  c.trees_.resize(members.size());
  c.positionOf_.resize(n);
  ParallelBlocks(
      members.size(), workers,
      [&](std::size_t a, unsigned) {
        std::vector<double> coords(members[a].size() * dims);
        for (std::size_t m = 0; m < members[a].size(); ++m) {
          const std::uint32_t row = candidates[members[a][m]];
          double* x = coords.data() + m * dims;
          std::copy_n(t.inputs(row), t.NumInputs, x);
          if (c.withOutputs_) std::copy_n(t.outputs(row), t.NumOutputs, x + t.NumInputs);
        }
        c.trees_[a] = std::make_unique<CountingTree>(coords, members[a], dims, leafRows);
        const std::vector<std::uint32_t>& positions = c.trees_[a]->positions();
        for (std::size_t m = 0; m < members[a].size(); ++m) c.positionOf_[members[a][m]] = positions[m];
      },
      [](std::size_t) {});
  const std::size_t blocks = (n + kBlockRows - 1) / kBlockRows;
  ParallelBlocks(
      blocks, workers,
      [&](std::size_t b, unsigned) {
        if (c.stopped_()) return;
        for (std::size_t k = b * kBlockRows; k < std::min(n, (b + 1) * kBlockRows); ++k) {
          c.heap_[k] = KeyOf(c.CountOf(k), k);
        }
      },
      [](std::size_t) {});
}

void LazyCoverage::CountFirstByIndex(const std::vector<std::vector<std::uint32_t>>& members, unsigned workers,
                                     const TrainingTuning& tuning) {
  const std::size_t n = candidates_.size();
  index_.resize(members.size());
  positionOf_.resize(n);
  const unsigned treeWorkers = std::max(1u, workers / static_cast<unsigned>(std::max<std::size_t>(1, members.size())));
  ParallelBlocks(
      members.size(), workers,
      [&](std::size_t a, unsigned) {
        std::vector<std::uint32_t> rows(members[a].size());
        for (std::size_t m = 0; m < members[a].size(); ++m) rows[m] = candidates_[members[a][m]];
        index_[a] = std::make_unique<KdTree>(t_, rows, treeWorkers, IndexLeafRows(tuning, lp_));
        index_[a]->AllowVectorUnit(tuning.vectorUnit);
        // Queries report candidates.
        index_[a]->Renumber(members[a]);
        index_[a]->KeepCounts();
        const std::vector<std::uint32_t>& order = index_[a]->order();
        for (std::size_t q = 0; q < order.size(); ++q) positionOf_[order[q]] = static_cast<std::uint32_t>(q);
      },
      [](std::size_t) {});
  // Candidates are counted class by class in their tree's order, so that
  // queries one after the other touch the same leaves.
  std::vector<std::uint32_t> visitOrder;
  visitOrder.reserve(n);
  for (std::size_t a = 0; a < members.size(); ++a) {
    for (const std::uint32_t m : index_[a]->order()) visitOrder.push_back(m);
  }
  const std::size_t blocks = (n + kBlockRows - 1) / kBlockRows;
  ParallelBlocks(
      blocks, workers,
      [&](std::size_t b, unsigned) {
        if (stopped_()) return;
        for (std::size_t v = b * kBlockRows; v < std::min(n, (b + 1) * kBlockRows); ++v) {
          const std::uint32_t k = visitOrder[v];
          heap_[k] = KeyOf(CountOf(k), k);
        }
      },
      [](std::size_t) {});
}

namespace {

// A VELK-1 ball through the measure's kernels and a VELK-2 box, as the
// counting below asks of a neighbourhood on a counting tree.
struct MeasuredBall {
  const MeasureKernels* measure;
  BallQuery ball;
  std::uint32_t Count(const CountingTree& tree) const { return measure->ballCount(tree, ball); }
  template <class Visit>
  void ForEach(const CountingTree& tree, const Visit& visit) const {
    measure->ballVisit(tree, ball, visit);
  }
  bool Point(const double* x) const { return measure->ballHolds(ball, x); }
};

// Row i's VELK-1 radius. Without inputs every distance is 0 and no radius
// is kept: the neighbourhood holds every row.
double RadiusOf(const InstanceTable& t, std::uint32_t i) {
  return t.NumInputs == 0 ? std::numeric_limits<double>::infinity() : t.radii(i)[0];
}

struct PlainBox {
  BoxTest box;
  std::uint32_t Count(const CountingTree& tree) const { return tree.Count(box); }
  template <class Visit>
  void ForEach(const CountingTree& tree, const Visit& visit) const {
    tree.ForEach(box, visit);
  }
  bool Point(const double* x) const { return box.Point(x); }
};

}  // namespace

std::uint32_t LazyCoverage::CountInIndex(std::size_t k) const {
  const std::uint32_t i = candidates_[k];
  const auto self = static_cast<std::uint32_t>(k);
  std::uint32_t count = 0;
  for (const std::uint32_t a : searched_[classOf_[k]]) {
    if (lp_.mode == LearnMode::Velk1) {
      // Rows of whole nodes are counted without a visit; the candidate
      // itself, in its own class's tree, is left out.
      const std::uint32_t skipPosition = a == classOf_[k] ? positionOf_[k] : KdTree::kNone;
      count += lp_.measure->countIn(*index_[a], t_.inputs(i), RadiusOf(t_, i), skipPosition, self, live_.data());
    } else {
      index_[a]->InBox(t_.inputs(i), t_.radii(i), [&](std::uint32_t j) { count += (j != self && live_[j]) ? 1u : 0u; });
    }
  }
  return count;
}

void LazyCoverage::CoveredInIndex(std::size_t k, std::vector<std::uint32_t>& out) const {
  const std::uint32_t i = candidates_[k];
  const auto self = static_cast<std::uint32_t>(k);
  for (const std::uint32_t a : searched_[classOf_[k]]) {
    if (lp_.mode == LearnMode::Velk1) {
      lp_.measure->coveredInto(*index_[a], t_.inputs(i), RadiusOf(t_, i), self, live_.data(), out);
    } else {
      index_[a]->InBox(t_.inputs(i), t_.radii(i), [&](std::uint32_t j) {
        if (j != self && live_[j]) out.push_back(j);
      });
    }
  }
}

template <class Visit>
void LazyCoverage::ForEachCovered(std::size_t k, const Visit& visit) const {
  const std::uint32_t i = candidates_[k];
  OutputPart outputs;
  if (withOutputs_) outputs = OutputPart{t_.outputs(i), t_.NumInputs, t_.NumOutputs, lp_.DELTA};
  auto each = [&](const auto& region) {
    for (const std::uint32_t a : searched_[classOf_[k]]) visit(*trees_[a], region);
  };
  if (lp_.mode == LearnMode::Velk1) {
    each(MeasuredBall{lp_.measure, BallQuery{t_.inputs(i), t_.NumInputs, RadiusOf(t_, i), outputs}});
  } else {
    each(PlainBox{BoxTest{t_.inputs(i), t_.radii(i), t_.NumInputs, outputs}});
  }
}

std::uint32_t LazyCoverage::CountInTrees(std::size_t k) const {
  std::uint32_t count = 0;
  bool self = false;
  ForEachCovered(k, [&](const CountingTree& tree, const auto& region) {
    count += region.Count(tree);
    // A row never covers itself; it is live while it is counted.
    if (&tree == trees_[classOf_[k]].get()) self = region.Point(tree.point(positionOf_[k]));
  });
  return count - (self ? 1 : 0);
}

std::uint32_t LazyCoverage::CountOf(std::size_t k) const {
  if (!index_.empty()) {
    // The index holds the dead too: they count nothing. A row never
    // covers itself.
    return CountInIndex(k);
  }
  return CountInTrees(k);
}

LazyCoverage::LazyCoverage(const InstanceTable& t, const LearningParameters& lp) : t_(t), lp_(lp) {}

LazyCoverage::~LazyCoverage() = default;

std::size_t LazyCoverage::Keeper() {
  const std::size_t none = candidates_.size();
  for (std::size_t rounds = 0;; ++rounds) {
    if (rounds % kRoundsPerStopCheck == kRoundsPerStopCheck - 1 && stopped_()) return none;
    // The top bound, when counted since the last removal, is a count, and
    // every other bound is at most it: the largest of all.
    while (!heap_.empty() && !live_[CandidateOfKey(heap_.front())]) {
      std::pop_heap(heap_.begin(), heap_.end());
      heap_.pop_back();
    }
    if (heap_.empty()) return none;
    const std::size_t top = CandidateOfKey(heap_.front());
    if (StillCounted(top)) {
      std::pop_heap(heap_.begin(), heap_.end());
      heap_.pop_back();
      return top;
    }
    // Otherwise the top bounds not counted since are recounted, as many at
    // once as there are threads: the keeper is usually among them.
    batch_.clear();
    while (batch_.size() < batchSize_ && !heap_.empty()) {
      const std::size_t k = CandidateOfKey(heap_.front());
      if (live_[k] && StillCounted(k)) break;
      std::pop_heap(heap_.begin(), heap_.end());
      heap_.pop_back();
      if (live_[k]) batch_.push_back(static_cast<std::uint32_t>(k));
    }
    fresh_.resize(batch_.size());
    if (batch_.size() > 1) {
      ParallelBlocks(
          batch_.size(), workers_, [&](std::size_t b, unsigned) { fresh_[b] = CountOf(batch_[b]); },
          [](std::size_t) {});
    } else {
      for (std::size_t b = 0; b < batch_.size(); ++b) fresh_[b] = CountOf(batch_[b]);
    }
    for (std::size_t b = 0; b < batch_.size(); ++b) {
      // A candidate that covers nothing never will again.
      if (fresh_[b] == 0) continue;
      countedAt_[batch_[b]] = removals_;
      heap_.push_back(KeyOf(fresh_[b], batch_[b]));
      std::push_heap(heap_.begin(), heap_.end());
    }
  }
}

bool LazyCoverage::StillCounted(std::size_t k) {
  const std::uint32_t at = countedAt_[k];
  if (at == removals_) return true;
  if (!apartTest_ || removals_ - at > kKeepersLookedAt) return false;
  // A keeper's removals all lie in its ball; with the triangle inequality a
  // ball farther from it than both radii together (and a margin far above
  // the rounding of the distances) held none of them. A distance beyond the
  // floats' range tells nothing.
  const std::uint32_t i = candidates_[k];
  const double reach = std::max(RadiusOf(t_, i), 0.0);
  for (std::uint32_t r = at; r < removals_; ++r) {
    const std::uint32_t keeper = candidates_[keepers_[r]];
    const double apart = (reach + std::max(RadiusOf(t_, keeper), 0.0)) * (1.0 + 1e-3) + 1e-30;
    const double d = lp_.measure->distance(t_.inputs(i), t_.inputs(keeper), t_.NumInputs);
    if (!(d > apart && d < HUGE_VAL)) return false;
  }
  countedAt_[k] = removals_;
  return true;
}

const std::vector<std::uint32_t>& LazyCoverage::Remove(std::size_t keeper) {
  gone_.clear();
  if (!index_.empty()) {
    CoveredInIndex(keeper, gone_);
  } else {
    ForEachCovered(keeper, [&](const CountingTree& tree, const auto& region) {
      region.ForEach(tree, [&](std::size_t p) {
        if (tree.id(p) != keeper) gone_.push_back(tree.id(p));
      });
    });
  }
  removedRows_.clear();
  for (const std::uint32_t k : gone_) removedRows_.push_back(candidates_[k]);
  std::sort(removedRows_.begin(), removedRows_.end());
  gone_.push_back(static_cast<std::uint32_t>(keeper));
  for (const std::uint32_t k : gone_) {
    live_[k] = 0;
    if (index_.empty()) {
      trees_[classOf_[k]]->TakeOut(positionOf_[k]);
    } else {
      index_[classOf_[k]]->TakeOut(positionOf_[k]);
    }
  }
  keepers_.push_back(static_cast<std::uint32_t>(keeper));
  ++removals_;
  return removedRows_;
}

}  // namespace velk
