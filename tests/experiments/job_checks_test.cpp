// What a merge refuses to believe: plans with settings no dialog keeps or
// runs their settings do not draw, data sets changed after planning (also a
// batch's entries), results whose figures contradict the plan or each
// other, results without a valid checksum, a cross-validation whose fold
// report is gone; counts that would allocate ahead of their data; and a
// job's failure text too long for the reader, which is bounded.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <sstream>
#include <streambuf>
#include <string>

#include "experiments/jobs/batch_jobs.h"
#include "experiments/jobs/cross_validation_jobs.h"
#include "experiments/jobs/job_files.h"
#include "experiments/jobs/job_plan.h"
#include "experiments/jobs/job_result.h"
#include "experiments/jobs/jobs.h"
#include "experiments/jobs/random_test_jobs.h"
#include "tests/support/test_support.h"

namespace velk {
namespace {

using velk::testing::FileExists;
using velk::testing::FixturePath;
using velk::testing::ReadFile;
using velk::testing::SamplePath;
using velk::testing::TempDir;
using velk::testing::WriteFile;

// An accepted status becomes "ok", so a search for an error text in it ends in npos and the
// expectation fails, where asking an ok status for its message might not.
std::string Contains(const Status& s) { return s.ok() ? "ok" : s.message().text; }

// `tested` claimed, with the accuracy it gives, so that only the count is wrong.
void ClaimTested(JobResult& r, std::uint32_t tested) {
  // NumErrors stays as the job left it and the accuracy is worked out again from it: 3 errors with
  // 3000 claimed give 99.9. A check of accuracy against errors therefore passes, and the merge has
  // to compare the count with the plan. `tested` must not be 0, or the division gives no finite
  // accuracy.
  r.results.NumTested = tested;
  r.results.TestAccuracy = (1.0 - static_cast<double>(r.results.NumErrors) / static_cast<double>(tested)) * 100.0;
}

// A plan written, then one record changed by hand.
struct PlanText {
  std::string text;
  void Replace(const std::string& from, const std::string& to) {
    // Only the first occurrence is replaced. A text that is not there fails the test, since an
    // unedited plan would otherwise be read as if it were the spoilt one. The assertion leaves
    // this function only; the caller goes on.
    const std::size_t at = text.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    text.replace(at, from.size(), to);
  }
};

std::string Written(const JobPlan& plan) {
  std::ostringstream out;
  WriteJobPlan(out, plan);
  return out.str();
}

TEST(JobPlanSettings, ValuesNoDialogKeepsAreRefusedNamingTheValue) {
  TempDir dir;
  std::filesystem::copy_file(SamplePath("iris.net"), dir.File("iris.net"));
  Workbench wb;
  // Sizes 30 and 60 with one run each make the plan's 2 runs, the number the "start above end"
  // case expects in its message.
  wb.settings.PartitionStart = 30;
  wb.settings.PartitionEnd = 60;
  wb.settings.PartitionStep = 30;
  JobPlan plan;
  ASSERT_TRUE(PlanRandomTestJobs(wb, dir.File("iris"), dir.File("r"), plan).ok());
  // settings EPSILON DELTA ALPHA mode measure display show runs start end step imported before
  const std::string settings = "settings 0x1.0624dd2f1a9fcp-10 0x1.999999999999ap-5 0x1p+0 0 0 0 1 1 30 60 30 0 0";
  struct Case {
    const char* name;
    const char* settings;
    const char* named;
  };
  // The first cases put one value out of its range; messages show it in decimal, so -0x1p-1 is
  // looked for as -0.5 and 0x1.4p+2 as 5. The last two hold values that are fine alone but
  // contradict the run records: from 70 up to 60 no size is drawn, and with 2 runs a size the
  // second record should still be of size 30, where the plan has 60.
  const Case cases[] = {
      {"DELTA nan", "settings 0x1.0624dd2f1a9fcp-10 nan 0x1p+0 0 0 0 1 1 30 60 30 0 0", "DELTA nan"},
      {"ALPHA inf", "settings 0x1.0624dd2f1a9fcp-10 0x1.999999999999ap-5 inf 0 0 0 1 1 30 60 30 0 0", "ALPHA inf"},
      {"DELTA below 0", "settings 0x1.0624dd2f1a9fcp-10 -0x1p-1 0x1p+0 0 0 0 1 1 30 60 30 0 0", "DELTA -0.5"},
      {"EPSILON 5", "settings 0x1.4p+2 0x1.999999999999ap-5 0x1p+0 0 0 0 1 1 30 60 30 0 0", "EPSILON 5"},
      {"step 0", "settings 0x1.0624dd2f1a9fcp-10 0x1.999999999999ap-5 0x1p+0 0 0 0 1 1 30 60 0 0 0",
       "PartitionStep 0"},
      {"instances before import",
       "settings 0x1.0624dd2f1a9fcp-10 0x1.999999999999ap-5 0x1p+0 0 0 0 1 1 30 60 30 0 4000000000",
       "InstancesBeforeImport 4000000000"},
      {"start above end", "settings 0x1.0624dd2f1a9fcp-10 0x1.999999999999ap-5 0x1p+0 0 0 0 1 1 70 60 30 0 0",
       "holds 2 runs where the settings draw 0"},
      {"more runs than drawn",
       "settings 0x1.0624dd2f1a9fcp-10 0x1.999999999999ap-5 0x1p+0 0 0 0 1 2 30 60 30 0 0",
       "its run 2 is not run 1 of size 30"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case edits a newly written plan, so that one case's change is not carried into the
    // next.
    PlanText edited{Written(plan)};
    edited.Replace(settings, c.settings);
    std::istringstream in(edited.text);
    JobPlan read;
    const Status s = ReadJobPlan(in, "p.plan", read);
    ASSERT_FALSE(s.ok());
    EXPECT_NE(s.message().text.find(c.named), std::string::npos) << s.message().text;
    // The message has to name the file as well as the value, and the name can only come from the
    // argument, as the reader gets a bare stream.
    EXPECT_NE(s.message().text.find("\"p.plan\""), std::string::npos) << s.message().text;
  }
  // The same plan without an edit must read back, which shows that the refusals above come from
  // the edits and not from the plan itself.
  std::istringstream unchanged(Written(plan));
  JobPlan read;
  EXPECT_TRUE(ReadJobPlan(unchanged, "p.plan", read).ok());
}

// A stream of `size` NUL bytes that counts how many were taken from it.
class EndlessNuls : public std::streambuf {
 public:
  explicit EndlessNuls(std::uint64_t size) : left_(size) {}
  std::uint64_t taken = 0;

 protected:
  // Hands out the same zeroed block again and again, so gigabytes can be offered without being
  // held in memory. `taken` grows by whole blocks as they are handed over, not by the characters
  // the reader uses: one refill of a large stream already counts 4096.
  int_type underflow() override {
    // Without this an exhausted stream would set an empty area and still return the block's first
    // byte, so a reader would never see the end.
    if (left_ == 0) return traits_type::eof();
    // The last block may be short: with 5000 bytes in all the first call gives 4096 and the second
    // 904.
    const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(left_, sizeof block_));
    left_ -= n;
    taken += n;
    setg(block_, block_, block_ + n);
    return traits_type::to_int_type(block_[0]);
  }

 private:
  std::uint64_t left_;
  char block_[4096] = {};
};

TEST(JobFileReaders, CountsAndHeadingsAreCheckedBeforeAnythingIsAllocated) {
  // A plan of 3 GiB of NULs is refused on its first bytes.
  EndlessNuls nuls(3ull << 30);
  std::istream in(&nuls);
  JobPlan plan;
  EXPECT_FALSE(ReadJobPlan(in, "nul.plan", plan).ok());
  // One block is the smallest amount that can be counted, so this allows a single refill. A reader
  // that first collected a whole line would run through all 3 GiB, as NULs hold no line break.
  EXPECT_LE(nuls.taken, 4096u);

  // Counts far beyond the bytes that follow them.
  struct Case {
    const char* name;
    std::string text;
    bool plan;
  };
  // Complete records up to the settings, so that the reader gets as far as the count under test.
  // Strings are written as their length, a colon and their bytes, as in 2:cv; a changed string
  // needs its length changed too.
  const std::string planHead =
      "velk-job-plan 2\nkind 2:cv\nsource 1:a 1\nresult 1:r\n"
      "settings 0x1.0624dd2f1a9fcp-10 0x1.999999999999ap-5 0x1p+0 0 0 0 1 1 10 90 10 0 0\n";
  const std::string resultHead = "velk-job-result 2\njob 1 1 0\nfigures 0 0 0 0x0p+0 0 0\nlog 0:\nreport 0:\nmodel 0:\n";
  // Each text claims much and delivers little: a million entries followed by two numbers or one, a
  // table of 1000000 by 1024 followed by no row at all, 256 class outputs followed by one.
  // Reserving the claimed table would mean over a thousand million values.
  const Case cases[] = {
      {"fold-of", planHead + "folds 2 1000000 0:\nfold-of 1 2\nend\n", true},
      {"drawn rows", "velk-job-plan 2\nkind 10:randomtest\nsource 1:a 1\nresult 1:r\n"
                     "settings 0x1.0624dd2f1a9fcp-10 0x1.999999999999ap-5 0x1p+0 0 0 0 1 1 10 90 10 0 0\n"
                     "draws 1 1 1000000 1\nrun 10 0 1 1000000 5\nend\n", true},
      {"trained table", resultHead + "cells 0\ntable 1000000 1024\nend\n", false},
      {"class outputs", resultHead + "cells 1\ncell 256 0x0p+0\nend\n", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::istringstream text(c.text);
    // The flag picks the reader that fits the text's heading. Either one has to name the line
    // where the data run out, and not fail in an allocation.
    if (c.plan) {
      JobPlan read;
      EXPECT_NE(Contains(ReadJobPlan(text, "p.plan", read)).find("is damaged at line"), std::string::npos);
    } else {
      JobResult read;
      EXPECT_NE(Contains(ReadJobResult(text, "r.result", read)).find("is damaged at line"), std::string::npos);
    }
  }
}

TEST(JobResultFile, CarriesAChecksumAndBoundsAFailureText) {
  JobResult result;
  result.job = 1;
  // The text is 3145728 letters and a two-byte character, three times the bound of 1048576 bytes
  // checked below. The writer has to shorten it, or the job's own result could not be read back.
  result.failure = Message{std::string(3u << 20, 'x') + "\xc3\xa9", "Failure", MessageIcon::Warning};
  std::ostringstream out;
  WriteJobResult(out, result);
  std::istringstream in(out.str());
  JobResult read;
  ASSERT_TRUE(ReadJobResult(in, "r.result", read).ok());
  ASSERT_TRUE(read.failure.has_value());
  EXPECT_LE(read.failure->text.size(), 1u << 20);
  // The dots mark the cut and count towards the bound; the letters before them show that the
  // beginning of the text is what is kept.
  EXPECT_TRUE(read.failure->text.ends_with("xxx...")) << read.failure->text.substr(read.failure->text.size() - 8);

  // One byte changed anywhere but in the checksum is refused.
  std::string text = out.str();
  // Offset 8 is the digit after "figures ". Swapping one digit for another keeps the length and
  // the form of the record, so only the checksum can tell.
  text[text.find("figures 0") + 8] = '1';
  std::istringstream changed(text);
  EXPECT_NE(Contains(ReadJobResult(changed, "r.result", read)).find("is damaged"), std::string::npos);
  // A result of the earlier version, which had no checksum, is refused saying so.
  std::istringstream older("velk-job-result 1\njob 0 1 0\n");
  // The version in the heading must be judged before the checksum; the other way round this text
  // would only be called damaged.
  EXPECT_NE(Contains(ReadJobResult(older, "old.result", read)).find("earlier velk"), std::string::npos);
}

// A planned run whose jobs have all run, in its own folder.
struct Finished {
  // Declared before `jobs`, whose initializer calls dir.File: members are initialized in the order
  // of their declaration. The folder is also destroyed after the members that refer to it.
  TempDir dir;
  Workbench wb;
  JobPlan plan;
  std::string jobs = dir.File("run");

  void RunAll() {
    // WriteJobs puts down the plan that RunJob then finds through the `jobs` path alone. Later
    // changes to `plan` in memory do not reach the jobs.
    ASSERT_TRUE(WriteJobs(plan, "velk", jobs).ok());
    for (std::uint32_t job = 1; job <= plan.JobCount(); ++job) ASSERT_TRUE(RunJob(jobs, job).ok());
  }
  // Job `job`'s result, changed and written back with a true checksum.
  void Edit(std::uint32_t job, const std::function<void(JobResult&)>& edit) {
    // Goes through the reader and the writer, so the checksum fits the changed figures and the
    // merge has to judge the figures themselves. The result is read completely before the same
    // file is truncated, and `out` is closed on return, before a merge opens it.
    const std::string file = JobResultFile(jobs, job);
    JobResult result;
    std::ifstream in(file, std::ios::binary);
    ASSERT_TRUE(ReadJobResult(in, file, result).ok());
    edit(result);
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    WriteJobResult(out, result);
  }
  Status Merge() {
    // A new session each time, so nothing left over from planning in `wb` can help the merge; it
    // has only the files.
    Workbench session;
    MergedJobs merged;
    return MergeJobs(session, jobs, merged);
  }
};

void PlanRandomTest(Finished& f) {
  std::filesystem::copy_file(SamplePath("iris.net"), f.dir.File("iris.net"));
  // Two runs, of sizes 30 and 60, hence jobs 1 and 2, the numbers the cases below edit.
  f.wb.settings.PartitionStart = 30;
  f.wb.settings.PartitionEnd = 60;
  f.wb.settings.PartitionStep = 30;
  ASSERT_TRUE(PlanRandomTestJobs(f.wb, f.dir.File("iris"), f.dir.File("r"), f.plan).ok());
  f.RunAll();
}

void PlanCrossValidation(Finished& f) {
  std::filesystem::copy_file(SamplePath("iris.csv"), f.dir.File("iris.csv"));
  f.wb.named.options.className = "";
  FoldChoice choice;
  // Three folds, one a job, so job 2 belongs to fold 2, whose report a case below removes.
  choice.folds = 3;
  ASSERT_TRUE(PlanCrossValidationJobs(f.wb, f.dir.File("iris.csv"), f.dir.File("cv"), choice, f.plan).ok());
  f.RunAll();
}

void PlanBatch(Finished& f) {
  std::filesystem::copy_file(FixturePath("experiments/data/two_clusters.net"), f.dir.File("set1.net"));
  std::filesystem::copy_file(FixturePath("experiments/data/three_classes.net"), f.dir.File("set2.net"));
  // The first line is the number of entries, followed by their names without the .net ending.
  // Entry order gives the job numbers: set1 is job 1, set2 is job 2.
  WriteFile(f.dir.File("runs.bat"), "2\nset1\nset2\n");
  ASSERT_TRUE(PlanBatchJobs(f.wb, f.dir.File("runs"), f.dir.File("b"), f.plan).ok());
  f.RunAll();
}

// The rows of a file in another order: the same bytes, so the same size.
void Reorder(const std::string& file, std::size_t skip) {
  std::istringstream in(ReadFile(file));
  std::string line, head, rows, last;
  // The first `skip` lines stay in place, so a heading is still a heading. The count is tested
  // before getline, so no row is swallowed once enough lines are kept.
  for (std::size_t k = 0; k < skip && std::getline(in, line); ++k) head += line + "\n";
  std::vector<std::string> lines;
  while (std::getline(in, line)) lines.push_back(line);
  // Needs at least one row after the skipped lines, and a first and last row that differ, or the
  // file would not change. Every line gets a line break back, so the size holds only for a file
  // that ends in one.
  std::swap(lines.front(), lines.back());
  for (const std::string& l : lines) rows += l + "\n";
  WriteFile(file, head + rows);
}

TEST(MergeJobs, BelievesNoFigureItCanCheck) {
  struct Case {
    const char* name;
    // Plain function pointers: the lambdas below can capture nothing and reach the folder, plan
    // and jobs through the Finished they are given.
    void (*plan)(Finished&);
    void (*spoil)(Finished&);
    const char* message;
  };
  const Case cases[] = {
      {"tested beyond the test part", PlanRandomTest,
       [](Finished& f) { f.Edit(1, [](JobResult& r) { ClaimTested(r, 3000); }); },
       "examples tested of a test part of"},
      {"errors set to 0", PlanRandomTest,
       [](Finished& f) { f.Edit(1, [](JobResult& r) { r.results.NumErrors = 0; }); }, "is not what 0 errors"},
      {"accuracy nan", PlanRandomTest,
       [](Finished& f) {
         // NaN compares false with every number, so a check that refuses only what is greater or
         // smaller would let it pass. The merge has to ask for a finite number.
         f.Edit(1, [](JobResult& r) { r.results.TestAccuracy = std::numeric_limits<double>::quiet_NaN(); });
       },
       "is not a finite number"},
      {"accuracy -inf", PlanRandomTest,
       [](Finished& f) {
         f.Edit(2, [](JobResult& r) { r.results.TestAccuracy = -std::numeric_limits<double>::infinity(); });
       },
       "is not a finite number"},
      {"accuracy raised to 100", PlanRandomTest,
       [](Finished& f) { f.Edit(1, [](JobResult& r) { r.results.TestAccuracy = 100.0; }); },
       "is not what"},
      {"confusion cells in a random-test run", PlanRandomTest,
       [](Finished& f) {
         f.Edit(1, [](JobResult& r) {
           // One array serves as both arguments of Record. The errors, the tested count and the
           // accuracy stay as the job wrote them; only the tally is no longer empty.
           const std::vector<double> cls = {1.0};
           for (int k = 0; k < 500; ++k) r.tally.Record(cls, cls.data(), true);
         });
       },
       "keeps no predictions"},
      {"more instances than the training part", PlanRandomTest,
       [](Finished& f) { f.Edit(1, [](JobResult& r) { r.instances += 1; }); }, "instances trained of"},
      {"checksum wrong", PlanRandomTest,
       [](Finished& f) {
         std::string text = ReadFile(JobResultFile(f.jobs, 1));
         // The nine characters are the word, the space and the first digit after it, which must
         // not be 1 already or nothing would change. The file is written directly and not through
         // Edit, so it keeps the checksum of the old text.
         text.replace(text.find("figures "), 9, "figures 1");
         WriteFile(JobResultFile(f.jobs, 1), text);
       },
       "is damaged"},
      {"fold tested beyond its size", PlanCrossValidation,
       [](Finished& f) { f.Edit(2, [](JobResult& r) { ClaimTested(r, r.results.NumTested + 1); }); },
       "examples tested of a fold of"},
      {"fold cells against tested", PlanCrossValidation,
       [](Finished& f) {
         f.Edit(1, [](JobResult& r) {
           // One more correct prediction than the fold tested. NumTested, errors and accuracy
           // still agree with each other, so only the comparison with the number of cells can find
           // it.
           const std::vector<double> cls = {0.0, 0.0, 1.0};
           r.tally.Record(cls, cls.data(), true);
         });
       },
       "confusion cells count"},
      {"class nan", PlanCrossValidation,
       [](Finished& f) {
         f.Edit(1, [](JobResult& r) {
           const std::vector<double> cls = {std::numeric_limits<double>::quiet_NaN()};
           r.tally.Record(cls, nullptr, false);
         });
       },
       "not a finite number"},
      {"fold report gone", PlanCrossValidation,
       [](Finished& f) { std::filesystem::remove(f.dir.File("cv.fold2.out")); }, "has no report"},
      {"cross-validated data reordered", PlanCrossValidation,
       [](Finished& f) { Reorder(f.dir.File("iris.csv"), 1); }, "changed after its jobs were planned"},
      {"batch entry's data changed", PlanBatch,
       [](Finished& f) { WriteFile(f.dir.File("set2.net"), ReadFile(f.dir.File("set2.net")) + " "); },
       "set2.net\" changed after its jobs were planned"},
      {"batch stage beyond Done", PlanBatch,
       [](Finished& f) { f.Edit(1, [](JobResult& r) { r.stage = 4; }); }, "damaged"},
      {"batch keeps more than it trained", PlanBatch,
       [](Finished& f) { f.Edit(2, [](JobResult& r) { r.kept = r.instances + 1; }); }, "it keeps"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new folder for each case, because spoiling changes files that the next case would
    // otherwise read.
    Finished f;
    c.plan(f);
    c.spoil(f);
    const Status s = f.Merge();
    // Leaves the whole test and not just this case, since an accepted merge has no message to look
    // into.
    ASSERT_FALSE(s.ok());
    EXPECT_NE(s.message().text.find(c.message), std::string::npos) << s.message().text;
    // The names are those of the three kinds of run. A refusal must come before anything is
    // reported, so none may be there, whichever kind was planned.
    for (const char* report : {"r.out", "cv.cv.out", "b.out"}) EXPECT_FALSE(FileExists(f.dir.File(report)));
  }
  // Unspoilt, each merges.
  for (void (*plan)(Finished&) : {PlanRandomTest, PlanCrossValidation, PlanBatch}) {
    // Shows that the planned and finished runs are sound in themselves, so the refusals above are
    // due to what `spoil` did.
    Finished f;
    plan(f);
    EXPECT_TRUE(f.Merge().ok());
  }
}

TEST(BatchJobs, AJobRefusesAnEntryWhoseDataChangedAfterPlanning) {
  Finished f;
  // All jobs have run by now and job 1 has its result; the job must still look at its data when it
  // is run again.
  PlanBatch(f);
  // The size stays the same, so comparing sizes would notice nothing; the contents have to be
  // compared.
  Reorder(f.dir.File("set1.net"), 1);
  const Status s = RunJob(f.jobs, 1);
  ASSERT_FALSE(s.ok());
  EXPECT_NE(s.message().text.find("set1.net\" changed after its jobs were planned"), std::string::npos)
      << s.message().text;
}

}  // namespace
}  // namespace velk
