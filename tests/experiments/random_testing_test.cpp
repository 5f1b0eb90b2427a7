// Random partition testing: the rows drawn from a fresh generator, the sizes
// run and their truncation, the report, size table and run files, the
// display, and the refusals that keep an experiment from hanging or running
// on stale data.
#include "experiments/random_testing.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <vector>

#include <csignal>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "experiments/random_generator.h"
#include "store/instance_file.h"
#include "store/row_allocation.h"
#include "store/text_format.h"
#include "tests/support/test_support.h"

namespace velk {
namespace {

using velk::testing::FileExists;
using velk::testing::ReadFile;
using velk::testing::RecordingDisplay;
using velk::testing::SameText;
using velk::testing::TempDir;
using velk::testing::WriteFile;

// A data set whose row k has the input k and the output 0, so a drawn row is
// known by its input and every test example is classified correctly.
void WriteNumberedPool(const std::string& base, std::uint32_t rows) {
  std::string text =
      "Rows numbered by their input\n# Inputs 1 Outputs 1\nInstances " + std::to_string(rows) + "\n";
  for (std::uint32_t k = 0; k < rows; ++k) text += std::to_string(k) + " 0\n";
  WriteFile(base + ".net", text);
}

// The line p<run>.tes holds for pool row k of a numbered pool.
std::string NumberedTestLine(std::uint32_t k) { return std::to_string(k) + ".0000  0.0000\n"; }

struct Experiment {
  TempDir dir;
  Workbench wb;
  std::string data = dir.File("pool");
  std::string result = dir.File("result");

