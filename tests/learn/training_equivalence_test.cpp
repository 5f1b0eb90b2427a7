// The fast training against the literal one on small random tables: radii to
// the bit, flags, NumRemoved and the log text, over both modes, the three
// measures, several parameter values and thread counts, with the spatial
// index and sparse cover lists, and with the sweeps and the matrix alone.
#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "learn/measure_table.h"
#include "learn/reference/literal_training.h"
#include "learn/training.h"
#include "store/file_names.h"
#include "store/instance_file.h"
#include "tests/support/test_support.h"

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
    {0.0, 1.0, 0.001},
};

// Inputs on a coarse grid so that ties, equal distances and borders are
// common; a few tables take arbitrary values instead. Outputs from a few
// classes, or spread so that DELTA decides agreement.
void FillRandomTable(Workbench& wb, std::mt19937& rng, std::uint32_t rows) {
  std::uniform_int_distribution<std::uint32_t> inputsDist(0, 4);
  std::uniform_int_distribution<std::uint32_t> outputsDist(0, 2);
  const std::uint32_t numInputs = inputsDist(rng);
  const std::uint32_t numOutputs = outputsDist(rng);
  wb.table.Reshape(numInputs, numOutputs, rows);
  ResetInstanceFlags(wb.table);
  const bool grid = rng() % 4 != 0;
  const bool classes = rng() % 3 != 0;
  std::uniform_int_distribution<int> cell(0, 6);
  std::uniform_real_distribution<double> real(-2.0, 2.0);
  for (std::uint32_t k = 0; k < rows; ++k) {
    for (std::uint32_t f = 0; f < numInputs; ++f) {
      wb.table.inputs(k)[f] = grid ? cell(rng) * 0.25 : static_cast<double>(static_cast<float>(real(rng)));
    }
    for (std::uint32_t o = 0; o < numOutputs; ++o) {
      wb.table.outputs(k)[o] = classes ? static_cast<double>(rng() % 3) : static_cast<double>(static_cast<float>(real(rng)));
    }
    for (std::uint32_t f = 0; f < numInputs; ++f) wb.table.radii(k)[f] = static_cast<double>(rng() % 5) * 0.5;
  }
  // Some tables come from an earlier training or load: rows already removed
  // or kept, and rows imported from rules.
  if (rng() % 3 == 0) {
    for (std::uint32_t k = 0; k < rows; ++k) {
      const std::uint32_t r = rng() % 8;
      if (r == 0) wb.table.active(k) = 0;
      if (r == 1) wb.table.processed(k) = 1;
    }
  }
  if (rng() % 3 == 0) {
    wb.settings.RulesImported = 1;
    wb.settings.InstancesBeforeImport = rows == 0 ? 0 : static_cast<std::uint32_t>(rng() % (rows + 1));
  }
}

void CopyTable(const Workbench& from, Workbench& to) {
  to.table = from.table;
  to.settings = from.settings;
  to.DataSetName = from.DataSetName;
}

bool SameBits(const std::vector<double>& a, const std::vector<double>& b) {
  return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0);
}

// What the display shows at the end: the title, and for each bar its last
// caption and the last fill drawn after it. The fast training may draw a bar
// less often, but must leave it where the per-row calls leave it.
std::string FinalDisplay(const std::vector<std::string>& calls) {
  std::string title;
  std::string caption[3];
  std::string fill[3];
  std::string colour;
  for (const std::string& call : calls) {
    if (call.rfind("ShowTitle", 0) == 0) {
      title = call;
      for (int b = 1; b <= 2; ++b) caption[b] = fill[b] = "";
    } else if (call.rfind("ShowCaption ", 0) == 0) {
      const int b = call[12] - '0';
      caption[b] = call;
      fill[b] = "";
    } else if (call.rfind("ShowProgress ", 0) == 0) {
      fill[call[13] - '0'] = call;
    } else if (call.rfind("SetDisplayColour", 0) == 0) {
      colour = call;
    }
  }
  return title + "|" + caption[1] + "|" + fill[1] + "|" + caption[2] + "|" + fill[2] + "|" + colour;
}

struct Configuration {
  const char* name;
  unsigned threads;
  std::size_t maxOutputClasses;  // 0: agreement always tested pair by pair
  std::size_t coverMatrixBytes;  // 0: no coverage matrix
  bool indexes = true;           // false: the sweeps and the matrix only
  bool vectorUnit = true;        // false: the portable code
  std::size_t coverListPairsPerRow = 0;  // 0: coverage counted on demand, never listed
};

const Configuration kConfigurations[] = {
    {"one_thread", 1, 256, std::size_t{1} << 30},
    {"three_threads", 3, 256, std::size_t{1} << 30},
    {"eight_threads", 8, 256, std::size_t{1} << 30},
    {"pairwise_agreement", 4, 0, std::size_t{1} << 30},
    {"two_classes_at_most", 2, 2, std::size_t{1} << 30},
    {"without_matrix", 3, 256, 0},
    {"without_matrix_pairwise", 1, 0, 0},
    {"sweeps_only", 3, 256, std::size_t{1} << 30, false},
    {"sweeps_only_without_matrix", 2, 256, 0, false},
    {"portable_code", 3, 256, std::size_t{1} << 30, true, false},
    {"cover_lists", 4, 256, std::size_t{1} << 30, true, true, std::size_t{1} << 20},
    {"cover_lists_pairwise", 1, 0, std::size_t{1} << 30, true, true, std::size_t{1} << 20},
    {"cover_lists_within_budget", 3, 256, std::size_t{1} << 30, true, true, 4},
};

