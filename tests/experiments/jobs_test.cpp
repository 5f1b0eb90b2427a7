// Runs split into jobs against the same runs in one process: every file the
// run leaves, byte for byte, the generator and the session's table; and the
// merge's refusals of results that are missing, damaged or from another plan.
#include "experiments/jobs/jobs.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <sstream>
#include <string>

#include "experiments/jobs/batch_jobs.h"
#include "experiments/batch_training.h"
#include "experiments/cross_validation.h"
#include "experiments/jobs/cross_validation_jobs.h"
#include "experiments/jobs/job_files.h"
#include "experiments/jobs/random_test_jobs.h"
#include "experiments/random_testing.h"
#include "tests/support/test_support.h"

namespace velk {
namespace {

using velk::testing::FixturePath;
using velk::testing::ReadFile;
using velk::testing::SamplePath;
using velk::testing::SameText;
using velk::testing::TempDir;
using velk::testing::WriteFile;

// Recognises the files of the job machinery by suffix. The tests keep the jobs base in the same
// folder as the results, so the split folder holds files that the single run never makes. Without
// this filter every comparison of the two folders would stop at the list of names.
bool IsJobFile(const std::filesystem::path& file) {
  const std::string name = file.filename().string();
  return name.ends_with(".jobs") || name.ends_with(".plan") || name.ends_with(".result");
}

// Every file of a folder but the job files, by name.
std::map<std::string, std::string> RunFiles(const std::filesystem::path& folder) {
  // The map is sorted by name, so the unspecified order of the directory iterator can not affect a
  // comparison. Subfolders are not entered.
  std::map<std::string, std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (entry.is_regular_file() && !IsJobFile(entry.path())) {
      files[entry.path().filename().string()] = ReadFile(entry.path().string());
    }
  }
  return files;
}

// Compares the two folders in two steps, first the names and then the contents. Input files such
// as the data set are compared too, so a test must put the same inputs in both folders.
void ExpectSameFiles(const TempDir& single, const TempDir& split) {
  const auto expected = RunFiles(single.path());
  const auto actual = RunFiles(split.path());
  std::vector<std::string> names, splitNames;
  for (const auto& [name, text] : expected) names.push_back(name);
  for (const auto& [name, text] : actual) splitNames.push_back(name);
  // This has to be an ASSERT: the loop below calls at() with each expected name, which throws when
  // the split folder lacks it. The ASSERT leaves only this helper, and the calling test goes on.
  ASSERT_EQ(names, splitNames);
  for (const auto& [name, text] : expected) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(SameText(text, actual.at(name)));
  }
}

// Compares what a later command in the session could see: the generator's state and the instance
// table with the flags of each row. The values are compared exactly, with no tolerance.
void ExpectSameSession(const Workbench& single, const Workbench& split) {
  EXPECT_EQ(split.RandomState, single.RandomState);
  const InstanceTable& a = single.table;
  const InstanceTable& b = split.table;
  // Stops here on a different row count, because the loop below uses the row numbers of one table
  // to index the other.
  ASSERT_EQ(b.NumInstances, a.NumInstances);
  EXPECT_EQ(b.NumInputs, a.NumInputs);
  EXPECT_EQ(b.inputValues, a.inputValues);
  EXPECT_EQ(b.radiusValues, a.radiusValues);
  EXPECT_EQ(b.outputValues, a.outputValues);
  for (std::uint32_t k = 0; k < a.NumInstances; ++k) {
    EXPECT_EQ(b.active(k), a.active(k)) << k;
    EXPECT_EQ(b.processed(k), a.processed(k)) << k;
  }
}

// Runs every job of the list in this process, as an engine would one by one.
Status RunAllAndMerge(Workbench& wb, const JobPlan& plan, const std::string& jobsBase, MergedJobs& merged) {
  if (Status s = WriteJobs(plan, "/usr/bin/velk", jobsBase); !s) return s;
  // Jobs are numbered from 1 up to and including JobCount(), and a plan without jobs goes straight
  // to the merge.
  for (std::uint32_t job = 1; job <= plan.JobCount(); ++job) {
    (void)RunJob(jobsBase, job);  // a job's own failure comes back through the merge
  }
  return MergeJobs(wb, jobsBase, merged);
}

// One setup of a random test: start, end and step give the partition sizes in percent, and runs is
// the number of runs at each size.
struct RandomTestCase {
  const char* name;
  LearnMode mode;
  Metric measure;
  std::uint32_t start, end, step;
  int runs;
};

