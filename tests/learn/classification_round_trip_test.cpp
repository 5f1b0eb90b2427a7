// Train, save, load, test: the reloaded model reports what the trained table
// reports, except where the six-decimal rounding of the model file changes a
// decision. A twin of the trained table with every saved value rounded the
// way the file rounds it pins that exception down: the reloaded model must
// report exactly what the twin reports.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "learn/accuracy_check.h"
#include "learn/classification.h"
#include "learn/training.h"
#include "store/field_reader.h"
#include "store/instance_file.h"
#include "store/model_file.h"
#include "store/settings.h"
#include "store/text_format.h"
#include "tests/support/test_support.h"

namespace velk {
namespace {

using velk::testing::ReadFile;
using velk::testing::SameText;
using velk::testing::SamplePath;
using velk::testing::TempDir;

#define kShared "/work/shared/data/"
#define kFixtures "fixture:"

struct RoundTripCase {
  const char* name;
  const char* train;
  const char* test;
  LearnMode mode;
  Metric measure;
};

const RoundTripCase kCases[] = {
    {"iris_velk1_hamming", "iris-train", "iris-test", LearnMode::Velk1, Metric::CityBlock},
    {"iris_velk1_euclidian", "iris-train", "iris-test", LearnMode::Velk1, Metric::Euclidean},
    {"iris_velk1_square", "iris-train", "iris-test", LearnMode::Velk1, Metric::Chebyshev},
    {"iris_velk2", "iris-train", "iris-test", LearnMode::Velk2, Metric::CityBlock},
    {"iris_whole_velk2_square", "iris", "iris", LearnMode::Velk2, Metric::Chebyshev},
    // Normalised wine (a copy of the shared set): six-decimal inputs, where the
    // rounding of the radii moves some printed confidence factors.
    {"wine_norm_velk1_hamming", kFixtures "roundtrip_wine_norm", kFixtures "roundtrip_wine_norm", LearnMode::Velk1, Metric::CityBlock},
    {"wine_norm_velk2", kFixtures "roundtrip_wine_norm", kFixtures "roundtrip_wine_norm", LearnMode::Velk2, Metric::CityBlock},
    // The larger sets of the shared data folder, where it is present.
    {"wine_velk1_euclidian", kShared "wine-train", kShared "wine-test", LearnMode::Velk1, Metric::Euclidean},
    {"wine_velk2", kShared "wine-train", kShared "wine-test", LearnMode::Velk2, Metric::CityBlock},
    {"breast_cancer_norm_velk1_square", kShared "breast_cancer-norm", kShared "breast_cancer-norm", LearnMode::Velk1, Metric::Chebyshev},
    {"breast_cancer_norm_velk2", kShared "breast_cancer-norm", kShared "breast_cancer-norm", LearnMode::Velk2, Metric::CityBlock},
};

// A bundled sample by name, a fixture of this folder, or a path as it stands.
std::string DataPath(const std::string& name) {
  if (name.rfind(kFixtures, 0) == 0)
    return velk::testing::FixturePath("learn/data/" + name.substr(std::string_view(kFixtures).size()));
  return name.front() == '/' ? name : SamplePath(name);
}

// A value as the model file gives it back: six decimals, then single precision.
double AsSaved(double value) { return *ParseReal(Format("%8.6f", value)); }

// The examples of a test file, inputs then expected outputs.
std::vector<std::vector<double>> Examples(const std::string& file, std::uint32_t width) {
  std::istringstream in(ReadFile(file));
  FieldReader reader(in);
  std::uint32_t count = 0;
  reader.NextField();
  EXPECT_EQ(reader.NextUnsigned(count), FieldReader::Result::Ok);
  std::vector<std::vector<double>> examples(count, std::vector<double>(width));
  for (auto& example : examples) {
    for (double& v : example) {
      float f = 0;
      EXPECT_EQ(reader.NextReal(f), FieldReader::Result::Ok);
      v = f;
    }
  }
  return examples;
}

// The report cut into its example blocks and the summary line.
std::vector<std::string> Blocks(const std::string& report) {
  std::vector<std::string> blocks;
  std::size_t start = 0;
  for (std::size_t end; (end = report.find("\n\n", start)) != std::string::npos; start = end + 2) {
    blocks.push_back(report.substr(start, end - start));
  }
  blocks.push_back(report.substr(start));
  return blocks;
}

class RoundTrip : public ::testing::TestWithParam<RoundTripCase> {};

TEST_P(RoundTrip, ReloadedModelReportsWhatTheTrainedTableReports) {
  const RoundTripCase& c = GetParam();
  if (!velk::testing::FileExists(DataPath(c.train) + ".net")) GTEST_SKIP() << "no " << c.train;
  TempDir dir;
  Workbench trained;
  trained.settings.LEARN_MODE = c.mode;
  trained.settings.DistanceMeasure = c.measure;
  ASSERT_TRUE(CreateInstances(trained, DataPath(c.train)).ok());
  ASSERT_TRUE(TrainInstances(trained, dir.File("trained")).ok());
  TestFigures trainedTest;
  ASSERT_TRUE(TestInstances(trained, DataPath(c.test), dir.File("direct"), trainedTest).ok());
  ASSERT_TRUE(SaveAbstractedInstances(trained, dir.File("model")).ok());

  Workbench loaded;
  loaded.settings = trained.settings;
  loaded.settings.LEARN_MODE = static_cast<LearnMode>(1 - Number(c.mode));  // the file decides
  ASSERT_TRUE(LoadAbstractedInstances(loaded, dir.File("model")).ok());
  EXPECT_EQ(loaded.settings.LEARN_MODE, c.mode);
  // Pruning removed rows, so the load had to compact.
  EXPECT_LT(CountActive(trained.table), trained.table.NumInstances);
  EXPECT_EQ(loaded.table.NumInstances, CountActive(trained.table));
  TestFigures loadedTest;
  ASSERT_TRUE(TestInstances(loaded, DataPath(c.test), dir.File("loaded"), loadedTest).ok());

  // The twin: the trained table, removed rows and all, with every value the
  // file holds rounded as the file rounds it.
  Workbench twin;
  twin.settings = trained.settings;
  twin.table = trained.table;
  for (std::uint32_t k = 0; k < twin.table.NumInstances; ++k) {
    for (std::uint32_t f = 0; f < twin.table.NumInputs; ++f) {
      twin.table.inputs(k)[f] = AsSaved(twin.table.inputs(k)[f]);
      twin.table.radii(k)[f] = AsSaved(twin.table.radii(k)[f]);
    }
    for (std::uint32_t o = 0; o < twin.table.NumOutputs; ++o)
      twin.table.outputs(k)[o] = AsSaved(twin.table.outputs(k)[o]);
  }
  TestFigures twinTest;
  ASSERT_TRUE(TestInstances(twin, DataPath(c.test), dir.File("twin"), twinTest).ok());

  const std::string direct = ReadFile(dir.File("direct.out"));
  const std::string reloaded = ReadFile(dir.File("loaded.out"));
  EXPECT_TRUE(SameText(ReadFile(dir.File("twin.out")), reloaded));

  // Where the reloaded report differs from the direct one, the rounding must
  // have changed the decision: another instance chosen, or a CF moved.
  const auto examples = Examples(DataPath(c.test) + ".tes", trained.table.NumInputs + trained.table.NumOutputs);
  const std::vector<std::string> a = Blocks(direct), b = Blocks(reloaded);
  ASSERT_EQ(a.size(), examples.size() + 1);
  ASSERT_EQ(b.size(), a.size());
  std::uint32_t changed = 0;
  for (std::size_t k = 0; k < examples.size(); ++k) {
    if (a[k] == b[k]) continue;
    ++changed;
    const double* x = examples[k].data();
    const std::optional<std::uint32_t> before = ClassifyExample(trained, x), after = ClassifyExample(twin, x);
    ASSERT_TRUE(before && after) << a[k];
    const bool otherInstance = *before != *after;
    const double shift = ConfidenceFactor(trained, *before, x) - ConfidenceFactor(twin, *after, x);
    EXPECT_TRUE(otherInstance || std::fabs(shift) < 1e-4)
        << "example " << k + 1 << " changed without a rounding cause:\n"
        << a[k] << "\n--\n"
        << b[k];
  }
  if (changed == 0) {
    EXPECT_EQ(direct, reloaded);
  }
  std::printf("[ %s: %u of %u rows kept, accuracy %f, %u of %zu examples changed by the rounding ]\n", c.name,
              CountActive(trained.table), trained.table.NumInstances, trainedTest.TestAccuracy, changed,
              examples.size());
}

INSTANTIATE_TEST_SUITE_P(Samples, RoundTrip, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<RoundTripCase>& info) { return info.param.name; });

}  // namespace
}  // namespace velk
