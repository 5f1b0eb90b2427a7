// The fallback travels with a run split into jobs: a plan of a vote keeps
// it (a plan of the nearest instance has the bytes it had before), and the
// jobs of a cross-validation by a vote leave the files of the run in one
// process.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "experiments/cross_validation.h"
#include "experiments/jobs/cross_validation_jobs.h"
#include "experiments/jobs/job_plan.h"
#include "experiments/jobs/jobs.h"
#include "tests/support/test_support.h"

namespace velk {
namespace {

using velk::testing::ReadFile;
using velk::testing::SamplePath;
using velk::testing::TempDir;

std::string PlanText(const JobPlan& plan) {
  std::ostringstream out;
  WriteJobPlan(out, plan);
  return out.str();
}

TEST(JobPlanFallback, IsARecordOnlyForAVoteAndReadsBack) {
  JobPlan plan;
  plan.kind = JobKind::Batch;
  plan.source = "/data/runs";
  plan.entries = {"a.net"};
  plan.entryFingerprints = {1};
  const std::string nearest = PlanText(plan);
  EXPECT_EQ(nearest.find("fallback"), std::string::npos);

  plan.settings.FallbackVotes = 5;
  const std::string vote = PlanText(plan);
  JobPlan read;
  std::istringstream in(vote);
  ASSERT_TRUE(ReadJobPlan(in, "p.plan", read).ok());
  EXPECT_EQ(read.settings.FallbackVotes, 5u);
  // Without the record (a plan written before there was a choice): the nearest instance.
  read.settings.FallbackVotes = 9;
  std::istringstream old(nearest);
  ASSERT_TRUE(ReadJobPlan(old, "p.plan", read).ok());
  EXPECT_EQ(read.settings.FallbackVotes, 0u);

  ASSERT_NE(vote.find("\nfallback 5\n"), std::string::npos);
  for (const char* count : {"1", "100", "x"}) {
    SCOPED_TRACE(count);
    std::string bad = vote;
    bad.replace(bad.find("\nfallback 5\n"), 12, std::string("\nfallback ") + count + "\n");
    std::istringstream badIn(bad);
    JobPlan kept;
    kept.settings.FallbackVotes = 7;
    EXPECT_FALSE(ReadJobPlan(badIn, "p.plan", kept).ok());
    EXPECT_EQ(kept.settings.FallbackVotes, 7u);
  }
}

TEST(JobPlanFallback, CrossValidationJobsVoteAsTheRunInOneProcess) {
  TempDir nearest, single, split;
  for (const TempDir* d : {&nearest, &single, &split}) {
    std::filesystem::copy_file(SamplePath("iris.net"), d->File("iris.net"));
  }
  FoldChoice choice;
  choice.folds = 5;
  choice.seed = 3;
  Workbench byNearest, one, jobs;
  for (Workbench* wb : {&byNearest, &one, &jobs}) wb->settings.ALPHA = 0.25;  // many examples outside
  one.settings.FallbackVotes = jobs.settings.FallbackVotes = 5;
  CrossValidationFigures figures;
  ASSERT_TRUE(CrossValidate(byNearest, nearest.File("iris"), nearest.File("cv"), choice, figures).ok());
  ASSERT_TRUE(CrossValidate(one, single.File("iris"), single.File("cv"), choice, figures).ok());
  // The vote decides some example otherwise than the nearest instance.
  ASSERT_NE(ReadFile(single.File("cv.cv.csv")), ReadFile(nearest.File("cv.cv.csv")));

  JobPlan plan;
  ASSERT_TRUE(PlanCrossValidationJobs(jobs, split.File("iris"), split.File("cv"), choice, plan).ok());
  jobs.settings.FallbackVotes = 0;  // the jobs take it from the plan, not from the session
  ASSERT_TRUE(WriteJobs(plan, "/usr/bin/velk", split.File("cv-jobs")).ok());
  for (std::uint32_t job = 1; job <= plan.JobCount(); ++job) ASSERT_TRUE(RunJob(split.File("cv-jobs"), job).ok());
  MergedJobs merged;
  ASSERT_TRUE(MergeJobs(jobs, split.File("cv-jobs"), merged).ok());
  for (const char* file : {"cv.cv.csv", "cv.cv.out", "cv.matrix.csv"}) {
    SCOPED_TRACE(file);
    EXPECT_EQ(ReadFile(split.File(file)), ReadFile(single.File(file)));
  }
}

}  // namespace
}  // namespace velk