  explicit Experiment(std::uint32_t rows, std::uint32_t start, std::uint32_t end, std::uint32_t step = 10,
                      int runs = 1) {
    WriteNumberedPool(data, rows);
    wb.settings.PartitionStart = start;
    wb.settings.PartitionEnd = end;
    wb.settings.PartitionStep = step;
    wb.settings.MAX_RUNS = runs;
  }
  Status Run() { return RandomTest(wb, data, result); }
  std::string File(const std::string& name) const { return ReadFile(dir.File(name)); }
  std::vector<std::uint32_t> TrainingRows() const {
    std::vector<std::uint32_t> rows;
    for (std::uint32_t t = 0; t < wb.table.NumInstances; ++t) {
      rows.push_back(static_cast<std::uint32_t>(wb.table.inputs(t)[0]));
    }
    return rows;
  }
};

TEST(RandomTest, TenPercentOf150DrawsTheDocumentedRowsInOrder) {
  Experiment e(150, 10, 10);
  ASSERT_TRUE(e.Run().ok());
  const std::vector<std::uint32_t> drawn = {9, 32, 16, 100, 80, 76, 122, 92, 87, 35, 45, 104, 19, 23, 139};
  EXPECT_EQ(e.TrainingRows(), drawn);
  // The test part: every row not drawn, in pool order.
  const std::set<std::uint32_t> taken(drawn.begin(), drawn.end());
  std::string expected = "NTestPatterns 135\n";
  for (std::uint32_t k = 0; k < 150; ++k) {
    if (!taken.count(k)) expected += NumberedTestLine(k);
  }
  EXPECT_TRUE(SameText(expected, e.File("p0.tes")));
}

TEST(RandomTest, FiftyPercentOf10SpendsNineRandomNumbers) {
  Experiment e(10, 50, 50);
  ASSERT_TRUE(e.Run().ok());
  EXPECT_EQ(e.TrainingRows(), (std::vector<std::uint32_t>{9, 2, 6, 0, 7}));
  std::uint32_t state = 1;
  for (int k = 0; k < 9; ++k) NextRandom(state);
  EXPECT_EQ(e.wb.RandomState, state);
}

TEST(RandomTest, GeneratorRunsOnWithinASessionAndRestartsInAFreshOne) {
  Experiment e(40, 50, 50);
  ASSERT_TRUE(e.Run().ok());
  const std::string first = e.File("p0.tes");
  ASSERT_TRUE(e.Run().ok());
  EXPECT_NE(e.File("p0.tes"), first);

  Workbench fresh;
  fresh.settings = e.wb.settings;
  ASSERT_TRUE(RandomTest(fresh, e.data, e.result).ok());
  EXPECT_EQ(e.File("p0.tes"), first);
}

// (size × 0.01) × rows, truncated in double arithmetic.
TEST(RandomTest, TrainingPartSizesTruncateTheDoubleProduct) {
  struct Case {
    std::uint32_t rows, size, part;
  };
  const Case cases[] = {{150, 10, 15}, {100, 29, 28}, {100, 58, 57},
                        {100, 57, 57}, {10, 100, 10}, {7, 10, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.size) + " % of " + std::to_string(c.rows));
    Experiment e(c.rows, c.size, c.size);
    ASSERT_TRUE(e.Run().ok());
    if (c.part == 0) {
      // An empty training part runs nothing: no report line, average 0.
      EXPECT_EQ(e.File("result.out"), "Batch Results for data set pool:\n\n");
      EXPECT_EQ(e.File("result.pac"), "1\n10.000000 0.000000\n");
      EXPECT_FALSE(FileExists(e.dir.File("p0.tes")));
      continue;
    }
    EXPECT_EQ(e.wb.table.NumInstances, c.part);
    const std::string tes = e.File("p0.tes");
    EXPECT_EQ(tes.substr(0, tes.find('\n')), "NTestPatterns " + std::to_string(c.rows - c.part));
  }
}

TEST(RandomTest, WholePoolLeavesAnEmptyTestFile) {
  Experiment e(10, 100, 100);
  ASSERT_TRUE(e.Run().ok());
  EXPECT_EQ(e.File("p0.tes"), "NTestPatterns 0\n");
  EXPECT_EQ(e.wb.table.NumInstances, 10u);
}

struct SizesCase {
  const char* name;
  std::uint32_t start, end, step;
  const char* pac;
};

class RandomTestSizes : public ::testing::TestWithParam<SizesCase> {};

TEST_P(RandomTestSizes, RunsEachSizeFromStartToEnd) {
  const SizesCase& c = GetParam();
  Experiment e(10, c.start, c.end, c.step);
  ASSERT_TRUE(e.Run().ok());
  EXPECT_TRUE(SameText(c.pac, e.File("result.pac")));
}

const SizesCase kSizesCases[] = {
    {"EveryThirtyPercent", 10, 90, 30,
     "3\n10.000000 100.000000\n40.000000 100.000000\n70.000000 100.000000\n"},
    {"OneSize", 20, 20, 10, "1\n20.000000 100.000000\n"},
    {"StepBeyondTheEnd", 10, 15, 10, "1\n10.000000 100.000000\n"},
    {"EndBelowStart", 20, 10, 10, "0\n"},
    {"FromNothing", 0, 99, 50, "2\n0.000000 0.000000\n50.000000 100.000000\n"},
};

INSTANTIATE_TEST_SUITE_P(Sizes, RandomTestSizes, ::testing::ValuesIn(kSizesCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(RandomTest, EndBelowStartWritesOnlyTheReportHeader) {
  Experiment e(10, 20, 10);
  ASSERT_TRUE(e.Run().ok());
  EXPECT_EQ(e.File("result.out"), "Batch Results for data set pool:\n\n");
}

TEST(RandomTest, ReportShowsThePartitionLineBeforeEveryRun) {
  Experiment e(10, 50, 50, 10, 3);
  ASSERT_TRUE(e.Run().ok());
  EXPECT_TRUE(
      SameText("Batch Results for data set pool:\n\n"
               "Partition Size 50 %:\n\nRun 1 Accuracy = 100.000\n"
               "Partition Size 50 %:\n\nRun 2 Accuracy = 100.000\n"
               "Partition Size 50 %:\n\nRun 3 Accuracy = 100.000\n"
               "\nAverage Accuracy for 3 runs: 100.000\n\n",
               e.File("result.out")));
  EXPECT_TRUE(FileExists(e.dir.File("p2.tes")));
}

// MAX_RUNS 0 (or below) from a setup file: no runs, no average line, and the
// size table gets 0.000000 instead of the undefined 0/0.
TEST(RandomTest, NoRunsWriteAZeroAverage) {
  for (int runs : {0, -3}) {
    SCOPED_TRACE(runs);
    Experiment e(10, 50, 50, 10, runs);
    ASSERT_TRUE(e.Run().ok());
    EXPECT_EQ(e.File("result.out"), "Batch Results for data set pool:\n\n");
    EXPECT_EQ(e.File("result.pac"), "1\n50.000000 0.000000\n");
    EXPECT_EQ(e.wb.RandomState, 1u);
  }
}

// A data set "sample" of 150 rows in 30 clusters of 5: every row of cluster
// c has the input 1000 c and the output c. A test example is then classified
// correctly exactly when its cluster has a row in the training part, so each
// run's accuracy follows from the rows the generator draws.
void WriteClusteredSample(const std::string& base) {
  std::string text = "Thirty clusters of five\n# Inputs 1 Outputs 1\nInstances 150\n";
  for (std::uint32_t k = 0; k < 150; ++k)
    text += std::to_string(k / 5 * 1000) + " " + std::to_string(k / 5) + "\n";
  WriteFile(base + ".net", text);
}

// The accuracy of the next run on the clustered sample, drawing as the
// generator does: d mod 150, a row already taken spends its number.
double NextClusteredAccuracy(std::uint32_t& state, std::uint32_t part) {
  std::vector<bool> taken(150, false), represented(30, false);
  for (std::uint32_t drawn = 0; drawn < part;) {
    const std::uint32_t row = PartitionDraw(NextRandom(state)) % 150;
    if (taken[row]) continue;
    taken[row] = represented[row / 5] = true;
    ++drawn;
  }
  std::uint32_t errors = 0;
  for (std::uint32_t k = 0; k < 150; ++k) errors += !taken[k] && !represented[k / 5];
  return (1.0 - static_cast<double>(errors) / (150 - part)) * 100.0;
}

TEST(RandomTest, SampleReportAndSizeTableLayout) {
  TempDir dir;
  WriteClusteredSample(dir.File("sample"));
  Workbench wb;
  wb.settings.PartitionStart = 10;
  wb.settings.PartitionEnd = 20;
  wb.settings.MAX_RUNS = 2;
  ASSERT_TRUE(RandomTest(wb, dir.File("sample"), dir.File("result")).ok());

  std::uint32_t state = 1;
  std::string report = "Batch Results for data set sample:\n\n";
  std::string table = "2\n";
  std::vector<double> accuracies;
  for (std::uint32_t size : {10u, 20u}) {
    double sum = 0.0;
    for (int run = 1; run <= 2; ++run) {
      const double accuracy = NextClusteredAccuracy(state, size * 150 / 100);
      report += "Partition Size " + std::to_string(size) + " %:\n\n";
      report += "Run " + std::to_string(run) + " Accuracy = " + Format("%6.3f", accuracy) + "\n";
      sum += accuracy;
      accuracies.push_back(accuracy);
    }
    report += "\nAverage Accuracy for 2 runs: " + Format("%6.3f", sum / 2) + "\n\n";
    table += std::to_string(size) + ".000000 " + Format("%f", sum / 2) + "\n";
  }
  EXPECT_TRUE(SameText(report, ReadFile(dir.File("result.out"))));
  EXPECT_TRUE(SameText(table, ReadFile(dir.File("result.pac"))));
  // The runs of a size differ, so the averages are real quotients.
  EXPECT_NE(accuracies[0], accuracies[1]);
  EXPECT_NE(accuracies[2], accuracies[3]);
  EXPECT_EQ(wb.RandomState, state);
}

// The figures returned are the ones the files show: every run's accuracy
// line, every size's average line and table row; the tested and error counts
// give the accuracy, and training keeps some but not all of the drawn rows.
TEST(RandomTest, ReturnedFiguresAgreeWithTheReportFiles) {
  TempDir dir;
  WriteClusteredSample(dir.File("sample"));
  Workbench wb;
  wb.settings.PartitionStart = 10;
  wb.settings.PartitionEnd = 30;
  wb.settings.MAX_RUNS = 3;
  RandomTestFigures figures;
  ASSERT_TRUE(RandomTest(wb, dir.File("sample"), dir.File("result"), figures).ok());

  ASSERT_EQ(figures.sizes.size(), 3u);
  std::string report = "Batch Results for data set sample:\n\n";
  std::string table = "3\n";
  for (const PartitionSizeFigures& size : figures.sizes) {
    SCOPED_TRACE(size.partitionSize);
    ASSERT_EQ(size.runs.size(), 3u);
    const std::uint32_t part = size.partitionSize * 150 / 100;
    double sum = 0.0;
    for (std::size_t k = 0; k < size.runs.size(); ++k) {
      const RunFigures& run = size.runs[k];
      report += Format("Partition Size %u %%:\n\nRun %zu Accuracy = %6.3f\n", size.partitionSize, k + 1,
                       run.accuracy);
      sum += run.accuracy;
      EXPECT_EQ(run.tested, 150 - part);
      EXPECT_LE(run.errors, run.tested);
      EXPECT_EQ(Format("%6.3f", run.accuracy),
                Format("%6.3f", (1.0 - static_cast<double>(run.errors) / run.tested) * 100.0));
      EXPECT_GT(run.kept, 0u);
      EXPECT_LT(run.kept, part);
    }
    EXPECT_EQ(size.averageAccuracy, sum / 3);
    report += Format("\nAverage Accuracy for 3 runs: %6.3f\n\n", size.averageAccuracy);
    table += Format("%u.000000 %f\n", size.partitionSize, size.averageAccuracy);
  }
  EXPECT_EQ(figures.sizes[0].partitionSize, 10u);
  EXPECT_EQ(figures.sizes[2].partitionSize, 30u);
  EXPECT_TRUE(SameText(report, ReadFile(dir.File("result.out"))));
  EXPECT_TRUE(SameText(table, ReadFile(dir.File("result.pac"))));
  // Some run of the clustered sample misses a cluster, so errors are counted.
  bool anyErrors = false;
  for (const PartitionSizeFigures& size : figures.sizes) {
    for (const RunFigures& run : size.runs) anyErrors = anyErrors || run.errors > 0;
  }
  EXPECT_TRUE(anyErrors);
}

// A test refused before it starts returns no sizes, even into figures that
// held an earlier test's.
TEST(RandomTest, RefusedTestReturnsNoFigures) {
  Experiment e(10, 10, 10);
  RandomTestFigures figures;
  ASSERT_TRUE(RandomTest(e.wb, e.data, e.result, figures).ok());
  ASSERT_EQ(figures.sizes.size(), 1u);
  e.wb.settings.PartitionStep = 0;
  EXPECT_FALSE(RandomTest(e.wb, e.data, e.result, figures).ok());
  EXPECT_TRUE(figures.sizes.empty());
}

// The run files go beside the result file, whatever the current directory.
TEST(RandomTest, RunFilesGoToTheFolderOfTheResult) {
  TempDir dir;
  std::filesystem::create_directory(dir.File("data"));
  std::filesystem::create_directory(dir.File("out"));
  WriteNumberedPool(dir.File("data/pool"), 10);
  Workbench wb;
  wb.settings.PartitionStart = wb.settings.PartitionEnd = 50;
  wb.settings.MAX_RUNS = 2;
  ASSERT_TRUE(RandomTest(wb, dir.File("data/pool"), dir.File("out/result")).ok());
  for (const char* name : {"out/result.out", "out/result.pac", "out/p0.tes", "out/p1.tes", "data/pool.log"}) {
    EXPECT_TRUE(FileExists(dir.File(name))) << name;
  }
  const std::string dummy = ReadFile(dir.File("out/Dummy.out"));
  EXPECT_NE(dummy.find("Number Examples=5, Total Errors=0"), std::string::npos) << dummy;
}

std::vector<std::string> DrawnProgress(const RecordingDisplay& display) {
  std::vector<std::string> calls;
  for (const std::string& call : display.calls) {
    if (call.rfind("SetDisplayColour", 0) != 0) calls.push_back(call);
  }
  return calls;
}

// Only the experiment's own bars and run texts are drawn: loading, training
// and testing run with DisplayInfo off and it comes back on afterwards, also
// after a first size with an empty training part.
TEST(RandomTest, SuspendsDisplayInfoDuringTheRunsAndRestoresIt) {
  for (int displayInfo : {1, 0}) {
    SCOPED_TRACE(displayInfo);
    Experiment e(10, 5, 50, 45, 2);
    RecordingDisplay display;
    e.wb.SetDisplay(&display);
    e.wb.settings.DisplayInfo = displayInfo;
    ASSERT_TRUE(e.Run().ok());
    EXPECT_EQ(e.wb.settings.DisplayInfo, displayInfo);
    const std::string run1 = "ShowText 0,300 19 blue Partition Size 50 %: Run 1 of 2, Accuracy = 100.000 %";
    const std::string run2 = "ShowText 0,300 19 blue Partition Size 50 %: Run 2 of 2, Accuracy = 100.000 %";
    const std::vector<std::string> expected =
        displayInfo ? std::vector<std::string>{"ShowProgress 1 green 5/50",  "ShowProgress 2 white 1/1",
                                               "ShowProgress 1 green 50/50", "ShowProgress 2 white 1/1",
                                               "ShowProgress 2 blue 1/2",    run1,
                                               "ShowProgress 2 blue 2/2",    run2}
                    : std::vector<std::string>{run1, run2};
    EXPECT_EQ(DrawnProgress(display), expected);
  }
}

// A training part larger than the rows the draw can name would never be
// completed: refused before anything is written or drawn.
TEST(RandomTest, RefusesATrainingPartTheDrawCannotComplete) {
  Experiment e(30000, 100, 100);
  ASSERT_TRUE(CreateInstances(e.wb, e.data).ok());
  e.wb.table.inputs(0)[0] = -1.0;
  const Status status = e.Run();
  ASSERT_FALSE(status.ok());
  EXPECT_EQ(status.message().text, "Can not random test \"" + e.data +
                                       ".net\" at partition size 100 %: its training part of 30000 rows is "
                                       "larger than the " +
                                       std::to_string(DrawReach(30000)) +
                                       " of its 30000 rows that the random draw can pick.");
  EXPECT_FALSE(FileExists(e.result + ".out"));
  EXPECT_EQ(e.wb.RandomState, 1u);
  EXPECT_EQ(e.wb.table.inputs(0)[0], -1.0);
}

// Memory running out for the pool: each vector names itself in an "Error"
// box, the test stops and DisplayInfo comes back.
TEST(RandomTest, PoolAllocationFailureNamesTheVector) {
  std::vector<std::string> seen;
  for (long calls = 0; calls < 200; ++calls) {
    Experiment e(10, 50, 50);
    e.wb.settings.DisplayInfo = 1;
    e.wb.rowAllocation.FailAfter(calls);
    const Status status = e.Run();
    EXPECT_EQ(e.wb.settings.DisplayInfo, 1);
    if (status.ok()) break;
    EXPECT_EQ(status.message().caption, "Error");
    EXPECT_EQ(status.message().icon, MessageIcon::Information);
    if (status.message().text.find("Pool") != std::string::npos) seen.push_back(status.message().text);
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"Out of Memory creating Pool Inputs.",
                                            "Out of Memory creating Pool Outputs."}));
}

// A test whose files cannot be written whole (here: beyond a file-size
// limit, as on a full disk) leaves the earlier report and size table byte
// for byte, and says what failed.
TEST(RandomTest, AWriteFailureKeepsTheEarlierReportAndSizeTable) {
  Experiment e(20, 10, 10, 10, 60);
  ASSERT_TRUE(e.Run().ok());
  const std::string report = e.File("result.out");
  const std::string table = e.File("result.pac");
  ASSERT_GT(report.size(), 1200u);  // sixty runs' lines; a test part holds under 400 bytes
  // The limit is set in this process rather than in a forked child: the run
  // above leaves threads behind, and a child forked while one of them holds
  // an allocator lock would wait for it for ever. Beyond the limit a write
  // fails (SIGXFSZ ignored) instead of ending the test.
  std::signal(SIGXFSZ, SIG_IGN);
  rlimit before{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &before), 0);
  const rlimit limit{1000, before.rlim_max};
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
  e.wb.settings.MAX_RUNS = 59;
  const Status status = e.Run();
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &before), 0);
  EXPECT_FALSE(status.ok());
  EXPECT_EQ(status.message().text.rfind("Can not write the ", 0), 0u) << status.message().text;
  EXPECT_EQ(e.File("result.out"), report);
  EXPECT_EQ(e.File("result.pac"), table);
}

