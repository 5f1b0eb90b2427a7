// The data sets of a batch trained independently: one thread and all leave
// the same logs, models and report, draw the same batch steps and leave the
// same session table, also when a data set is listed twice and when the list
// stops the batch part-way. (How often a training redraws its own bars
// depends on its threads, as it always has.)
#include "experiments/batch_entry_run.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "experiments/batch_training.h"
#include "tests/support/test_support.h"

namespace velk {
namespace {

using velk::testing::FixturePath;
using velk::testing::ReadFile;
using velk::testing::RecordingDisplay;
using velk::testing::SamplePath;
using velk::testing::TempDir;
using velk::testing::WriteFile;

// Runs each list twice in fresh folders, first on one thread and then with threads set to 0, and
// compares everything the two runs leave. A snapshot of the folder, the filtered display calls,
// the session table and the number of data sets saved are stored per run, so all comparisons wait
// until both are finished. Files are keyed by their path relative to the folder, since the two
// temporary folders have different names.
std::map<std::string, std::string> FilesOf(const TempDir& dir) {
  std::map<std::string, std::string> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(dir.path())) {
    if (entry.is_regular_file()) files[entry.path().lexically_relative(dir.path()).string()] = ReadFile(entry.path());
  }
  return files;
}

// The count is the number the list declares, not the names that follow: "list_ends_early" declares
// 7 and gives two names. The test needs it to pick out the batch steps, which end in "/7" there.
struct ListCase {
  const char* name;
  const char* list;
  int count;
  bool succeeds;
};

class BatchThreads : public ::testing::TestWithParam<ListCase> {};

TEST_P(BatchThreads, OneThreadAndAllLeaveTheSameFilesAndSession) {
  const ListCase& c = GetParam();
  struct Outcome {
    std::map<std::string, std::string> files;
    std::vector<std::string> display;
    InstanceTable table;
    std::size_t saved = 0;
  } outcomes[2];
  TempDir dirs[2];
  const unsigned threads[] = {1, 0};
  // Each run gets its own folder and Workbench, so no model, log or setting of the first can reach
  // the second.
  for (int k = 0; k < 2; ++k) {
    const TempDir& dir = dirs[k];
    for (const char* fixture : {"two_clusters", "three_classes", "one_class"}) {
      std::filesystem::copy_file(FixturePath(std::string("experiments/data/") + fixture + ".net"),
                                 dir.File(std::string(fixture) + ".net"));
    }
    std::filesystem::copy_file(SamplePath("iris.net"), dir.File("iris.net"));
    WriteFile(dir.File("list.bat"), c.list);
    Workbench wb;
    wb.training.threads = threads[k];
    RecordingDisplay display;
    wb.SetDisplay(&display);
    wb.settings.DisplayInfo = 1;
    wb.settings.LEARN_MODE = LearnMode::Velk2;
    wb.DataSetName = "list";
    BatchFigures figures;
    const Status s = BatchTrain(wb, dir.File("list"), dir.File("result"), figures);
    // A batch expected to fail is still recorded and compared, so the part finished before the
    // stop has to agree too.
    EXPECT_EQ(s.ok(), c.succeeds);
    std::vector<std::string> steps;
    for (const std::string& call : display.calls) {
      // Keeps only bar 1 calls whose total is the list's count. The slash belongs to the match:
      // with a count of 4, "0/4" passes and "3/14" does not.
      if (call.rfind("ShowProgress 1 green ", 0) == 0 && call.ends_with("/" + std::to_string(c.count))) {
        steps.push_back(call);
      }
    }
    // Without this, two runs that drew no batch step would compare as equal.
    EXPECT_FALSE(steps.empty());
    outcomes[k] = {FilesOf(dir), steps, wb.table, figures.dataSets.size()};
  }
  EXPECT_EQ(outcomes[0].files, outcomes[1].files);
  EXPECT_EQ(outcomes[0].display, outcomes[1].display);
  EXPECT_EQ(outcomes[0].saved, outcomes[1].saved);
  const InstanceTable& a = outcomes[0].table;
  const InstanceTable& b = outcomes[1].table;
  EXPECT_EQ(a.NumInstances, b.NumInstances);
  EXPECT_EQ(a.radiusValues, b.radiusValues);
  EXPECT_EQ(a.activeFlags, b.activeFlags);
  EXPECT_EQ(a.processedFlags, b.processedFlags);
}

// The first list repeats iris with other sets between, the second repeats three_classes at its two
// ends. In the third, one_class stands after the missing name, so both runs must agree on what is
// left of it.
const ListCase kLists[] = {
    {"four_data_sets", "4\niris\nthree_classes\none_class\niris\n", 4, true},
    {"one_listed_twice", "3\nthree_classes\niris\nthree_classes", 3, true},
    {"stops_at_a_missing_one", "4\niris\nthree_classes\nmissing\none_class\n", 4, false},
    {"list_ends_early", "7\none_class\niris\n", 7, false},
};

INSTANTIATE_TEST_SUITE_P(Lists, BatchThreads, ::testing::ValuesIn(kLists),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace velk
