// Jobs that take several runs, data sets or folds leave the files of the
// same run split one unit a job; the merge names every job it can not use
// and the lines that run exactly those again; data that are not the plan's
// give no result; planning makes the folders the jobs write into.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <tuple>
#include <map>
#include <string>
#include <vector>

#include "experiments/jobs/batch_jobs.h"
#include "experiments/jobs/cross_validation_jobs.h"
#include "experiments/jobs/job_files.h"
#include "experiments/jobs/job_reruns.h"
#include "experiments/jobs/job_result.h"
#include "experiments/jobs/jobs.h"
#include "experiments/jobs/random_test_jobs.h"
#include "store/input_file.h"
#include "tests/support/test_support.h"

namespace velk {
namespace {

using velk::testing::FileExists;
using velk::testing::FixturePath;
using velk::testing::ReadFile;
using velk::testing::SamplePath;
using velk::testing::TempDir;
using velk::testing::WriteFile;

// The list, the plan and the results differ with the number of units a job takes, so they are left
// out when the files of two runs are compared.
bool IsJobFile(const std::string& name) {
  return name.ends_with(".jobs") || name.ends_with(".plan") || name.ends_with(".result");
}

// Keyed by name, because a directory is listed in no particular order and the two maps are
// compared as wholes. The data sets are included, so a run that altered its input would show as
// well. Subfolders are not entered.
std::map<std::string, std::string> RunFiles(const TempDir& dir) {
  std::map<std::string, std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
    const std::string name = entry.path().filename().string();
    if (entry.is_regular_file() && !IsJobFile(name)) files[name] = ReadFile(entry.path().string());
  }
  return files;
}

enum class Kind { RandomTest, Batch, CrossValidation };

// The data of every kind of run, the same in each folder.
void Prepare(const TempDir& dir) {
  std::filesystem::copy_file(SamplePath("iris.net"), dir.File("iris.net"));
  std::filesystem::copy_file(FixturePath("experiments/data/two_clusters.net"), dir.File("set1.net"));
  std::filesystem::copy_file(FixturePath("experiments/data/three_classes.net"), dir.File("set2.net"));
  std::filesystem::copy_file(SamplePath("iris.net"), dir.File("set3.net"));
  // Three entries, a count ChunkCase and the expected number of results rely on; the line count at
  // the top must follow a change of the list.
  WriteFile(dir.File("runs.bat"), "3\nset1\nset2\nset3\n");
}

Status Plan(Kind kind, Workbench& wb, const TempDir& dir, JobPlan& plan) {
  switch (kind) {
    case Kind::RandomTest: return PlanRandomTestJobs(wb, dir.File("iris"), dir.File("r"), plan);
    // Every kind writes under the same prefix "r", so a test can look for r.out without knowing
    // the kind.
    case Kind::Batch: return PlanBatchJobs(wb, dir.File("runs"), dir.File("r"), plan);
    case Kind::CrossValidation: {
      FoldChoice choice;
      choice.folds = 5;
      return PlanCrossValidationJobs(wb, dir.File("iris"), dir.File("r"), choice, plan);
    }
  }
  // Reached only by a value that is none of the enumerators, as each case above returns.
  return Status::Ok();
}

void UseSettings(Workbench& wb) {
  wb.settings.LEARN_MODE = LearnMode::Velk2;
  // Sizes 10, 30, 50, 70 and 90 with 2 runs each make the 10 runs that the cases below divide into
  // jobs.
  wb.settings.PartitionStart = 10;
  wb.settings.PartitionEnd = 90;
  wb.settings.PartitionStep = 20;
  wb.settings.MAX_RUNS = 2;
}

struct ChunkCase {
  const char* name;
  Kind kind;
  // Units a job takes: runs, data sets or folds. The number of jobs is units divided by chunk,
  // rounded up, so 10 runs by 3 make 4 jobs and the last has a single run.
  std::uint32_t chunk;
  std::uint32_t jobs;  ///< of 10 runs, 3 data sets or 5 folds
};

// Covers a last job that is not full (5 folds by 2 make 3 jobs), one job that takes exactly all
// units, and a chunk of 50 above the 5 folds, which must still give one job and not none.
constexpr ChunkCase kChunks[] = {
    {"RandomTestThreeRunsAJob", Kind::RandomTest, 3, 4},
    {"RandomTestAllRunsInOneJob", Kind::RandomTest, 10, 1},
    {"BatchTwoDataSetsAJob", Kind::Batch, 2, 2},
    {"CrossValidationTwoFoldsAJob", Kind::CrossValidation, 2, 3},
    {"CrossValidationChunkAboveTheFolds", Kind::CrossValidation, 50, 1},
};

class ChunkedJobs : public ::testing::TestWithParam<ChunkCase> {};

TEST_P(ChunkedJobs, LeaveTheFilesAndTheSessionOfOneUnitAJob) {
  const ChunkCase& c = GetParam();
  TempDir single, chunked;
  Workbench one, many;
  UseSettings(one);
  UseSettings(many);
  std::vector<std::string> lists;
  // The tuples hold pointers, as the loop works on copies of them; planning and merging must act
  // on the folders and sessions that are compared after the loop.
  for (auto [dir, wb, chunk] : {std::tuple{&single, &one, 1u}, std::tuple{&chunked, &many, c.chunk}}) {
    Prepare(*dir);
    JobPlan plan;
    ASSERT_TRUE(Plan(c.kind, *wb, *dir, plan).ok());
    // Set after planning, which draws the units, and before WriteJobs, which writes the plan the
    // jobs and the merge read. Set any later, the jobs would still take one unit each.
    plan.chunk = chunk;
    const std::string jobs = dir->File("run");
    ASSERT_TRUE(WriteJobs(plan, "/usr/bin/velk", jobs).ok());
    // c.jobs holds for the chunked run only; the other has as many jobs as units.
    if (chunk != 1) {
      EXPECT_EQ(plan.JobCount(), c.jobs);
    }
    // The engine runs jobs in any order.
    for (std::uint32_t job = plan.JobCount(); job >= 1; --job) ASSERT_TRUE(RunJob(jobs, job).ok()) << job;
    MergedJobs merged;
    // Merges into the session that planned, so that what the run leaves in it can be compared
    // below.
    ASSERT_TRUE(MergeJobs(*wb, jobs, merged).ok());
    EXPECT_EQ(merged.plan.chunk, chunk) << "the plan keeps its chunk";
    lists.push_back(ReadFile(jobs + ".jobs"));
  }
  EXPECT_EQ(RunFiles(single), RunFiles(chunked));
  // The session must go on from the same random state and the same trained table, or whatever it
  // does next would depend on how the run had been divided.
  EXPECT_EQ(many.RandomState, one.RandomState);
  EXPECT_EQ(many.table.radiusValues, one.table.radiusValues);
  EXPECT_EQ(many.table.NumInstances, one.table.NumInstances);
  // Job 1 of the chunked list holds its units' results in order.
  std::ifstream in(chunked.File("run.job1.result"));
  std::vector<JobResult> results;
  ASSERT_TRUE(ReadJobResults(in, "job1", results).ok());
  // Job 1 holds a full chunk, or all units where the chunk is larger: 3 of 10 runs, but 5 for a
  // chunk of 50 folds. The numbers 3, 10 and 5 must follow Prepare, UseSettings and Plan.
  ASSERT_EQ(results.size(), std::min<std::size_t>(c.chunk, c.kind == Kind::Batch ? 3 : c.kind == Kind::RandomTest ? 10 : 5));
  // In a result `job` is the number of the unit, counted from 1 over the whole run, and not that
  // of the job that held it.
  for (std::size_t k = 0; k < results.size(); ++k) EXPECT_EQ(results[k].job, k + 1);
}

// The names become part of the test names, so they must be unique and made of letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Cases, ChunkedJobs, ::testing::ValuesIn(kChunks),
                         [](const auto& info) { return std::string(info.param.name); });

