// Training from shared nearest conflicting distances gives, for every ALPHA
// and EPSILON, exactly the training computed from scratch: radii bit for
// bit, keepers, removals and log, on the scan and on the index path.
#include "experiments/shared_radii.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <sstream>

#include "learn/measure_table.h"
#include "learn/training.h"
#include "store/instance_file.h"
#include "tests/support/test_support.h"

namespace velk {
namespace {

// 3 classes, 4 inputs rounded to tenths (many equal distances), and a few
// rows repeated with another class (a nearest conflicting distance of 0).
InstanceTable RoundedTable() {
  std::mt19937 random(7);
  std::uniform_real_distribution<double> value(0.0, 1.0);
  InstanceTable t;
  const std::uint32_t rows = 240;
  t.Reshape(4, 1, rows);
  // Each input becomes one of eleven values: a draw of 0.4637 is scaled to 4.637, rounded to 5 and
  // stored as 0.5. The fixed seed gives every run of a build the same table.
  for (std::uint32_t k = 0; k < rows; ++k) {
    for (std::uint32_t j = 0; j < 4; ++j) t.inputs(k)[j] = std::round(value(random) * 10.0) / 10.0;
    t.outputs(k)[0] = k % 3;
  }
  // Rows 0 to 5 are copied over rows 239 to 234, so source and target never overlap. The class
  // moves on by one and wraps: row 0 (class 0) reappears as row 239 with class 1, and row 2 (class
  // 2) as row 237 with class 0.
  for (std::uint32_t k = 0; k < 6; ++k) {
    std::copy_n(t.inputs(k), 4, t.inputs(rows - 1 - k));
    t.outputs(rows - 1 - k)[0] = (t.outputs(k)[0] + 1) == 3 ? 0 : t.outputs(k)[0] + 1;
  }
  ResetInstanceFlags(t);
  return t;
}

// The load is checked with EXPECT because gtest's ASSERT macros return without a value and so
// cannot stand in a function that returns a table.
InstanceTable IrisTable() {
  Workbench wb;
  EXPECT_TRUE(CreateInstances(wb, velk::testing::SamplePath("iris")).ok());
  return wb.table;
}

struct Trained {
  std::vector<double> radii;
  std::vector<int> active;
  std::uint32_t removed = 0;
  std::string log;
};

// Copies what a run left in the workbench's table, so that both ways of training are compared on
// the same four results.
Trained Outcome(const Workbench& wb, const TrainingFigures& figures, const std::string& log) {
  Trained t;
  t.radii.assign(wb.table.radiusValues.begin(), wb.table.radiusValues.end());
  t.active.assign(wb.table.activeFlags.begin(), wb.table.activeFlags.end());
  t.removed = figures.NumRemoved;
  t.log = log;
  return t;
}

TEST(SharedRadii, EveryAlphaAndEpsilonTrainsAsFromScratch) {
  const std::vector<std::pair<const char*, InstanceTable>> tables = {{"iris", IrisTable()},
                                                                     {"rounded", RoundedTable()}};
  for (const auto& [name, table] : tables) {
    for (const bool indexed : {false, true}) {
      for (const NamedMeasure& m : kMeasureNames) {
        // The whole table is assigned again for each run, because training leaves its radii and
        // active flags in it and a later run must not start from them.
        const auto prepare = [&](Workbench& wb, double alpha, double epsilon) {
          wb.table = table;
          wb.settings.DistanceMeasure = m.number;
          wb.settings.ALPHA = alpha;
          wb.settings.EPSILON = epsilon;
          if (indexed) wb.training.tuning.indexBaseRows = 0;
        };
        Workbench probe;
        prepare(probe, 0.5, 0.01);  // ALPHA and EPSILON do not change the distances
        // Computed once per table, path and measure, then used for all nine pairs below. The
        // probe's 0.5 and 0.01 are in neither list, so distances that depended on them would show
        // up as differing radii.
        const std::vector<double> distances = NearestConflictDistances(probe);
        for (const double alpha : {0.25, 0.75, 1.0}) {
          for (const double epsilon : {0.0, 0.001, 0.03}) {
            Workbench scratch, shared;
            prepare(scratch, alpha, epsilon);
            prepare(shared, alpha, epsilon);
            std::ostringstream scratchLog, sharedLog;
            TrainingFigures scratchTrained, sharedTrained;
            ASSERT_TRUE(RunTraining(scratch, scratchLog, "log", &scratchTrained).ok());
            ASSERT_TRUE(TrainFromDistances(shared, distances, sharedLog, "log", &sharedTrained).ok());
            const Trained a = Outcome(scratch, scratchTrained, scratchLog.str());
            const Trained b = Outcome(shared, sharedTrained, sharedLog.str());
            const std::string what = std::string(name) + " " + std::string(m.commandWord) + (indexed ? " indexed" : "") +
                                     " alpha " + std::to_string(alpha) + " epsilon " + std::to_string(epsilon);
            // The sizes must agree before memcmp, which reads as many bytes from b as a holds.
            // Comparing bytes also tells 0.0 from -0.0, which == would not.
            ASSERT_EQ(a.radii.size(), b.radii.size()) << what;
            EXPECT_EQ(std::memcmp(a.radii.data(), b.radii.data(), a.radii.size() * sizeof(double)), 0) << what;
            EXPECT_EQ(a.active, b.active) << what;
            EXPECT_EQ(a.removed, b.removed) << what;
            EXPECT_EQ(a.log, b.log) << what;
            // Two runs that removed nothing would agree too easily, so each combination must
            // really drop some instances.
            EXPECT_GT(a.removed, 0u) << what;
          }
        }
      }
    }
  }
}

// Each call has one reason to be refused: the first passes a distance for each of the 240 rows but
// in Velk2 mode, the second is in Velk1 mode with only 3 distances. Both share one log, which must
// stay empty.
TEST(SharedRadii, BoxesAndOtherTablesAreRefused) {
  Workbench wb;
  wb.table = RoundedTable();
  wb.settings.LEARN_MODE = LearnMode::Velk2;
  std::ostringstream log;
  EXPECT_FALSE(TrainFromDistances(wb, std::vector<double>(wb.table.NumInstances, 1.0), log, "log").ok());
  wb.settings.LEARN_MODE = LearnMode::Velk1;
  EXPECT_FALSE(TrainFromDistances(wb, std::vector<double>(3, 1.0), log, "log").ok());
  EXPECT_TRUE(log.str().empty());
}

}  // namespace
}  // namespace velk
