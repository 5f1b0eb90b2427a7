// The files of a run put in place together: nothing replaced before the
// commit, all of them at it, none after an abandon, the earlier content of
// the outputs a stopped command keeps; the lock two runs on one base take;
// and the system's reason after the text of a failed write.
#include "store/run_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "store/atomic_file.h"
#include "tests/support/test_support.h"

namespace velk {
namespace {

using velk::testing::ReadFile;
using velk::testing::TempDir;
using velk::testing::WriteFile;

Status WriteText(const std::string& target, const std::string& text) {
  return WriteFileAtomically(target, "report", [&](std::ostream& out) {
    out << text;
    return Status::Ok();
  });
}

// The names in the folder, sorted.
std::vector<std::string> Names(const TempDir& dir) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

TEST(RunFiles, PutsTheFilesOfARunInPlaceTogetherOrNotAtAll) {
  enum class End { Commit, Abandon, CommitKeepingTheReport, Destroyed };
  struct Case {
    const char* name;
    End end;
    const char* report;  // r.out afterwards
    const char* table;   // r.csv afterwards; "" when absent
  };
  const Case cases[] = {
      {"committed", End::Commit, "new report, second\n", "new table\n"},
      {"abandoned", End::Abandon, "old report\n", ""},
      {"stopped: the listed output keeps its earlier content", End::CommitKeepingTheReport, "old report\n",
       "new table\n"},
      {"gone without a commit", End::Destroyed, "old report\n", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    WriteFile(dir.File("r.out"), "old report\n");
    {
      RunFiles run(dir.File("r.out"));
      ASSERT_TRUE(run.Lock().ok());
      ASSERT_TRUE(WriteText(dir.File("r.out"), "new report, first\n").ok());
      ASSERT_TRUE(WriteText(dir.File("r.csv"), "new table\n").ok());
      ASSERT_TRUE(WriteText(dir.File("r.out"), "new report, second\n").ok());
      // Nothing is in place before the end of the run.
      EXPECT_EQ(ReadFile(dir.File("r.out")), "old report\n");
      EXPECT_FALSE(velk::testing::FileExists(dir.File("r.csv")));
      if (c.end == End::Commit) {
        EXPECT_TRUE(run.Commit().ok());
      } else if (c.end == End::Abandon) {
        run.Abandon();
      } else if (c.end == End::CommitKeepingTheReport) {
        EXPECT_TRUE(run.Commit({dir.File("r.out")}).ok());
      }
    }
    EXPECT_EQ(ReadFile(dir.File("r.out")), c.report);
    std::vector<std::string> expected = {"r.out"};
    if (*c.table) {
      EXPECT_EQ(ReadFile(dir.File("r.csv")), c.table);
      expected = {"r.csv", "r.out"};
    }
    // No temporary and no lock stays behind.
    EXPECT_EQ(Names(dir), expected);
  }
}

TEST(RunFiles, ASecondRunOnTheSameBaseIsRefusedWhileTheFirstHoldsTheLock) {
  TempDir dir;
  const std::string target = dir.File("r.cv.out");
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The child holds the lock until its parent has tried.
    {
      RunFiles run(target);
      if (!run.Lock().ok()) ::_exit(10);
      WriteFile(dir.File("locked"), "");
      for (int k = 0; k < 500 && !velk::testing::FileExists(dir.File("tried")); ++k) ::usleep(10000);
    }
    ::_exit(0);
  }
  for (int k = 0; k < 500 && !velk::testing::FileExists(dir.File("locked")); ++k) ::usleep(10000);
  {
    RunFiles second(target);
    const Status refused = second.Lock();
    WriteFile(dir.File("tried"), "");
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.message().text,
              "Another run is writing \"" + target + "\" now (it holds \"" + target +
                  ".velk-lock\"): wait until it ends, or choose another result name.");
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  // Once the first run ended, the base is free and no lock file is left.
  EXPECT_FALSE(velk::testing::FileExists(RunFiles::LockFile(target)));
  RunFiles third(target);
  EXPECT_TRUE(third.Lock().ok());
}

TEST(WriteFailure, SaysTheSystemsReasonAfterTheText) {
  TempDir dir;
  struct Case {
    const char* name;
    std::string target;
    const char* reason;
  };
  const Case cases[] = {
      {"name too long", dir.File(std::string(300, 'n') + ".out"), "File name too long"},
      {"missing folder", dir.File("missing/r.out"), "No such file or directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Status s = WriteText(c.target, "text\n");
    ASSERT_FALSE(s.ok());
    EXPECT_TRUE(s.message().text.starts_with("Can not ")) << s.message().text;
    EXPECT_EQ(s.message().reason, c.reason);
    EXPECT_EQ(ShownText(s.message()), s.message().text + " " + c.reason + ".");
  }
  // A file-size limit, as a full disk: the write itself fails.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const rlimit limit{4096, 4096};
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(10);
    const Status big = WriteText(dir.File("big.out"), std::string(200000, 'x'));
    if (big.ok()) ::_exit(11);
    if (ShownText(big.message()) != "Can not write the report \"" + dir.File("big.out") + "\". File too large.") {
      ::_exit(12);
    }
    ::_exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << WEXITSTATUS(status);
}

}  // namespace
}  // namespace velk
