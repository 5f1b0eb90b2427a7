// The pruning on the kinds of data the benchmarks train on, small: the
// coverage counted on demand (with shallow and deep trees) and the cover
// lists, on one thread and on many, against the literal training: radii to
// the bit, flags, NumRemoved and the log text, in both modes under every
// measure.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "bench/bench_data.h"
#include "bench/distributions.h"
#include "learn/measure_table.h"
#include "learn/reference/literal_training.h"
#include "learn/training.h"
#include "tests/support/test_support.h"

namespace velk {
namespace {

struct Kind {
  const char* name;
  std::uint32_t rows;
  bench::Table (*make)(std::uint32_t rows);
};

const Kind kKinds[] = {
    {"clusters", 400, [](std::uint32_t rows) { return bench::Clusters(rows, 8, 7); }},
    {"centres3", 400, [](std::uint32_t rows) { return bench::Centres(rows, 8, 3, 7); }},
    {"centres10", 400, [](std::uint32_t rows) { return bench::Centres(rows, 8, 10, 7); }},
    {"rounded", 400,
     [](std::uint32_t rows) {
       bench::Table t = bench::Centres(rows, 8, 3, 7);
       bench::RoundTo2Decimals(t);
       return t;
     }},
    {"wide32", 200, [](std::uint32_t rows) { return bench::Centres(rows, 32, 5, 7); }},
    {"wide64", 150, [](std::uint32_t rows) { return bench::Centres(rows, 64, 5, 7); }},
    {"letters", 300,
     [](std::uint32_t rows) {
       return bench::Letters(testing::FixturePath("learn/data/letter_recognition_200.csv"), rows, 7);
     }},
};

// How the fast training is asked to prune.
struct Path {
  const char* name;
  unsigned threads;
  std::size_t coverListPairsPerRow;
  std::uint32_t coverageLeafRows;
  // The search index's leaves (0: the default), so that whole nodes are
  // counted at every depth.
  std::uint32_t indexLeafRows = 0;
};

const Path kPaths[] = {
    {"counted_on_demand_one_thread", 1, 0, 32},
    {"counted_on_demand_many_threads", 8, 0, 32},
    {"counted_on_demand_deep_trees", 8, 0, 2},
    {"cover_lists_many_threads", 8, std::size_t{1} << 20, 32},
    {"counted_on_demand_deep_index_one_thread", 1, 0, 32, 3},
    {"counted_on_demand_deep_index_many_threads", 8, 0, 32, 5},
};

void Fill(Workbench& wb, const bench::Table& table, LearnMode mode, Metric measure) {
  bench::FillTable(wb, table, mode);
  wb.settings.DistanceMeasure = measure;
}

TEST(PruningEquivalence, KindsOfDataMatchTheLiteralTraining) {
  testing::TempDir dir;
  for (const Kind& kind : kKinds) {
    const bench::Table table = kind.make(kind.rows);
    ASSERT_EQ(table.rows(), kind.rows) << kind.name;
    for (const LearnMode mode : {LearnMode::Velk1, LearnMode::Velk2}) {
      for (const NamedMeasure& measure : kMeasureNames) {
        SCOPED_TRACE(::testing::Message() << kind.name << " mode " << Number(mode) << " measure " << Number(measure.number));
        Workbench literal;
        Fill(literal, table, mode, measure.number);
        TrainingFigures literalTrained;
        ASSERT_TRUE(reference::LiteralTrainInstances(literal, dir.File("literal"), &literalTrained).ok());
        const std::string literalLog = testing::ReadFile(dir.File("literal.log"));
        for (const Path& path : kPaths) {
          SCOPED_TRACE(path.name);
          Workbench fast;
          Fill(fast, table, mode, measure.number);
          fast.training.threads = path.threads;
          fast.training.tuning.coverListPairsPerRow = path.coverListPairsPerRow;
          fast.training.tuning.coverageLeafRows = path.coverageLeafRows;
          if (path.indexLeafRows != 0) {
            fast.training.tuning.indexLeafRows = path.indexLeafRows;
            fast.training.tuning.codedLeafRows = path.indexLeafRows;
          }
          // The index on tables of any size.
          fast.training.tuning.indexBaseRows = 0;
          fast.training.tuning.indexRowsPerInput = 0;
          fast.training.tuning.cityBlockRowsPerInput = 0;
          TrainingFigures fastTrained;
          ASSERT_TRUE(TrainInstances(fast, dir.File("fast"), &fastTrained).ok());
          ASSERT_EQ(0, std::memcmp(literal.table.radiusValues.data(), fast.table.radiusValues.data(),
                                   literal.table.radiusValues.size() * sizeof(double)));
          ASSERT_EQ(literal.table.activeFlags, fast.table.activeFlags);
          ASSERT_EQ(literal.table.processedFlags, fast.table.processedFlags);
          ASSERT_EQ(literalTrained.NumRemoved, fastTrained.NumRemoved);
          ASSERT_TRUE(testing::SameText(literalLog, testing::ReadFile(dir.File("fast.log"))));
        }
      }
    }
  }
}

// Above the size from which a sample decides whether the cover lists are
// built, the lists and the counts on demand agree (the literal training
// would take minutes here; it judges both paths on the small tables above).
TEST(PruningEquivalence, ListsAndCountsOnDemandAgreeWhereASampleDecides) {
  testing::TempDir dir;
  const bench::Table table = bench::Centres(24000, 8, 3, 7);
  std::string logs[2];
  Workbench runs[2];
  TrainingFigures trained[2];
  for (int k = 0; k < 2; ++k) {
    Fill(runs[k], table, LearnMode::Velk1, Metric::CityBlock);
    runs[k].training.threads = 8;
    // Lists whatever their size, or the default budget the sample weighs.
    if (k == 0) runs[k].training.tuning.coverListPairsPerRow = std::size_t{1} << 20;
    ASSERT_TRUE(TrainInstances(runs[k], dir.File("run" + std::to_string(k)), &trained[k]).ok());
    logs[k] = testing::ReadFile(dir.File("run" + std::to_string(k) + ".log"));
  }
  ASSERT_EQ(runs[0].table.activeFlags, runs[1].table.activeFlags);
  ASSERT_EQ(runs[0].table.processedFlags, runs[1].table.processedFlags);
  ASSERT_EQ(trained[0].NumRemoved, trained[1].NumRemoved);
  ASSERT_TRUE(testing::SameText(logs[0], logs[1]));
}

}  // namespace
}  // namespace velk
