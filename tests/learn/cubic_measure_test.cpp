// A measure only the tests know (testing::Cubic, the L3 distance) trained and
// classified through every path the product's measures take: the radii by
// the index and by the sweeps; the pruning by cover lists, by counts on
// demand through the index and through counting trees, and by the sweeps
// with and without the matrix; the classifier's scan, its vote of the
// nearest and the kept rows through the index. Each against the literal algorithms with
// the measure's own distance: radii to the bit, flags, the log, the chosen
// instance and its confidence factor.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "learn/classification.h"
#include "learn/kept_rows.h"
#include "learn/measure_kernels_of.h"
#include "learn/reference/literal_classification.h"
#include "learn/reference/literal_training.h"
#include "learn/training.h"
#include "tests/learn/cubic_measure.h"
#include "tests/support/test_support.h"

namespace velk {
namespace {

using testing::Cubic;

const MeasureKernels& kCubic = kKernelsOf<Cubic>;

float CubicDistance(const double* a, const double* b, std::uint32_t n) { return MeasureDistance<Cubic>(a, b, n); }

// How the fast training is asked to run; each setting takes a path of its own.
struct Path {
  const char* name;
  unsigned threads;
  bool indexes;                          // false: the sweeps and the matrix only
  std::size_t maxOutputClasses;          // 0: agreement pair by pair (counting trees, no index)
  std::size_t coverMatrixBytes;          // 0: the sweeps' counts lowered pair by pair
  std::size_t coverListPairsPerRow;      // 0: counts on demand, never listed
  bool vectorUnit;
};

const Path kPaths[] = {
    {"index_and_cover_lists", 4, true, 256, std::size_t{1} << 30, std::size_t{1} << 20, true},
    {"index_counted_on_demand", 1, true, 256, std::size_t{1} << 30, 0, true},
    {"index_portable_code", 3, true, 256, std::size_t{1} << 30, std::size_t{1} << 20, false},
    {"counting_trees", 3, true, 0, std::size_t{1} << 30, 0, true},
    {"sweeps_and_matrix", 3, false, 256, std::size_t{1} << 30, 0, true},
    {"sweeps_without_matrix", 2, false, 256, 0, 0, true},
    {"sweeps_pairwise_agreement", 1, false, 0, 0, 0, true},
};

TrainingOptions OptionsOf(const Path& path) {
  TrainingTuning tuning;
  tuning.indexes = path.indexes;
  tuning.maxOutputClasses = path.maxOutputClasses;
  tuning.coverMatrixBytes = path.coverMatrixBytes;
  tuning.coverListPairsPerRow = path.coverListPairsPerRow;
  tuning.vectorUnit = path.vectorUnit;
  // The index on tables of any size, with trees several levels deep.
  tuning.indexBaseRows = 0;
  tuning.indexRowsPerInput = 0;
  tuning.cityBlockRowsPerInput = 0;
  tuning.indexLeafRows = 5;
  tuning.codedLeafRows = 5;
  tuning.coverageLeafRows = 3;
  return TrainingOptions{path.threads, tuning};
}

// Classes in regions of the input space, so that neighbourhoods are wide and
// cover rows apart in several features at once (where the measures differ),
// with a few labels flipped; inputs on a fine grid (equal distances,
// borders) or arbitrary floats. Now and then spread outputs, agreeing
// within DELTA.
void FillTable(Workbench& wb, std::mt19937& rng, std::uint32_t rows, std::uint32_t numInputs) {
  wb.table.Reshape(numInputs, 1, rows);
  ResetInstanceFlags(wb.table);
  const bool grid = rng() % 3 != 0;
  const bool classes = rng() % 4 != 0;
  std::uniform_real_distribution<double> real(0.0, 2.0);
  for (std::uint32_t k = 0; k < rows; ++k) {
    double* x = wb.table.inputs(k);
    for (std::uint32_t f = 0; f < numInputs; ++f) {
      x[f] = grid ? static_cast<double>(rng() % 21) * 0.1 : static_cast<double>(static_cast<float>(real(rng)));
    }
    const double level = x[0] + (numInputs > 1 ? 0.5 * x[1] : 0.0);
    const double label = std::floor(level) + (rng() % 10 == 0 ? 1.0 : 0.0);
    wb.table.outputs(k)[0] = classes ? label : static_cast<double>(static_cast<float>(level * 0.3));
  }
  wb.settings.DELTA = classes ? 0.05 : 0.1;
  wb.settings.EPSILON = rng() % 2 == 0 ? 0.001 : 0.0;
}

TEST(CubicMeasure, IsADistanceOfItsOwn) {
  const double a[] = {0.0, 0.0};
  const double b[] = {3.0, 4.0};
  const float cubic = CubicDistance(a, b, 2);
  EXPECT_EQ(cubic, static_cast<float>(std::cbrt(static_cast<double>(91.0f))));
  for (const Metric named : {Metric::CityBlock, Metric::Euclidean, Metric::Chebyshev}) {
    EXPECT_NE(cubic, KernelsFor(named).distance(a, b, 2));
  }
  EXPECT_TRUE(kCubic.indexed);
  EXPECT_FALSE(kCubic.byteScreen);
}

TEST(CubicMeasure, TrainsAsTheLiteralTrainingOnEveryPath) {
  testing::TempDir dir;
  std::mt19937 rng(20270104u);
  for (int round = 0; round < 24; ++round) {
    for (const LearnMode mode : {LearnMode::Velk1, LearnMode::Velk2}) {
      Workbench literal;
      literal.settings.LEARN_MODE = mode;
      // Now and then a table of several chunks, tiles and blocks.
      const auto rows = static_cast<std::uint32_t>(round % 6 == 5 ? 300 + rng() % 400 : 1 + rng() % 120);
      FillTable(literal, rng, rows, 1 + static_cast<std::uint32_t>(rng() % 5));
      const InstanceTable startTable = literal.table;
      const Settings startSettings = literal.settings;
      TrainingFigures literalTrained;
      ASSERT_TRUE(reference::LiteralTrainInstances(literal, dir.File("literal"), CubicDistance, &literalTrained).ok());
      const std::string literalLog = testing::ReadFile(dir.File("literal.log"));
      for (const Path& path : kPaths) {
        SCOPED_TRACE(::testing::Message() << "round " << round << " mode " << Number(mode) << " rows " << rows
                                          << " inputs " << startTable.NumInputs << " " << path.name);
        Workbench fast;
        fast.table = startTable;
        fast.settings = startSettings;
        fast.training = OptionsOf(path);
        TrainingFigures fastTrained;
        ASSERT_TRUE(TrainInstances(fast, dir.File("fast"), kCubic, &fastTrained).ok());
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

// The trained table classifies examples on the grid, between its points and
// far away: the scan, the scan with the fallback vote and the kept rows (by
// the index on every example, deep trees, both codes, and by the scan)
// choose the literal instance, with the confidence factor of its distance;
// outside every neighbourhood a vote of one finds the same nearest row.
TEST(CubicMeasure, ClassifiesAsTheLiteralChoiceThroughTheScanAndTheIndex) {
  testing::TempDir dir;
  std::mt19937 rng(31);
  for (int round = 0; round < 24; ++round) {
    Workbench wb;
    wb.settings.LEARN_MODE = LearnMode::Velk1;
    const auto numInputs = 1 + static_cast<std::uint32_t>(rng() % 4);
    FillTable(wb, rng, static_cast<std::uint32_t>(round % 4 == 3 ? 400 + rng() % 400 : 1 + rng() % 100), numInputs);
    wb.training = OptionsOf(kPaths[static_cast<std::size_t>(round) % std::size(kPaths)]);
    ASSERT_TRUE(TrainInstances(wb, dir.File("trained"), kCubic).ok());
    wb.training.tuning.classifyIndexRows = round % 3 == 2 ? std::size_t{1} << 30 : 0;  // index, unless too few rows
    wb.training.tuning.indexLeafRows = 1 + static_cast<std::uint32_t>(round % 6);
    wb.training.tuning.vectorUnit = round % 2 == 0;
    const KeptRows kept(wb, 1 + static_cast<unsigned>(round % 3), kCubic);
    SCOPED_TRACE(::testing::Message() << "round " << round << " rows " << wb.table.NumInstances << " inputs " << numInputs
                                      << " indexed " << kept.indexed());
    std::vector<double> x(numInputs);
    for (int e = 0; e < 200; ++e) {
      for (double& v : x) {
        const auto kind = rng() % 10;
        v = kind == 0 ? 2e8 : kind == 1 ? static_cast<double>(rng() % 1000) * 0.0017 : static_cast<double>(rng() % 9) * 0.25 - 0.25;
      }
      const std::optional<std::uint32_t> expected = reference::LiteralClassify(wb, x.data(), CubicDistance);
      ASSERT_EQ(expected, ClassifyExample(wb, x.data(), kCubic)) << "example " << e;
      std::optional<std::uint32_t> chosen;
      double confidence = 0.0;
      kept.ClassifyOne(x.data(), chosen, &confidence);
      ASSERT_EQ(expected, chosen) << "example " << e;
      if (chosen) {
        const double r = wb.table.radii(*chosen)[0];
        const double d = CubicDistance(wb.table.inputs(*chosen), x.data(), numInputs);
        ASSERT_EQ(confidence, r > 0.0 ? 1.0 - d / r : 1.0) << "example " << e;
      }
      // Outside every neighbourhood the literal choice is the nearest row,
      // which a vote of one finds by the measure's scores.
      if (expected && !ScoresZero(wb, *expected, x.data(), kCubic)) {
        ASSERT_EQ(ExampleScore(wb, *expected, x.data(), kCubic), CubicDistance(wb.table.inputs(*expected), x.data(), numInputs));
        ASSERT_EQ(expected, FallbackVote(wb, x.data(), 1, kCubic)) << "example " << e;
      }
    }
  }
}

}  // namespace
}  // namespace velk
