// The spatial index's paths against the literal training on random tables:
// VELK-1 radii by nearest-row search, VELK-2 boxes by sorted columns, the
// sparse coverage lists and the keeper queue driving the passes, over both modes, every measure, several
// parameter sets, with ties, duplicate rows, up to 9 inputs (the bounds and
// distances take features four at a time, then the rest) and a few hundred
// rows (trees several levels deep).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "learn/feature_separation.h"
#include "learn/indexed_radii.h"
#include "learn/index/kd_tree.h"
#include "learn/keeper_queue.h"
#include "learn/learning_parameters.h"
#include "learn/reference/literal_training.h"
#include "learn/sparse_coverage.h"
#include "store/text_format.h"

namespace velk {
namespace {

struct Parameters {
  double ALPHA;
  double DELTA;
  double EPSILON;
};

const Parameters kParameters[] = {
    {1.0, 0.05, 0.001},
    {0.5, 0.3, 0.0},
    {0.8, 0.0, 0.25},
    {1.5, 1.0, -0.5},
    {0.0, -0.1, 0.01},
};

const std::uint32_t kLeafRows[] = {1, 5, kKdTreeLeafRows, 16};

// Inputs on a coarse grid (ties, equal distances, points on borders) or
// arbitrary single-precision values; some rows duplicated; outputs from a few
// classes or spread so that DELTA decides agreement; some rows removed or
// kept by an earlier training.
void FillRandomTable(Workbench& wb, std::mt19937& rng, std::uint32_t rows, std::uint32_t numInputs) {
  const std::uint32_t numOutputs = static_cast<std::uint32_t>(rng() % 3);
  wb.table.Reshape(numInputs, numOutputs, rows);
  ResetInstanceFlags(wb.table);
  const bool grid = rng() % 4 != 0;
  const bool classes = rng() % 3 != 0;
  std::uniform_int_distribution<int> cell(0, 6);
  std::uniform_real_distribution<double> real(-2.0, 2.0);
  for (std::uint32_t k = 0; k < rows; ++k) {
    if (k > 0 && rng() % 6 == 0) {
      const std::uint32_t from = static_cast<std::uint32_t>(rng() % k);
      std::copy_n(wb.table.inputs(from), numInputs, wb.table.inputs(k));
    } else {
      for (std::uint32_t f = 0; f < numInputs; ++f) {
        wb.table.inputs(k)[f] = grid ? cell(rng) * 0.25 : static_cast<double>(static_cast<float>(real(rng)));
      }
    }
    for (std::uint32_t o = 0; o < numOutputs; ++o) {
      wb.table.outputs(k)[o] = classes ? static_cast<double>(rng() % 3) : static_cast<double>(static_cast<float>(real(rng)));
    }
    for (std::uint32_t f = 0; f < numInputs; ++f) wb.table.radii(k)[f] = static_cast<double>(rng() % 5) * 0.5;
  }
  if (rng() % 3 == 0) {
    for (std::uint32_t k = 0; k < rows; ++k) {
      const std::uint32_t r = rng() % 8;
      if (r == 0) wb.table.active(k) = 0;
      if (r == 1) wb.table.processed(k) = 1;
    }
  }
  // Rows imported from rules keep the radii the separation does not fix.
  if (rng() % 3 == 0) {
    wb.settings.RulesImported = 1;
    wb.settings.InstancesBeforeImport = rows == 0 ? 0 : static_cast<std::uint32_t>(rng() % (rows + 1));
  }
}

bool SameBits(const std::vector<double>& a, const std::vector<double>& b) {
  return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0);
}

// The passes driven by the sparse coverage, logged as the training logs them.
std::string PrunedBySparseCoverage(Workbench& wb, unsigned workers, bool wide, std::uint32_t leafRows,
                                   std::uint32_t& removed) {
  std::vector<std::uint32_t> candidates;
  for (std::uint32_t i = 0; i < wb.table.NumInstances; ++i) {
    if (wb.table.active(i) == 1 && wb.table.processed(i) == 0) candidates.push_back(i);
  }
  auto coverage = SparseCoverage::Build(wb.table, LearningParameters::Of(wb.settings), candidates, workers, 1000,
                                        std::numeric_limits<std::size_t>::max(), wide, leafRows);
  EXPECT_NE(coverage, nullptr);
  if (coverage == nullptr) return {};
  std::string log;
  for (;;) {
    const std::size_t keeper = coverage->Keeper();
    if (keeper == candidates.size()) return log;
    for (const std::uint32_t j : coverage->Remove(keeper)) {
      wb.table.active(j) = 0;
      ++removed;
      AppendFormat(log, " %u ", j);
    }
    wb.table.processed(coverage->row(keeper)) = 1;
  }
}

std::string LiteralPasses(Workbench& wb, std::uint32_t& removed) {
  std::string log;
  for (std::uint32_t k = 0; reference::LiteralPruningPass(wb, k, log, removed) != 0; ++k) {
  }
  return log;
}

TEST(SpatialIndexEquivalence, RadiiAndPassesMatchTheLiteralTraining) {
  std::mt19937 rng(20261224u);
  for (int round = 0; round < 60; ++round) {
    for (LearnMode mode : {LearnMode::Velk1, LearnMode::Velk2}) {
      for (Metric measure : {Metric::CityBlock, Metric::Euclidean, Metric::Chebyshev, static_cast<Metric>(3)}) {  // 3: every distance 0
        const Parameters& p = kParameters[static_cast<std::size_t>(round) % std::size(kParameters)];
        Workbench literal;
        literal.settings.LEARN_MODE = mode;
        literal.settings.DistanceMeasure = measure;
        literal.settings.ALPHA = p.ALPHA;
        literal.settings.DELTA = p.DELTA;
        literal.settings.EPSILON = p.EPSILON;
        const auto rows = static_cast<std::uint32_t>(round % 8 == 7 ? 300 + rng() % 400 : rng() % 120);
        FillRandomTable(literal, rng, rows, static_cast<std::uint32_t>(rng() % 10));
        Workbench fast;
        fast.table = literal.table;
        fast.settings = literal.settings;
        const unsigned workers = 1 + static_cast<unsigned>(round % 4);
        // Vector unit's code and portable code in turn; leaves of one row,
        // of a few (the larger tables: trees several levels deep) and of
        // the training's size.
        const bool wide = round % 2 == 0;
        const std::uint32_t leafRows = kLeafRows[static_cast<std::size_t>(round / 2) % std::size(kLeafRows)];
        SCOPED_TRACE(::testing::Message() << "round " << round << " mode " << Number(mode) << " measure " << Number(measure)
                                          << " rows " << rows << " inputs " << literal.table.NumInputs << " workers "
                                          << workers << " wide " << wide << " leaf rows " << leafRows);
        if (mode == LearnMode::Velk1) {
          reference::LiteralComputeScalarRadii(literal);
          std::size_t shown = 0;
          const bool indexed =
              ComputeScalarRadiiByIndex(fast.table, LearningParameters::Of(fast.settings), workers, 1000, wide,
                                        [&](std::size_t r) { shown = std::max(shown, r); }, leafRows);
          ASSERT_EQ(indexed, literal.table.NumInputs != 0);
          if (indexed) {
            ASSERT_TRUE(SameBits(literal.table.radiusValues, fast.table.radiusValues));
            ASSERT_GE(shown, rows);
          } else {
            fast.table.radiusValues = literal.table.radiusValues;
          }
        } else {
          reference::LiteralComputeFeatureRadii(literal);
          std::size_t shown = 0;
          const std::uint32_t firstImported = fast.settings.RulesImported != 0
                                                  ? fast.settings.InstancesBeforeImport
                                                  : std::numeric_limits<std::uint32_t>::max();
          ASSERT_TRUE(ComputeFeatureRadiiBySortedColumns(fast.table, LearningParameters::Of(fast.settings),
                                                         firstImported, workers, 1000,
                                                         [&](std::size_t r) { shown = std::max(shown, r); }));
          ASSERT_TRUE(SameBits(literal.table.radiusValues, fast.table.radiusValues));
          ASSERT_GE(shown, rows);
        }
        std::uint32_t literalRemoved = 0;
        std::uint32_t fastRemoved = 0;
        const std::string expected = LiteralPasses(literal, literalRemoved);
        ASSERT_EQ(expected, PrunedBySparseCoverage(fast, workers, wide, leafRows, fastRemoved));
        ASSERT_EQ(literal.table.activeFlags, fast.table.activeFlags);
        ASSERT_EQ(literal.table.processedFlags, fast.table.processedFlags);
        ASSERT_EQ(literalRemoved, fastRemoved);
      }
    }
  }
}

TEST(SpatialIndexEquivalence, DeclinesWhereItsBoundsOrBudgetDoNotHold) {
  Workbench wb;
  wb.table.Reshape(2, 1, 3);
  ResetInstanceFlags(wb.table);
  wb.table.inputs(1)[0] = std::numeric_limits<double>::infinity();
  wb.table.outputs(2)[0] = 1.0;
  const LearningParameters lp = LearningParameters::Of(wb.settings);
  const std::vector<std::uint32_t> all = {0, 1, 2};
  const std::size_t unlimited = std::numeric_limits<std::size_t>::max();
  const std::vector<double> before = wb.table.radiusValues;
  auto none = [](std::size_t) {};
  EXPECT_FALSE(ComputeScalarRadiiByIndex(wb.table, lp, 2, 256, true, none));
  EXPECT_FALSE(ComputeFeatureRadiiBySortedColumns(wb.table, lp, 3, 2, 256, none));
  EXPECT_TRUE(SameBits(before, wb.table.radiusValues));
  EXPECT_EQ(SparseCoverage::Build(wb.table, lp, all, 2, 256, unlimited, true), nullptr);
  wb.table.inputs(1)[0] = 0.0;
  // More output vectors than classes allowed: agreement must go pair by pair.
  EXPECT_FALSE(ComputeScalarRadiiByIndex(wb.table, lp, 2, 1, true, none));
  EXPECT_FALSE(ComputeFeatureRadiiBySortedColumns(wb.table, lp, 3, 2, 1, none));
  EXPECT_EQ(SparseCoverage::Build(wb.table, lp, all, 2, 1, unlimited, true), nullptr);
  // Rows 0 and 1 cover each other: two pairs, more than a budget of one.
  for (std::uint32_t k = 0; k < 3; ++k) wb.table.radii(k)[0] = 1.0;
  EXPECT_NE(SparseCoverage::Build(wb.table, lp, all, 2, 256, 2, true), nullptr);
  EXPECT_EQ(SparseCoverage::Build(wb.table, lp, all, 2, 256, 1, true), nullptr);
}

// Queries report positions in the tree's order and visit rows in it, so the
// threads must build the very same tree: deep trees over random tables (grid
// ties, duplicates, nodes whose rows all share one point), any subset of rows.
TEST(KdTree, BuildsTheSameTreeOnAnyNumberOfThreads) {
  std::mt19937 rng(11);
  for (const std::uint32_t rows : {1u, 40u, 700u, 5000u}) {
    for (const std::uint32_t inputs : {1u, 3u, 9u}) {
      SCOPED_TRACE(Format("%u rows, %u inputs", rows, inputs));
      Workbench wb;
      FillRandomTable(wb, rng, rows, inputs);
      std::vector<std::uint32_t> some;
      for (std::uint32_t k = 0; k < rows; ++k) {
        if (rng() % 4 != 0) some.push_back(k);
      }
      for (const std::uint32_t leafRows : {8u, kKdTreeLeafRows}) {
        const KdTree one(wb.table, some, 1, leafRows);
        for (const unsigned workers : {2u, 7u}) {
          EXPECT_TRUE(one.SameLayout(KdTree(wb.table, some, workers, leafRows)));
        }
        if (rows == 5000 && inputs == 9) {
          // The same rows in a table too large to be read where it lies
          // (36 MB of inputs): the subtrees are built on copies of their rows.
          InstanceTable large;
          large.Reshape(inputs, 0, 500000);
          for (std::uint32_t k = 0; k < rows; ++k) std::copy_n(wb.table.inputs(k), inputs, large.inputs(k));
          for (const unsigned workers : {1u, 7u}) EXPECT_TRUE(one.SameLayout(KdTree(large, some, workers, leafRows)));
        }
      }
    }
  }
}

// A tree deep enough for its top nodes' bounds to be taken in pieces (the
// rows drifting, so that each piece holds other values) finds the nearest
// row a scan of every row finds.
TEST(KdTree, LargeTreesFindTheNearestRowAScanFinds) {
  std::mt19937 rng(5);
  std::normal_distribution<double> spread(0.0, 1.0);
  InstanceTable table;
  table.Reshape(9, 0, 40000);
  for (std::uint32_t k = 0; k < table.NumInstances; ++k) {
    for (std::uint32_t f = 0; f < 9; ++f) table.inputs(k)[f] = static_cast<float>(spread(rng) * (f + 1) + k * 1e-3);
  }
  std::vector<std::uint32_t> all(table.NumInstances);
  for (std::uint32_t k = 0; k < table.NumInstances; ++k) all[k] = k;
  for (const unsigned workers : {1u, 7u}) {
    const KdTree tree(table, all, workers);
    for (int query = 0; query < 200; ++query) {
      double p[9];
      for (std::uint32_t f = 0; f < 9; ++f) p[f] = spread(rng) * (f + 1) * 1.5 + (query % 2 == 0 ? 42.0 : 5.0);
      float best = 1e8f;
      tree.Nearest<measure::Euclidean>(p, best);
      float scanned = 1e8f;
      for (std::uint32_t k = 0; k < table.NumInstances; ++k) {
        scanned = std::min(scanned, MeasureDistance<measure::Euclidean>(p, table.inputs(k), 9));
      }
      ASSERT_EQ(best, scanned);
      // And the rows a little farther out.
      const double radius = scanned * 1.2;
      std::size_t within = 0;
      tree.Within<measure::Euclidean>(p, radius, [&](std::uint32_t) { ++within; });
      std::size_t inside = 0;
      for (std::uint32_t k = 0; k < table.NumInstances; ++k) {
        inside += static_cast<double>(MeasureDistance<measure::Euclidean>(p, table.inputs(k), 9)) <= radius;
      }
      ASSERT_EQ(within, inside);
    }
  }
}

// Random lowering and clearing against a scan for the largest count.
TEST(KeeperQueue, AlwaysGivesTheLargestCountAndTheLowestIndexOnTies) {
  std::mt19937 rng(7);
  for (const std::size_t size : {std::size_t{0}, std::size_t{1}, std::size_t{63}, std::size_t{64}, std::size_t{65},
                                 std::size_t{1000}}) {
    SCOPED_TRACE(size);
    std::vector<std::uint32_t> counts(size);
    for (auto& c : counts) c = static_cast<std::uint32_t>(rng() % 6);
    KeeperQueue queue(counts);
    for (int step = 0; step < 400; ++step) {
      std::size_t expected = size;
      std::uint32_t most = 0;
      for (std::size_t k = 0; k < size; ++k) {
        if (counts[k] > most) {
          most = counts[k];
          expected = k;
        }
      }
      ASSERT_EQ(queue.Top(), expected);
      if (expected == size) break;
      for (int change = 0; change < 3; ++change) {
        const std::size_t k = rng() % size;
        if (counts[k] == 0) continue;
        if (rng() % 4 == 0) {
          counts[k] = 0;
          queue.Clear(k);
        } else if (rng() % 2 == 0) {
          --counts[k];
          queue.Lower(k);
        } else {
          // In a list with a row that is not live, which keeps its count.
          const std::size_t other = rng() % size;
          std::vector<std::uint64_t> live((size + 63) / 64, ~std::uint64_t{0});
          if (other != k) live[other / 64] &= ~(std::uint64_t{1} << (other % 64));
          const std::uint32_t list[2] = {static_cast<std::uint32_t>(other), static_cast<std::uint32_t>(k)};
          if (other != k) {
            --counts[k];
            queue.LowerLive(list, list + 2, live.data());
          }
        }
      }
      counts[expected] = 0;
      queue.Clear(expected);
    }
  }
}

}  // namespace
}  // namespace velk