// The sizes run from start to end inclusive. The first case takes 10, 50 and 90 %, the second 20,
// 40 and 60 % with two runs each, so six runs. The last three cover the edges: a size of 0 % whose
// training part is empty, an end below the start that gives no size, and sizes that have no runs.
constexpr RandomTestCase kRandomTests[] = {
    {"Velk1ThreeSizes", LearnMode::Velk1, Metric::CityBlock, 10, 90, 40, 1},
    {"Velk2TwoRunsEach", LearnMode::Velk2, Metric::Euclidean, 20, 60, 20, 2},
    {"EmptyFirstSize", LearnMode::Velk1, Metric::Chebyshev, 0, 50, 50, 2},
    {"NoSizes", LearnMode::Velk1, Metric::CityBlock, 60, 40, 10, 1},
    {"NoRuns", LearnMode::Velk2, Metric::CityBlock, 10, 30, 10, 0},
};

class RandomTestJobs : public ::testing::TestWithParam<RandomTestCase> {};

// Two random tests in a row, so the second also shows where the merge left
// the generator.
TEST_P(RandomTestJobs, LeaveTheFilesAndTheSessionOfTheTestInOneProcess) {
  const RandomTestCase& c = GetParam();
  TempDir single, split;
  Workbench one, jobs;
  // Both sessions get identical settings, so a difference found later comes from splitting the
  // run.
  for (Workbench* wb : {&one, &jobs}) {
    wb->settings.LEARN_MODE = c.mode;
    wb->settings.DistanceMeasure = c.measure;
    wb->settings.PartitionStart = c.start;
    wb->settings.PartitionEnd = c.end;
    wb->settings.PartitionStep = c.step;
    wb->settings.MAX_RUNS = c.runs;
  }
  // Each side needs its own copy, since a run also writes its training log beside the data set.
  std::filesystem::copy_file(SamplePath("iris.net"), single.File("iris.net"));
  std::filesystem::copy_file(SamplePath("iris.net"), split.File("iris.net"));
  // Both passes use the same folders and sessions. The second overwrites the partition test files
  // of the first, while the report names and the jobs base differ by pass, so the files of both
  // passes are compared at the end.
  for (const char* result : {"first", "second"}) {
    SCOPED_TRACE(result);
    RandomTestFigures expected;
    ASSERT_TRUE(RandomTest(one, single.File("iris"), single.File(result), expected).ok());
    JobPlan plan;
    ASSERT_TRUE(PlanRandomTestJobs(jobs, split.File("iris"), split.File(result), plan).ok());
    // Checked before any job has run: planning alone must advance the generator as far as the
    // whole test does, because the partitions are drawn while planning.
    EXPECT_EQ(jobs.RandomState, one.RandomState) << "the plan draws what the test draws";
    MergedJobs merged;
    ASSERT_TRUE(RunAllAndMerge(jobs, plan, split.File(std::string(result) + "-jobs"), merged).ok());
    ExpectSameFiles(single, split);
    ExpectSameSession(one, jobs);
    ASSERT_EQ(merged.randomTest.sizes.size(), expected.sizes.size());
    for (std::size_t s = 0; s < expected.sizes.size(); ++s) {
      // Compared for equality and not nearness: a figure that went through a result file has to
      // come back as exactly the same number.
      EXPECT_EQ(merged.randomTest.sizes[s].averageAccuracy, expected.sizes[s].averageAccuracy);
      EXPECT_EQ(merged.randomTest.sizes[s].runs.size(), expected.sizes[s].runs.size());
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, RandomTestJobs, ::testing::ValuesIn(kRandomTests),
                         [](const auto& info) { return std::string(info.param.name); });

// With VELK-2 after a rule import the radii carry over from run to run, so a run depends on the
// one before it and can not become a job of its own. The plan has to refuse this.
TEST(RandomTestJobs, AreRefusedWhenEachRunStartsFromTheRadiiBeforeIt) {
  TempDir dir;
  Workbench wb;
  wb.settings.LEARN_MODE = LearnMode::Velk2;
  wb.settings.RulesImported = 1;
  std::filesystem::copy_file(SamplePath("iris.net"), dir.File("iris.net"));
  JobPlan plan;
  const Status s = PlanRandomTestJobs(wb, dir.File("iris"), dir.File("r"), plan);
  ASSERT_FALSE(s.ok());
  EXPECT_NE(s.message().text.find("rule import"), std::string::npos);
  // A fresh session starts at state 1. Finding it unchanged shows that the refusal came before any
  // partition was drawn, so a later random test still gets its usual rows.
  EXPECT_EQ(wb.RandomState, 1u);
}

void CopyFixture(const std::string& fixture, const std::string& to) {
  std::filesystem::copy_file(FixturePath("experiments/data/" + fixture + ".net"), to + ".net");
}

struct BatchCase {
  const char* name;
  const char* list;
};

// A list is a count followed by names. The second case names a data set that no folder holds, and
// the third promises four names but gives two and lacks the final newline.
constexpr BatchCase kBatches[] = {
    {"WholeList", "3\nset1\nset2\nset3\n"},
    {"StopsAtAMissingDataSet", "3\nset1\nmissing\nset3\n"},
    {"ListEndsEarly", "4\nset2\nset3"},
    {"NoDataSets", "0\n"},
};

class BatchJobs : public ::testing::TestWithParam<BatchCase> {};

// The run in one process sets the expectation, be it success or failure. Planning must succeed
// even for a list that can not be completed, so a failure of the batch has to come out of the
// merge.
TEST_P(BatchJobs, LeaveTheFilesAndTheOutcomeOfTheBatchInOneProcess) {
  TempDir single, split;
  Workbench one, jobs;
  one.settings.LEARN_MODE = jobs.settings.LEARN_MODE = LearnMode::Velk2;
  for (const TempDir* dir : {&single, &split}) {
    CopyFixture("two_clusters", dir->File("set1"));
    CopyFixture("three_classes", dir->File("set2"));
    CopyFixture("one_class", dir->File("set3"));
    WriteFile(dir->File("runs.bat"), GetParam().list);
  }
  BatchFigures expected;
  const Status alone = BatchTrain(one, single.File("runs"), single.File("result"), expected);
  JobPlan plan;
  ASSERT_TRUE(PlanBatchJobs(jobs, split.File("runs"), split.File("result"), plan).ok());
  MergedJobs merged;
  const Status status = RunAllAndMerge(jobs, plan, split.File("runs-jobs"), merged);
  ASSERT_EQ(status.ok(), alone.ok());
  if (!alone.ok()) {
    // The same message, naming the list in its own folder.
    std::string text = status.message().text;
    const std::string folder = split.path().string();
    // The two temporary folders have different paths, so the split folder's path is swapped for
    // the single one before comparing. Only the first occurrence is replaced.
    if (const auto at = text.find(folder); at != std::string::npos) text.replace(at, folder.size(), single.path().string());
    EXPECT_EQ(text, alone.message().text);
    EXPECT_EQ(status.message().caption, alone.message().caption);
  }
  // Reached after a failed batch as well: the files and session left by the part that did run must
  // also agree.
  ExpectSameFiles(single, split);
  ExpectSameSession(one, jobs);
  ASSERT_EQ(merged.batch.dataSets.size(), expected.dataSets.size());
  for (std::size_t k = 0; k < expected.dataSets.size(); ++k) {
    EXPECT_EQ(merged.batch.dataSets[k].kept, expected.dataSets[k].kept);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, BatchJobs, ::testing::ValuesIn(kBatches),
                         [](const auto& info) { return std::string(info.param.name); });

// Runs once with seeded folds and once with folds read from a file. Files and the number of folds
// are compared, but not the session.
TEST(CrossValidationJobs, LeaveTheFilesOfTheCrossValidationInOneProcess) {
  for (const bool fromFile : {false, true}) {
    SCOPED_TRACE(fromFile ? "fold file" : "seeded folds");
    TempDir single, split;
    Workbench one, jobs;
    FoldChoice choice;
    choice.folds = 4;
    choice.seed = 7;
    if (fromFile) {
      std::string folds;
      // Writes one fold number per row, cycling through 1, 2 and 3: rows 0, 1, 2, 3 get 1, 2, 3,
      // 1. Over 150 rows each fold holds 50.
      for (int k = 0; k < 150; ++k) folds += std::to_string(k % 3 + 1) + "\n";
      WriteFile(single.File("iris.folds"), folds);
      choice.foldFile = single.File("iris.folds");
    }
    std::filesystem::copy_file(SamplePath("iris.net"), single.File("iris.net"));
    std::filesystem::copy_file(SamplePath("iris.net"), split.File("iris.net"));
    // The plan still reads the fold file through choice.foldFile, which points into the single
    // folder. This copy only makes the two folders list the same names.
    if (fromFile) std::filesystem::copy_file(choice.foldFile, split.File("iris.folds"));
    CrossValidationFigures expected;
    ASSERT_TRUE(CrossValidate(one, single.File("iris"), single.File("cv"), choice, expected).ok());
    JobPlan plan;
    ASSERT_TRUE(PlanCrossValidationJobs(jobs, split.File("iris"), split.File("cv"), choice, plan).ok());
    MergedJobs merged;
    ASSERT_TRUE(RunAllAndMerge(jobs, plan, split.File("cv-jobs"), merged).ok());
    EXPECT_EQ(merged.crossValidation.folds.size(), expected.folds.size());
    ExpectSameFiles(single, split);
  }
}

// The iris sample with its class moved to the first column, so that only
// the session's `class` choice finds it.
std::string IrisClassFirst() {
  std::istringstream in(ReadFile(SamplePath("iris.csv")));
  std::string text, line;
  while (std::getline(in, line)) {
    // A carriage return left at the end would move with the class into the middle of the line.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // A blank line has no comma to split at and would turn into a line holding just a comma.
    if (line.empty()) continue;
    const auto comma = line.rfind(',');
    // Moves the last field to the front: "1,2,x" becomes "x,1,2".
    text += line.substr(comma + 1) + "," + line.substr(0, comma) + "\n";
  }
  return text;
}

DataOptions ClassFirstOptions() {
  DataOptions options;
  // The text before the first comma is the first field of the first line, which is the heading of
  // the moved class column.
  options.className = IrisClassFirst().substr(0, IrisClassFirst().find(','));
  options.outputs = OutputEncoding::OneHot;
  options.scale = ScalingKind::None;
  return options;
}

// A random test, a batch and a cross-validation of CSV data read with
// choices other than the defaults: the jobs read the data as the run in one
// process does.
TEST(JobsOfCsvData, LeaveTheFilesOfTheRunInOneProcess) {
  const DataOptions options = ClassFirstOptions();
  enum class Kind { RandomTest, Batch, CrossValidation };
  for (const Kind kind : {Kind::RandomTest, Kind::Batch, Kind::CrossValidation}) {
    SCOPED_TRACE(static_cast<int>(kind));
    TempDir single, split;
    Workbench one, jobs;
    for (Workbench* wb : {&one, &jobs}) {
      wb->settings.LEARN_MODE = LearnMode::Velk2;
      wb->settings.PartitionStart = 30;
      wb->settings.PartitionEnd = 70;
      wb->settings.PartitionStep = 40;
      wb->named.options = options;
    }
    for (const TempDir* dir : {&single, &split}) {
      WriteFile(dir->File("iris.csv"), IrisClassFirst());
      const std::string iris = IrisClassFirst();
      std::size_t end = 0;
      // Each step moves end just past the next newline, so after 60 steps the prefix holds the
      // first 60 lines, heading included. For "ab\ncd\n" two steps give 3 and then 6.
      for (int line = 0; line < 60; ++line) end = iris.find('\n', end) + 1;
      WriteFile(dir->File("half.csv"), iris.substr(0, end));
      WriteFile(dir->File("runs.bat"), "2\niris.csv\nhalf.csv\n");
    }
    JobPlan plan;
    switch (kind) {
      case Kind::RandomTest: {
        RandomTestFigures figures;
        ASSERT_TRUE(RandomTest(one, single.File("iris.csv"), single.File("r"), figures).ok());
        ASSERT_TRUE(PlanRandomTestJobs(jobs, split.File("iris.csv"), split.File("r"), plan).ok());
        break;
      }
      case Kind::Batch: {
        BatchFigures figures;
        ASSERT_TRUE(BatchTrain(one, single.File("runs"), single.File("r"), figures).ok());
        ASSERT_TRUE(PlanBatchJobs(jobs, split.File("runs"), split.File("r"), plan).ok());
        break;
      }
      case Kind::CrossValidation: {
        FoldChoice choice;
        choice.folds = 3;
        CrossValidationFigures figures;
        ASSERT_TRUE(CrossValidate(one, single.File("iris.csv"), single.File("cv"), choice, figures).ok());
        ASSERT_TRUE(PlanCrossValidationJobs(jobs, split.File("iris.csv"), split.File("cv"), choice, plan).ok());
        break;
      }
    }
    EXPECT_EQ(plan.dataOptions, options);
    // The session that merges has the defaults: the plan's choices decide.
    Workbench merging;
    ASSERT_TRUE(WriteJobs(plan, "/usr/bin/velk", split.File("jobs")).ok());
    // Unlike RunAllAndMerge, this stops at the first job that fails, so the fault shows at its job
    // and not in the merge.
    for (std::uint32_t job = 1; job <= plan.JobCount(); ++job) ASSERT_TRUE(RunJob(split.File("jobs"), job).ok());
    MergedJobs merged;
    ASSERT_TRUE(MergeJobs(merging, split.File("jobs"), merged).ok());
    ExpectSameFiles(single, split);
    if (kind == Kind::CrossValidation) {
      // The class name as a field of its own shows that the moved column was read as the class.
      EXPECT_NE(ReadFile(split.File("cv.matrix.csv")).find(",Iris-setosa,"), std::string::npos);
      EXPECT_NE(ReadFile(split.File("cv.cv.predictions.csv")).find(",Iris-setosa,yes\r\n"), std::string::npos);
    } else {
      // The merging session began with default settings, yet must end with the table, generator
      // and schema of the session that ran the whole test.
      ExpectSameSession(one, merging);
      EXPECT_EQ(merging.named.schema, one.named.schema);
    }
  }
}

// Reads three versions of one plan text: as written, with the data line removed, and with an
// unknown encoding name.
TEST(JobPlanFile, CarriesTheDataChoicesAndReadsAPlanWithoutThemAsTheDefaults) {
  JobPlan plan;
  plan.kind = JobKind::Batch;
  plan.source = "/data/runs";
  plan.entries = {"a.csv"};
  plan.dataOptions = ClassFirstOptions();
  plan.dataOptions.missing = MissingValues::Drop;
  std::ostringstream text;
  WriteJobPlan(text, plan);
  JobPlan read;
  std::istringstream in(text.str());
  ASSERT_TRUE(ReadJobPlan(in, "p.plan", read).ok());
  EXPECT_EQ(read.dataOptions, plan.dataOptions);

  std::string old = text.str();
  const auto data = old.find("\ndata ");
  ASSERT_NE(data, std::string::npos);
  // data is the position of the newline before the line. Erasing from data + 1 up to and including
  // the next newline removes exactly that line: with newlines at 10 and 30, the 20 characters 11
  // to 30 go.
  old.erase(data + 1, old.find('\n', data + 1) - data);
  std::istringstream oldIn(old);
  // Fills the target with choices other than the defaults, so the check below passes only if
  // reading resets them.
  read.dataOptions = plan.dataOptions;
  ASSERT_TRUE(ReadJobPlan(oldIn, "p.plan", read).ok());
  EXPECT_EQ(read.dataOptions, DataOptions{});
  EXPECT_EQ(read.entries, plan.entries);

  std::string bad = text.str();
  // The new name is also six characters long, so the length prefix stays right and only the name
  // itself can cause the refusal.
  bad.replace(bad.find("6:onehot"), 8, "6:twohot");
  std::istringstream badIn(bad);
  EXPECT_FALSE(ReadJobPlan(badIn, "p.plan", read).ok());
}

// A planned random test whose jobs have all run, in its own folder.
struct FinishedJobs {
  // Must stay declared before jobs, whose initializer calls dir.File(); members are initialized in
  // order of declaration.
  TempDir dir;
  Workbench wb;
  JobPlan plan;
  std::string jobs = dir.File("run");

  // Uses EXPECT because the ASSERT macros return from the function, which a constructor does not
  // allow.
  FinishedJobs() {
    wb.settings.PartitionStart = 30;
    wb.settings.PartitionEnd = 60;
    wb.settings.PartitionStep = 30;
    std::filesystem::copy_file(SamplePath("iris.net"), dir.File("iris.net"));
    EXPECT_TRUE(PlanRandomTestJobs(wb, dir.File("iris"), dir.File("r"), plan).ok());
    EXPECT_TRUE(WriteJobs(plan, "velk", jobs).ok());
    for (std::uint32_t job = 1; job <= plan.JobCount(); ++job) EXPECT_TRUE(RunJob(jobs, job).ok());
  }
};

TEST(MergeJobs, RefusesResultsItCanNotUseAndWritesNothing) {
  struct Case {
    const char* name;
    void (*spoil)(FinishedJobs&);
    const char* message;
  };
  // Each entry spoils one thing in an otherwise complete set of jobs. For the changed data set a
  // single added space is enough, though it alters no value.
  const Case cases[] = {
      {"missing", [](FinishedJobs& f) { std::filesystem::remove(JobResultFile(f.jobs, 2)); }, "has not finished"},
      {"truncated",
       [](FinishedJobs& f) {
         const std::string file = JobResultFile(f.jobs, 1);
         const std::string text = ReadFile(file);
         WriteFile(file, text.substr(0, text.size() / 2));
       },
       "is damaged at line"},
      {"from another plan",
       [](FinishedJobs& f) {
         // Builds a result that is complete in itself but belongs to a plan with two runs per
         // size, then puts it in the place of job 1's result.
         f.wb.settings.MAX_RUNS = 2;
         JobPlan other;
         EXPECT_TRUE(PlanRandomTestJobs(f.wb, f.dir.File("iris"), f.dir.File("r"), other).ok());
         EXPECT_TRUE(WriteJobs(other, "velk", f.dir.File("other")).ok());
         EXPECT_TRUE(RunJob(f.dir.File("other"), 1).ok());
         std::filesystem::copy_file(JobResultFile(f.dir.File("other"), 1), JobResultFile(f.jobs, 1),
                                    std::filesystem::copy_options::overwrite_existing);
       },
       "belongs to another plan"},
      {"data set changed",
       [](FinishedJobs& f) { WriteFile(f.dir.File("iris.net"), ReadFile(f.dir.File("iris.net")) + " "); },
       "changed after its jobs were planned"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FinishedJobs finished;
    c.spoil(finished);
    Workbench session;
    MergedJobs merged;
    const Status s = MergeJobs(session, finished.jobs, merged);
    ASSERT_FALSE(s.ok());
    EXPECT_NE(s.message().text.find(c.message), std::string::npos) << s.message().text;
    // The jobs have already run at this point, so the absence of the report and the first test
    // file shows that these are left to the merge, and that a refused merge does not start on
    // them.
    EXPECT_FALSE(velk::testing::FileExists(finished.dir.File("r.out")));
    EXPECT_FALSE(velk::testing::FileExists(finished.dir.File("p0.tes")));
    EXPECT_EQ(session.RandomState, 1u);
  }
}

TEST(RunJob, RefusesAJobTheListDoesNotHave) {
  FinishedJobs finished;
  // The two numbers just outside the valid range of 1 to JobCount().
  for (const std::uint32_t job : {0u, finished.plan.JobCount() + 1}) {
    const Status s = RunJob(finished.jobs, job);
    ASSERT_FALSE(s.ok());
    EXPECT_NE(s.message().text.find("has no job"), std::string::npos);
  }
}

TEST(JobList, EachLineRunsVelkOnItsJobWithEveryPathQuotedForTheShell) {
  EXPECT_EQ(ShellQuoted("plain"), "'plain'");
  // Inside single quotes the shell takes $ and ; literally. A quote in the text closes the string,
  // adds an escaped quote and opens it again, giving '\''.
  EXPECT_EQ(ShellQuoted("it's $HOME; ok"), R"('it'\''s $HOME; ok')");
  // Velk's own quoting puts the inner quote between double quotes instead, and leaves the double
  // quotes and the backslash of the text as they are.
  EXPECT_EQ(VelkQuoted(R"(a "b" c's\)"), R"('a "b" c'"'"'s\')");
  TempDir dir;
  JobPlan plan;
  plan.kind = JobKind::Batch;
  plan.entries = {"a", "b"};
  const std::string base = dir.File("a b;$c");
  ASSERT_TRUE(WriteJobs(plan, "/opt/my velk/velk", base).ok());
  const auto line = [&](int job) {
    // Two layers of quoting: the path is quoted for Velk, and the whole command is quoted again
    // for the shell, which turns each of Velk's quotes into '\''. The last quote closes the
    // shell's argument, and the newline inside the raw string ends the line.
    return "'/opt/my velk/velk' -c 'job run " + std::to_string(job) + R"( '\'')" + base + R"(.jobs'\'''
)";
  };
  EXPECT_EQ(ReadFile(base + ".jobs"), line(1) + line(2));
  // A base path with a newline or a tab is refused before the plan file is created.
  for (const char* bad : {"a\nb", "a\tb"}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(WriteJobs(plan, "velk", dir.File(bad)).ok());
    EXPECT_FALSE(velk::testing::FileExists(dir.File(bad) + ".plan"));
  }
}

}  // namespace
}  // namespace velk
