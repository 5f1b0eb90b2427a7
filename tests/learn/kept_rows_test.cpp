// Classification over the kept rows: the same instance as the scan of the whole
// table for every example, on any number of threads, over both modes and all
// measures with ties and removed rows; and a run whose file ends past the
// first batch keeps exactly the examples read in full.
#include "learn/kept_rows.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "learn/classification.h"
#include "learn/classification_run.h"
#include "store/text_format.h"

namespace velk {
namespace {

// Rows on a coarse grid (ties, examples on borders), a third removed (or
// none), radii from 0 to 1 and now and then negative, -0, infinite or NaN;
// a few rows 1e8 and more away; examples on the same grid and now and then
// far away.
void FillTable(Workbench& wb, std::mt19937& rng, std::uint32_t rows, std::uint32_t numInputs, bool removeSome) {
  const double odd[] = {-0.25, -0.0, HUGE_VAL, std::nan("")};
  wb.table.Reshape(numInputs, 1, rows);
  ResetInstanceFlags(wb.table);
  for (std::uint32_t k = 0; k < rows; ++k) {
    const bool far = rng() % 20 == 0;
    for (std::uint32_t f = 0; f < numInputs; ++f) {
      wb.table.inputs(k)[f] = far ? 3e8 : static_cast<double>(rng() % 9) * 0.25;
      wb.table.radii(k)[f] = rng() % 10 == 0 ? odd[rng() % 4] : static_cast<double>(rng() % 5) * 0.25;
    }
    wb.table.outputs(k)[0] = static_cast<double>(rng() % 3);
    wb.table.active(k) = !removeSome || rng() % 3 != 0 ? 1 : 0;
  }
}

// The index (forced on every table, with leaves of a few rows so that its
// trees are deep, in the vector unit's code and the portable code in turn)
// and the scan of the kept rows.
TEST(KeptRows, ChoosesWhatTheWholeTableScanChooses) {
  std::mt19937 rng(99);
  for (int round = 0; round < 48; ++round) {
    for (LearnMode mode : {LearnMode::Velk1, LearnMode::Velk2}) {
      for (Metric measure : {Metric::CityBlock, Metric::Euclidean, Metric::Chebyshev, static_cast<Metric>(3)}) {
        Workbench wb;
        wb.settings.LEARN_MODE = mode;
        wb.settings.DistanceMeasure = measure;
        if (round % 2 == 0) {
          wb.training.tuning.classifyIndexRows = 0;
          wb.training.tuning.indexLeafRows = 1 + static_cast<std::uint32_t>(round % 7);
          wb.training.tuning.vectorUnit = round % 4 == 0;
        }
        const auto numInputs = static_cast<std::uint32_t>(rng() % 4);
        FillTable(wb, rng, static_cast<std::uint32_t>(rng() % (round % 8 == 6 ? 600 : 60)), numInputs, round % 3 != 0);
        const std::size_t count = 1 + rng() % 300;
        std::vector<double> examples(count * numInputs);
        for (double& v : examples) {
          const auto kind = rng() % 10;
          // Far away, between floats, or on the grid.
          v = kind == 0 ? 2e8 : kind == 1 ? static_cast<double>(rng() % 1000) * 0.0013 : static_cast<double>(rng() % 11) * 0.25 - 0.25;
        }
        const unsigned workers = 1 + static_cast<unsigned>(round % 5);
        SCOPED_TRACE(::testing::Message() << "round " << round << " mode " << Number(mode) << " measure " << Number(measure)
                                          << " workers " << workers << " index " << (round % 2 == 0));
        const KeptRows kept(wb, workers);
        for (std::size_t e = 0; e < count; ++e) {
          std::optional<std::uint32_t> chosen;
          kept.ClassifyOne(examples.data() + e * numInputs, chosen);
          ASSERT_EQ(chosen, ClassifyExample(wb, examples.data() + e * numInputs)) << "example " << e;
        }
      }
    }
  }
}

// The first examples' scans decide, on several threads at once: with radii of
// 0 almost nothing is contained and the scans read every row, so the index
// takes over; with radii that hold everything, the first row contains every
// example and the scans go on. With the timed trial the index may also be
// dropped again. The same rows are chosen all along.
TEST(KeptRows, TurnsToTheIndexOnlyWhenTheScansReadMostRows) {
  const std::pair<bool, double> cases[] = {{false, 0.0}, {false, 100.0}, {true, 0.0}, {true, 100.0}};
  for (const auto& [trial, radius] : cases) {
    SCOPED_TRACE(::testing::Message() << "radius " << radius << " trial " << trial);
    std::mt19937 rng(17);
    Workbench wb;
    wb.training.tuning.classifyIndexRows = 100;
    wb.training.tuning.classifyIndexTrial = trial;
    wb.training.tuning.indexLeafRows = 8;
    FillTable(wb, rng, 900, 3, true);
    for (std::uint32_t k = 0; k < wb.table.NumInstances; ++k) wb.table.radii(k)[0] = radius;
    std::vector<double> examples(3 * 2000);
    for (double& v : examples) v = static_cast<double>(rng() % 1000) * 0.0023;
    const KeptRows kept(wb, 4);
    std::vector<std::optional<std::uint32_t>> chosen(2000);
    std::vector<std::thread> threads;
    for (std::size_t t = 0; t < 4; ++t) {
      threads.emplace_back([&, t] {
        for (std::size_t e = t; e < 2000; e += 4) kept.ClassifyOne(examples.data() + 3 * e, chosen[e]);
      });
    }
    for (std::thread& t : threads) t.join();
    if (!trial) {
      EXPECT_EQ(kept.indexed(), radius == 0.0);
    }
    for (std::size_t e = 0; e < 2000; ++e) {
      ASSERT_EQ(chosen[e], ClassifyExample(wb, examples.data() + 3 * e)) << "example " << e;
    }
  }
}

TEST(KeptRows, AFileEndingPastTheFirstBatchKeepsTheExamplesReadInFull) {
  std::mt19937 rng(5);
  Workbench wb;
  FillTable(wb, rng, 40, 2, true);
  const std::size_t full = kExampleBatch + 37;
  std::string text = Format("examples %zu\n", full + 10);
  std::string expected;
  for (std::size_t e = 0; e < full; ++e) {
    const double x[2] = {static_cast<double>(rng() % 9) * 0.25, static_cast<double>(rng() % 9) * 0.25};
    AppendFormat(text, "%g %g\n", x[0], x[1]);
    if (const std::optional<std::uint32_t> c = ClassifyExample(wb, x)) {
      AppendFormat(expected, " %f (CF=%7.5f)\n", wb.table.outputs(*c)[0], ConfidenceFactor(wb, *c, x));
    } else {
      expected += "Unclassified: no instance found.\n";
    }
  }
  text += "0.5";  // the next example ends after one of its two values
  std::istringstream in(text);
  std::ostringstream report;
  const Status status = RunClassification(wb, in, "many.cls", report, "r.out");
  EXPECT_FALSE(status.ok());
  EXPECT_EQ(report.str(), expected);
}

}  // namespace
}  // namespace velk