// Every named measure, then one number outside the table (every distance 0).
std::vector<Metric> MeasuresAndOneOutside() {
  std::vector<Metric> measures;
  for (const NamedMeasure& m : kMeasureNames) measures.push_back(m.number);
  measures.push_back(static_cast<Metric>(kMeasureNames.size()));
  return measures;
}

class TrainingEquivalence : public ::testing::TestWithParam<Configuration> {
 protected:
  static TrainingOptions Options() {
    TrainingTuning tuning;
    tuning.maxOutputClasses = GetParam().maxOutputClasses;
    tuning.coverMatrixBytes = GetParam().coverMatrixBytes;
    tuning.indexes = GetParam().indexes;
    tuning.vectorUnit = GetParam().vectorUnit;
    tuning.coverListPairsPerRow = GetParam().coverListPairsPerRow;
    // The index on tables of any size.
    tuning.indexBaseRows = 0;
    tuning.indexRowsPerInput = 0;
    tuning.cityBlockRowsPerInput = 0;
    // Trees several levels deep on tables of a few hundred rows.
    tuning.indexLeafRows = 6;
    tuning.codedLeafRows = 6;
    tuning.coverageLeafRows = 3;
    return TrainingOptions{GetParam().threads, tuning};
  }
};

TEST_P(TrainingEquivalence, RandomTablesMatchTheLiteralTraining) {
  testing::TempDir dir;
  std::mt19937 rng(20261222u);
  for (int round = 0; round < 60; ++round) {
    for (LearnMode mode : {LearnMode::Velk1, LearnMode::Velk2}) {
      for (const Metric measure : MeasuresAndOneOutside()) {
        const Parameters& p = kParameters[static_cast<std::size_t>(round) % std::size(kParameters)];
        Workbench literal;
        literal.settings.LEARN_MODE = mode;
        literal.settings.DistanceMeasure = measure;
        literal.settings.ALPHA = p.ALPHA;
        literal.settings.DELTA = p.DELTA;
        literal.settings.EPSILON = p.EPSILON;
        literal.settings.DisplayInfo = round % 2;
        // Now and then a table of several chunks and tiles of the sweeps.
        const std::uint32_t rows = static_cast<std::uint32_t>(round % 15 == 14 ? 250 + rng() % 500 : rng() % 90);
        FillRandomTable(literal, rng, rows);
        Workbench fast;
        fast.training = Options();
        CopyTable(literal, fast);
        SCOPED_TRACE(::testing::Message() << "round " << round << " mode " << Number(mode) << " measure " << Number(measure)
                                          << " rows " << rows << " inputs " << literal.table.NumInputs);

        testing::RecordingDisplay literalDisplay;
        testing::RecordingDisplay fastDisplay;
        literal.SetDisplay(&literalDisplay);
        fast.SetDisplay(&fastDisplay);
        // Two trainings in a row: the second starts from the first's flags.
        for (int training = 0; training < 2; ++training) {
          TrainingFigures literalTrained;
          TrainingFigures fastTrained;
          ASSERT_TRUE(reference::LiteralTrainInstances(literal, dir.File("literal"), &literalTrained).ok());
          ASSERT_TRUE(TrainInstances(fast, dir.File("fast"), &fastTrained).ok());
          ASSERT_TRUE(SameBits(literal.table.radiusValues, fast.table.radiusValues));
          ASSERT_EQ(literal.table.activeFlags, fast.table.activeFlags);
          ASSERT_EQ(literal.table.processedFlags, fast.table.processedFlags);
          ASSERT_EQ(literalTrained.NumRemoved, fastTrained.NumRemoved);
          ASSERT_TRUE(testing::SameText(testing::ReadFile(dir.File("literal.log")), testing::ReadFile(dir.File("fast.log"))));
          ASSERT_EQ(FinalDisplay(literalDisplay.calls), FinalDisplay(fastDisplay.calls));
        }
      }
    }
  }
}

TEST(TrainingEquivalenceOnSamples, IrisMatchesTheLiteralTrainingInEveryModeAndMeasure) {
  testing::TempDir dir;
  for (LearnMode mode : {LearnMode::Velk1, LearnMode::Velk2}) {
    for (const NamedMeasure& named : kMeasureNames) {
      const Metric measure = named.number;
      SCOPED_TRACE(::testing::Message() << "mode " << Number(mode) << " measure " << Number(measure));
      Workbench literal;
      Workbench fast;
      ASSERT_TRUE(CreateInstances(literal, testing::SamplePath("iris")).ok());
      ASSERT_TRUE(CreateInstances(fast, testing::SamplePath("iris")).ok());
      for (Workbench* wb : {&literal, &fast}) {
        wb->settings.LEARN_MODE = mode;
        wb->settings.DistanceMeasure = measure;
      }
      ASSERT_TRUE(reference::LiteralTrainInstances(literal, dir.File("literal")).ok());
      TrainingFigures fastTrained;
      ASSERT_TRUE(TrainInstances(fast, dir.File("fast"), &fastTrained).ok());
      EXPECT_GT(fastTrained.NumRemoved, 0u);
      EXPECT_TRUE(SameBits(literal.table.radiusValues, fast.table.radiusValues));
      EXPECT_EQ(literal.table.activeFlags, fast.table.activeFlags);
      EXPECT_EQ(literal.table.processedFlags, fast.table.processedFlags);
      EXPECT_TRUE(testing::SameText(testing::ReadFile(dir.File("literal.log")), testing::ReadFile(dir.File("fast.log"))));
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Configurations, TrainingEquivalence, ::testing::ValuesIn(kConfigurations),
                         [](const ::testing::TestParamInfo<Configuration>& info) { return info.param.name; });

}  // namespace
}  // namespace velk
