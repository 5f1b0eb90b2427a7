// Classification over the kept rows: the same instance as the scan of the whole
// table for every example, on any number of threads, over both modes and all
// measures with ties and removed rows; and a run whose file ends past the
// first batch keeps exactly the examples read in full.
#include "learn/kept_rows.h"

#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "learn/classification.h"
#include "learn/classification_run.h"
#include "store/text_format.h"

namespace velk {
namespace {

// Rows on a coarse grid (ties, examples on borders), a third removed, radii
// from 0 to 1; examples on the same grid and now and then far away.
void FillTable(Workbench& wb, std::mt19937& rng, std::uint32_t rows, std::uint32_t numInputs) {
  wb.table.Reshape(numInputs, 1, rows);
  ResetInstanceFlags(wb.table);
  for (std::uint32_t k = 0; k < rows; ++k) {
    for (std::uint32_t f = 0; f < numInputs; ++f) {
      wb.table.inputs(k)[f] = static_cast<double>(rng() % 9) * 0.25;
      wb.table.radii(k)[f] = static_cast<double>(rng() % 5) * 0.25;
    }
    wb.table.outputs(k)[0] = static_cast<double>(rng() % 3);
    wb.table.active(k) = rng() % 3 != 0 ? 1 : 0;
  }
}

TEST(KeptRows, ChoosesWhatTheWholeTableScanChooses) {
  std::mt19937 rng(99);
  for (int round = 0; round < 24; ++round) {
    for (int mode : {kVelk1, kVelk2}) {
      for (int measure : {kHamming, kEuclidian, kSquare, 3}) {
        Workbench wb;
        wb.settings.LEARN_MODE = mode;
        wb.settings.DistanceMeasure = measure;
        const auto numInputs = static_cast<std::uint32_t>(rng() % 4);
        FillTable(wb, rng, static_cast<std::uint32_t>(rng() % 60), numInputs);
        const std::size_t count = 1 + rng() % 300;
        std::vector<double> examples(count * numInputs);
        for (double& v : examples) v = rng() % 10 == 0 ? 2e8 : static_cast<double>(rng() % 11) * 0.25 - 0.25;
        const unsigned workers = 1 + static_cast<unsigned>(round % 5);
        SCOPED_TRACE(::testing::Message() << "round " << round << " mode " << mode << " measure " << measure
                                          << " workers " << workers);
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

TEST(KeptRows, AFileEndingPastTheFirstBatchKeepsTheExamplesReadInFull) {
  std::mt19937 rng(5);
  Workbench wb;
  FillTable(wb, rng, 40, 2);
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
