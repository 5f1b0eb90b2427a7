// The VELK-2 boxes of the sorted columns (first rounds over the columns of
// every row, later rounds over ranks) against the literal training, on the
// benches' kinds of data and on tables where its shortcuts could go wrong:
// values on a coarse grid (conflicting rows tied with the row in hand on
// either side of it), classes whose outputs agree with several others, a
// class of NaN outputs that agrees with none, and no gaps (ALPHA 0) or no
// room (DELTA 0). Radii to the bit, flags, NumRemoved and the log, on one
// thread and on many, with and without the vector unit, under every measure.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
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

bench::Table OnGrid(bench::Table t, double step) {
  for (double& v : t.x) v = std::round(v / step) * step;
  return t;
}

bench::Table LettersSample(std::uint32_t rows) {
  return bench::Letters(testing::FixturePath("learn/data/letter_recognition_200.csv"), rows, 7);
}

// How the outputs are set from a row's class.
enum class Outputs { Classes, AgreeingNeighbours, OneClassNaN };

struct Case {
  const char* name;
  bench::Table table;
  Outputs outputs = Outputs::Classes;
  double alpha = 1.0;
  double delta = 0.05;
};

std::vector<Case> Cases() {
  return {
      {"clusters", bench::Clusters(300, 8, 11)},
      {"centres3", bench::Centres(300, 8, 3, 11)},
      {"centres10", bench::Centres(300, 8, 10, 11)},
      {"rounded", OnGrid(bench::Centres(300, 8, 3, 11), 0.01)},
      {"wide32", bench::Centres(150, 32, 5, 11)},
      {"letters", LettersSample(250)},
      {"centres3_on_a_coarse_grid", OnGrid(bench::Centres(300, 8, 3, 11), 0.1)},
      {"letters_on_a_coarse_grid", OnGrid(LettersSample(250), 0.125)},
      {"centres10_agreeing_neighbours", OnGrid(bench::Centres(300, 8, 10, 11), 0.05), Outputs::AgreeingNeighbours},
      {"centres3_one_class_nan", OnGrid(bench::Centres(300, 8, 3, 11), 0.1), Outputs::OneClassNaN},
      {"centres3_alpha_0", OnGrid(bench::Centres(300, 8, 3, 11), 0.1), Outputs::Classes, 0.0},
      {"centres3_delta_0", OnGrid(bench::Centres(300, 8, 3, 11), 0.1), Outputs::Classes, 1.0, 0.0},
  };
}

void Fill(Workbench& wb, const Case& c, Metric measure) {
  bench::FillTable(wb, c.table, LearnMode::Velk2);
  for (std::uint32_t k = 0; k < wb.table.NumInstances; ++k) {
    double& out = wb.table.outputs(k)[0];
    // Classes 0, 1, 2, ... as 0, 0.03, 0.06, ...: each agrees with the ones
    // next to it within DELTA 0.05.
    if (c.outputs == Outputs::AgreeingNeighbours) out *= 0.03;
    if (c.outputs == Outputs::OneClassNaN && out == 1) out = std::numeric_limits<double>::quiet_NaN();
  }
  wb.settings.DistanceMeasure = measure;
  wb.settings.ALPHA = c.alpha;
  wb.settings.DELTA = c.delta;
}

struct Path {
  const char* name;
  unsigned threads;
  bool vectorUnit;
};

const Path kPaths[] = {
    {"one_thread", 1, true},
    {"many_threads", 8, true},
    {"portable_code_many_threads", 5, false},
};

TEST(BoxSeparationEquivalence, KindsOfDataAndTiesMatchTheLiteralTraining) {
  testing::TempDir dir;
  for (const Case& c : Cases()) {
    for (const NamedMeasure& measure : kMeasureNames) {
      SCOPED_TRACE(::testing::Message() << c.name << " measure " << Number(measure.number));
      Workbench literal;
      Fill(literal, c, measure.number);
      TrainingFigures literalTrained;
      ASSERT_TRUE(reference::LiteralTrainInstances(literal, dir.File("literal"), &literalTrained).ok());
      const std::string literalLog = testing::ReadFile(dir.File("literal.log"));
      for (const Path& path : kPaths) {
        SCOPED_TRACE(path.name);
        Workbench fast;
        Fill(fast, c, measure.number);
        fast.training.threads = path.threads;
        fast.training.tuning.vectorUnit = path.vectorUnit;
        // The index and sorted columns on tables of any size.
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

}  // namespace
}  // namespace velk