// A random test of 6 runs, 1 a job, every job run.
struct SixJobs {
  TempDir dir;
  Workbench wb;
  JobPlan plan;
  // Its initializer uses `dir`, which therefore has to be declared above it.
  std::string jobs = dir.File("run");

  // Checks with EXPECT, because a fatal assertion returns from its function in a way a constructor
  // does not allow.
  SixJobs() {
    UseSettings(wb);
    // Must come after UseSettings, which sets other sizes. Here 30, 40 and 50 with its 2 runs each
    // make the 6 jobs.
    wb.settings.PartitionStart = 30;
    wb.settings.PartitionEnd = 50;
    wb.settings.PartitionStep = 10;
    Prepare(dir);
    EXPECT_TRUE(Plan(Kind::RandomTest, wb, dir, plan).ok());
    EXPECT_EQ(plan.JobCount(), 6u);
    EXPECT_TRUE(WriteJobs(plan, "velk", jobs).ok());
    for (std::uint32_t job = 1; job <= plan.JobCount(); ++job) EXPECT_TRUE(RunJob(jobs, job).ok());
  }
  std::string Result(std::uint32_t job) const { return JobResultFile(jobs, job); }
};

TEST(MergeJobs, NamesEveryJobToRunAgainWithTheLinesThatRunExactlyThose) {
  struct Case {
    const char* name;
    void (*spoil)(SixJobs&);
    std::vector<std::string> says;
  };
  const Case cases[] = {
      {"three missing",
       [](SixJobs& f) {
         // Jobs 4 and 5 follow each other and become a range, job 2 stays alone: 2,4-5 for the
         // array and 2p;4,5p for sed, since job k is line k of the list.
         for (const std::uint32_t job : {2u, 4u, 5u}) std::filesystem::remove(f.Result(job));
       },
       {"Jobs 2,4-5 of \"", "have not finished: 3 jobs left no result", "--array=2,4-5 scripts/velk_jobs.sbatch '",
        "sed -n '2p;4,5p' '"}},
      {"one missing", [](SixJobs& f) { std::filesystem::remove(f.Result(6)); },
       {"Job 6 of \"", "has not finished: there is no result", "sbatch --array=6 scripts/velk_jobs.sbatch '"}},
      {"job 1's result copied in as job 3",
       [](SixJobs& f) {
         // The copy is undamaged and its checksum is right; only the job number inside contradicts
         // the file's name. Job 3 has to run again, while job 1 keeps its result.
         std::filesystem::copy_file(f.Result(1), f.Result(3), std::filesystem::copy_options::overwrite_existing);
       },
       {"is the result of job 1 of \"", "not of job 3", "sbatch --array=3 "}},
      {"a missing and a damaged one",
       [](SixJobs& f) {
         // Two different faults in one merge. Each is described in its own words, but the lines to
         // run again must hold both jobs, 1 and 6.
         std::filesystem::remove(f.Result(1));
         // The heading is the right one and nothing follows it, so the file is refused as damaged
         // and not as one of an earlier version.
         WriteFile(f.Result(6), "velk-job-result 2\n");
       },
       {"Job 1 of \"", "is damaged at line", "sbatch --array=1,6 ", "sed -n '1p;6p' "}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SixJobs finished;
    c.spoil(finished);
    Workbench session;
    MergedJobs merged;
    const Status s = MergeJobs(session, finished.jobs, merged);
    ASSERT_FALSE(s.ok());
    for (const std::string& text : c.says) EXPECT_NE(s.message().text.find(text), std::string::npos) << s.message().text;
    // The commands are meant to be pasted into a shell, so the list's path is expected in its
    // quoted form.
    EXPECT_NE(s.message().text.find(ShellQuoted(JobListFile(finished.jobs))), std::string::npos);
    // Five good results of six are no reason for a report; it may appear only once all can be
    // used.
    EXPECT_FALSE(FileExists(finished.dir.File("r.out")));
  }
}

TEST(JobRanges, RunConsecutiveJobsTogether) {
  // Numbers are given in ascending order. A lone one stands for itself and a pair is already a
  // range: 1, then 3 to 5, then 9, then 11 and 12 give "1,3-5,9,11-12".
  const std::pair<std::vector<std::uint32_t>, const char*> cases[] = {
      {{7}, "7"}, {{1, 2, 3}, "1-3"}, {{1, 3, 4, 5, 9, 11, 12}, "1,3-5,9,11-12"}};
  for (const auto& [jobs, ranges] : cases) EXPECT_EQ(JobRanges(jobs), ranges);
}

TEST(RunJob, WritesNoResultOnDataThatAreNotThePlansAndTheMergeAsksForTheJobAgain) {
  SixJobs finished;
  const std::string data = finished.dir.File("iris.net");
  const std::string planned = ReadFile(data);
  // Removes the result the constructor's run left, so that a file found later could only come from
  // the refused job.
  std::filesystem::remove(finished.Result(3));
  WriteFile(data, planned + " ");
  const Status changed = RunJob(finished.jobs, 3);
  ASSERT_FALSE(changed.ok());
  EXPECT_NE(changed.message().text.find("changed after its jobs were planned"), std::string::npos);
  EXPECT_NE(changed.message().text.find("Job 3 of"), std::string::npos) << changed.message().text;
  EXPECT_FALSE(FileExists(finished.Result(3)));
  // A missing data set is a different failure from a changed one, but must likewise leave no
  // result behind.
  std::filesystem::remove(data);
  EXPECT_FALSE(RunJob(finished.jobs, 3).ok()) << "a data set this host can not read";
  EXPECT_FALSE(FileExists(finished.Result(3)));
  // Restored: the merge asks for job 3, which then runs and merges.
  WriteFile(data, planned);
  Workbench session;
  MergedJobs merged;
  // The data are back byte for byte, so the missing result is all the merge can object to. The
  // failed tries must not have harmed the plan or the other five results.
  const Status asked = MergeJobs(session, finished.jobs, merged);
  ASSERT_FALSE(asked.ok());
  EXPECT_NE(asked.message().text.find("sbatch --array=3 "), std::string::npos) << asked.message().text;
  ASSERT_TRUE(RunJob(finished.jobs, 3).ok());
  // Uses the session of the refused merge again: a refusal must not stand in the way of a later
  // success.
  EXPECT_TRUE(MergeJobs(session, finished.jobs, merged).ok());
}

TEST(WriteJobs, MakesTheFoldersOfTheListAndOfTheResults) {
  TempDir dir;
  Workbench wb;
  UseSettings(wb);
  Prepare(dir);
  JobPlan plan;
  // Neither out/deep nor runs exists yet. Planning only notes the path; the folders are looked for
  // after WriteJobs.
  ASSERT_TRUE(PlanRandomTestJobs(wb, dir.File("iris"), dir.File("out/deep/r"), plan).ok());
  ASSERT_TRUE(WriteJobs(plan, "velk", dir.File("runs/iris")).ok());
  EXPECT_TRUE(FileExists(dir.File("runs/iris.jobs")));
  EXPECT_TRUE(std::filesystem::is_directory(dir.File("out/deep")));
  ASSERT_TRUE(RunJob(dir.File("runs/iris"), 1).ok());
  // A file where the folder would be: refused at planning, naming it.
  WriteFile(dir.File("taken"), "");
  const Status s = WriteJobs(plan, "velk", dir.File("taken/iris"));
  ASSERT_FALSE(s.ok());
  // Names the folder that could not be made and not the list below it, so the user sees which path
  // is in the way.
  EXPECT_NE(s.message().text.find("Can not create the folder \"" + dir.File("taken") + "\""), std::string::npos)
      << s.message().text;
  EXPECT_FALSE(FileExists(dir.File("taken/iris.plan")));
}

TEST(JobPlanFile, KeepsItsChunkAndReadsAPlanWithoutOneAsOneUnitAJob) {
  // Filled by hand without any data: the kind and the entries are enough for the writer, the
  // reader and the division into jobs.
  JobPlan plan;
  plan.kind = JobKind::Batch;
  plan.entries = {"a", "b", "c"};
  const auto written = [](const JobPlan& p) {
    std::ostringstream out;
    WriteJobPlan(out, p);
    return out.str();
  };
  // No record means one unit a job, so `chunk` is written only when it differs from that.
  const std::string single = written(plan);
  EXPECT_EQ(single.find("chunk"), std::string::npos) << "one unit a job writes the plan as before";
  plan.chunk = 2;
  std::istringstream in(written(plan));
  JobPlan read;
  ASSERT_TRUE(ReadJobPlan(in, "p", read).ok());
  EXPECT_EQ(read.chunk, 2u);
  EXPECT_EQ(read.JobCount(), 2u);
  // Three entries by 2: job 1 has units 1 and 2, job 2 only unit 3. LastUnit has to stop at the
  // number of units, or it would give 4 here.
  EXPECT_EQ(read.FirstUnit(2), 3u);
  EXPECT_EQ(read.LastUnit(2), 3u);
  // One value below the range, one above it and one that is no number. With 0 units a job the
  // entries could not be divided at all.
  for (const char* bad : {"chunk 0", "chunk 1000001", "chunk x"}) {
    SCOPED_TRACE(bad);
    std::string text = written(plan);
    text.replace(text.find("chunk 2"), 7, bad);
    std::istringstream damaged(text);
    EXPECT_FALSE(ReadJobPlan(damaged, "p", read).ok());
  }
}

}  // namespace
}  // namespace velk