struct RefusalCase {
  const char* name;
  void (*arrange)(Experiment&);
  std::string (*message)(const Experiment&);
  bool tableKept;  // refused before the first size loads the data set
};

class RandomTestRefusal : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(RandomTestRefusal, FailsWithAClearMessage) {
  const RefusalCase& c = GetParam();
  Experiment e(10, 50, 50);
  WriteFile(e.dir.File("held.net"), "# Inputs 1 Outputs 1 Instances 2  7 1  8 1");
  ASSERT_TRUE(CreateInstances(e.wb, e.dir.File("held")).ok());
  e.wb.settings.DisplayInfo = 1;
  c.arrange(e);
  const Status status = e.Run();
  ASSERT_FALSE(status.ok());
  EXPECT_EQ(status.message(), (Message{c.message(e), "Failure", MessageIcon::Warning}));
  EXPECT_EQ(e.wb.settings.DisplayInfo, 1);
  if (c.tableKept) {
    EXPECT_EQ(e.wb.table.NumInstances, 2u);
    EXPECT_EQ(e.wb.table.inputs(1)[0], 8.0);
  }
}

const RefusalCase kRefusalCases[] = {
    {"DataSetCannotBeLoaded", [](Experiment& e) { e.data = e.dir.File("missing"); },
     [](const Experiment& e) {
       return "Can not open the instance file \"" + e.dir.File("missing.net") + "\".";
     },
     true},
    {"DataSetIsAFolder",
     [](Experiment& e) {
       std::filesystem::create_directory(e.dir.File("folder.net"));
       e.data = e.dir.File("folder");
     },
     [](const Experiment& e) {
       return "Can not open the instance file \"" + e.dir.File("folder.net") + "\".";
     },
     true},
    {"DataSetTruncated",
     [](Experiment& e) { WriteFile(e.data + ".net", "# Inputs 1 Outputs 1 Instances 3  1 0  2"); },
     [](const Experiment& e) { return "The instance file \"" + e.data + ".net\" ends in example 2 of 3."; },
     true},
    {"ReportCannotBeCreated", [](Experiment& e) { e.result = e.dir.File("missing/result"); },
     [](const Experiment& e) {
       return "Can not write the random testing report \"" + e.dir.File("missing/result.out") + "\".";
     },
     true},
    // A device or folder in a result file's place is refused before anything
    // is written (the device would be written to, a FIFO would block).
    {"ReportOnAFullDisk",
     [](Experiment& e) { std::filesystem::create_symlink("/dev/full", e.result + ".out"); },
     [](const Experiment& e) {
       return "Can not write the random testing report \"" + e.result + ".out\": it is not a regular file.";
     },
     true},
    {"SizeTableOnAFullDisk",
     [](Experiment& e) { std::filesystem::create_symlink("/dev/full", e.result + ".pac"); },
     [](const Experiment& e) {
       return "Can not write the size table \"" + e.result + ".pac\": it is not a regular file.";
     },
     true},
    {"SizeTableCannotBeCreated", [](Experiment& e) { std::filesystem::create_directory(e.result + ".pac"); },
     [](const Experiment& e) {
       return "Can not write the size table \"" + e.result + ".pac\": it is not a regular file.";
     },
     true},
    {"TestFileCannotBeCreated",
     [](Experiment& e) { std::filesystem::create_directory(e.dir.File("p0.tes")); },
     [](const Experiment& e) {
       return "Can not write the partition test file \"" + e.dir.File("p0.tes") + "\": it is not a regular file.";
     },
     false},
    {"SizeBeyondThePool",
     [](Experiment& e) { e.wb.settings.PartitionStart = e.wb.settings.PartitionEnd = 150; },
     [](const Experiment& e) {
       return "Can not random test \"" + e.data +
              ".net\" at partition size 150 %: its training part of 15 rows is larger than the 10 of its 10 "
              "rows that the random draw can pick.";
     },
     true},
    {"StepZero", [](Experiment& e) { e.wb.settings.PartitionStep = 0; },
     [](const Experiment&) {
       return std::string("Can not random test with a partition step of 0 %: the sizes would never advance.");
     },
     true},
    {"ReportNamedLikeTheRunReports", [](Experiment& e) { e.result = e.dir.File("dummy"); },
     [](const Experiment& e) {
       return "Can not write the random testing report to \"" + e.dir.File("dummy.out") +
              "\": every run writes its test report to that file.";
     },
     true},
};

INSTANTIATE_TEST_SUITE_P(Refusals, RandomTestRefusal, ::testing::ValuesIn(kRefusalCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace velk
