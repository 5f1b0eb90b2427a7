// The runs of a random test drawn first and trained independently: one
// thread and all threads leave the same files (report, size table, every
// pN.tes, Dummy.out, the training log), draw the same display and leave the
// same session; also when VELK-2 after a rule import carries radii from run
// to run.
#include "experiments/random_test_partitions.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "experiments/random_testing.h"
#include "tests/support/test_support.h"

namespace velk {
namespace {

using velk::testing::ReadFile;
using velk::testing::RecordingDisplay;
using velk::testing::SamplePath;
using velk::testing::TempDir;

std::map<std::string, std::string> FilesOf(const TempDir& dir) {
  std::map<std::string, std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
    files[entry.path().filename().string()] = ReadFile(entry.path().string());
  }
  return files;
}

struct Outcome {
  std::map<std::string, std::string> files;
  std::vector<std::string> display;
  std::uint32_t randomState = 0;
  InstanceTable table;
  std::vector<double> accuracies;
};

struct SessionCase {
  const char* name;
  LearnMode mode;
  int rulesImported;
};

class RandomTestThreads : public ::testing::TestWithParam<SessionCase> {};

TEST_P(RandomTestThreads, OneThreadAndAllLeaveTheSameFilesAndSession) {
  const SessionCase& c = GetParam();
  Outcome outcomes[2];
  TempDir dirs[2];
  const unsigned threads[] = {1, 0};
  for (int k = 0; k < 2; ++k) {
    std::filesystem::copy_file(SamplePath("iris.net"), dirs[k].File("iris.net"));
    Workbench wb;
    wb.training.threads = threads[k];
    RecordingDisplay display;
    wb.SetDisplay(&display);
    wb.settings.DisplayInfo = 1;
    wb.settings.LEARN_MODE = c.mode;
    wb.settings.RulesImported = c.rulesImported;
    wb.settings.InstancesBeforeImport = 4;
    wb.settings.PartitionStart = 10;
    wb.settings.PartitionEnd = 90;
    wb.settings.PartitionStep = 40;
    wb.settings.MAX_RUNS = 3;
    wb.RandomState = 12345;  // a session that has run random tests before
    RandomTestFigures figures;
    const Status s = RandomTest(wb, dirs[k].File("iris"), dirs[k].File("result"), figures);
    ASSERT_TRUE(s.ok()) << s.message().text;
    outcomes[k].files = FilesOf(dirs[k]);
    outcomes[k].display = display.calls;
    outcomes[k].randomState = wb.RandomState;
    outcomes[k].table = wb.table;
    for (const auto& size : figures.sizes) {
      for (const auto& run : size.runs) outcomes[k].accuracies.push_back(run.accuracy);
    }
  }
  // iris.net, .log, result.out, .pac, Dummy.out, p0.tes to p2.tes
  EXPECT_EQ(outcomes[0].files.size(), 8u);
  EXPECT_EQ(outcomes[0].files, outcomes[1].files);
  EXPECT_EQ(outcomes[0].display, outcomes[1].display);
  EXPECT_EQ(outcomes[0].randomState, outcomes[1].randomState);
  EXPECT_EQ(outcomes[0].accuracies, outcomes[1].accuracies);
  EXPECT_EQ(outcomes[0].accuracies.size(), 9u);
  const InstanceTable& a = outcomes[0].table;
  const InstanceTable& b = outcomes[1].table;
  EXPECT_EQ(a.NumInstances, b.NumInstances);
  EXPECT_EQ(a.inputValues, b.inputValues);
  EXPECT_EQ(a.radiusValues, b.radiusValues);
  EXPECT_EQ(a.activeFlags, b.activeFlags);
  EXPECT_EQ(a.processedFlags, b.processedFlags);
}

const SessionCase kSessions[] = {
    {"velk1", LearnMode::Velk1, 0},
    {"velk2", LearnMode::Velk2, 0},
    {"velk2_after_a_rule_import", LearnMode::Velk2, 1},
};

INSTANTIATE_TEST_SUITE_P(Sessions, RandomTestThreads, ::testing::ValuesIn(kSessions),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DrawPartition, SpendsTheNumbersOfTakenRows) {
  // A pool of 10 rows, 5 drawn from a fresh generator: 9 numbers spent, rows
  // 9, 2, 6, 0, 7 in that order.
  std::uint32_t state = 1;
  const DrawnPartition p = DrawPartition(state, 10, 5);
  EXPECT_EQ(p.drawn, (std::vector<std::uint32_t>{9, 2, 6, 0, 7}));
  EXPECT_EQ(p.stateBefore, 1u);
  std::uint32_t nine = 1;
  for (int k = 0; k < 9; ++k) nine = nine * 214013u + 2531011u;
  EXPECT_EQ(state, nine);
}

}  // namespace
}  // namespace velk
