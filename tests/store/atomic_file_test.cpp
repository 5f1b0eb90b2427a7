// Whole-or-nothing file replacement: a save that fails, is killed or meets a
// size limit leaves the earlier file byte for byte; permissions are kept;
// no temporary is left behind; targets that are not regular files are
// refused without being opened.
#include "store/atomic_file.h"
#include "store/files_in_order.h"
#include "store/folder_syncs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "store/model_file.h"
#include "store/settings.h"
#include "tests/support/test_support.h"

namespace velk {
namespace {

using velk::testing::FullDisk;
using velk::testing::ReadFile;
using velk::testing::TempDir;
using velk::testing::WriteFile;
namespace fs = std::filesystem;

Status WriteText(const std::string& target, const std::string& text) {
  return WriteFileAtomically(target, "model file", [&](std::ostream& out) {
    out << text;
    return Status::Ok();
  });
}

std::vector<std::string> FolderEntries(const TempDir& dir) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir.path())) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// A table whose model file runs to several megabytes.
void LargeTable(Workbench& wb, double value) {
  wb.settings.LEARN_MODE = LearnMode::Velk2;
  wb.table.Reshape(20, 1, 20000);
  std::fill(wb.table.inputValues.begin(), wb.table.inputValues.end(), value);
  std::fill(wb.table.radiusValues.begin(), wb.table.radiusValues.end(), 0.25);
  ResetInstanceFlags(wb.table);
}

// Tells the parent through `fd` when row `row` is being saved, then waits
// to be killed.
class PauseAtRow final : public ProgressDisplay {
 public:
  PauseAtRow(int fd, std::uint32_t row) : fd_(fd), row_(row) {}
  void ShowProgress(Bar, Colour, std::uint32_t i, std::uint32_t) override {
    if (i != row_) return;
    [[maybe_unused]] const ssize_t n = ::write(fd_, "!", 1);
    for (;;) ::pause();
  }
  void ShowTitle(std::string_view) override {}
  void ShowCaption(Bar, std::string_view) override {}
  void ShowStatus(std::string_view) override {}
  void ClearDisplay() override {}
  void ShowText(int, int, int, Colour, std::string_view) override {}
  void SetDisplayColour(Colour) override {}

 private:
  int fd_;
  std::uint32_t row_;
};

Status SaveModel(Workbench& wb, const std::string& target) {
  return WriteFileAtomically(target, "model file",
                             [&](std::ostream& out) { return WriteAbstractedInstances(wb, out, target); });
}

TEST(AtomicFile, ReplacesTheTargetWholeAndLeavesNoTemporary) {
  TempDir dir;
  const std::string target = dir.File("model.sav");
  WriteFile(target, "earlier\n");
  ASSERT_TRUE(WriteText(target, "later\n").ok());
  EXPECT_EQ(ReadFile(target), "later\n");
  EXPECT_EQ(FolderEntries(dir), std::vector<std::string>{"model.sav"});
}

TEST(AtomicFile, AFailedWriteLeavesTheEarlierFileAndRemovesTheTemporary) {
  TempDir dir;
  const std::string target = dir.File("model.sav");
  WriteFile(target, "earlier model\n");
  Workbench wb;
  LargeTable(wb, 0.5);
  // The stream refuses after 4096 bytes, as a full disk would.
  FullDisk disk(4096);
  const Status s = WriteFileAtomically(target, "model file", [&](std::ostream& out) {
    out.rdbuf(&disk);
    return WriteAbstractedInstances(wb, out, target);
  });
  ASSERT_FALSE(s.ok());
  EXPECT_EQ(s.message().text, "Can not write the model file \"" + target + "\".");
  EXPECT_EQ(disk.written.size(), 4096u);
  EXPECT_EQ(ReadFile(target), "earlier model\n");
  EXPECT_EQ(FolderEntries(dir), std::vector<std::string>{"model.sav"});
}

TEST(AtomicFile, KeepsTheTargetsPermissionsAndGivesANewFileTheUmasksOnes) {
  TempDir dir;
  const std::string kept = dir.File("kept.sav");
  WriteFile(kept, "x");
  fs::permissions(kept, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  ASSERT_TRUE(WriteText(kept, "y").ok());
  EXPECT_EQ(fs::status(kept).permissions(), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);

  const mode_t before = ::umask(027);
  const Status made = WriteText(dir.File("new.sav"), "z");
  ::umask(before);
  ASSERT_TRUE(made.ok());
  EXPECT_EQ(fs::status(dir.File("new.sav")).permissions(),
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

TEST(AtomicFile, ALinkedTargetReplacesTheFileItNamesAndKeepsTheLink) {
  TempDir dir;
  WriteFile(dir.File("real.sav"), "earlier");
  fs::create_symlink(dir.File("real.sav"), dir.File("link.sav"));
  ASSERT_TRUE(WriteText(dir.File("link.sav"), "later").ok());
  EXPECT_TRUE(fs::is_symlink(dir.File("link.sav")));
  EXPECT_EQ(ReadFile(dir.File("real.sav")), "later");
}

TEST(AtomicFile, RefusesTargetsThatAreNotRegularFilesWithoutOpeningThem) {
  TempDir dir;
  const std::string fifo = dir.File("pipe.sav");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  fs::create_directory(dir.File("folder.sav"));
  // Opening the FIFO for writing would block this test for ever.
  for (const std::string& target : {fifo, dir.File("folder.sav"), std::string("/dev/null")}) {
    SCOPED_TRACE(target);
    const Status s = WriteText(target, "text");
    ASSERT_FALSE(s.ok());
    EXPECT_EQ(s.message().text, "Can not write the model file \"" + target + "\": it is not a regular file.");
  }
  EXPECT_TRUE(fs::is_fifo(fifo));
  EXPECT_TRUE(fs::is_empty(dir.File("folder.sav")));
  EXPECT_EQ(FolderEntries(dir), (std::vector<std::string>{"folder.sav", "pipe.sav"}));
}

TEST(AtomicFile, AMissingFolderIsACreateFailure) {
  TempDir dir;
  const std::string target = dir.File("no/such/model.sav");
  const Status s = WriteText(target, "text");
  ASSERT_FALSE(s.ok());
  EXPECT_EQ(s.message().text, "Can not create the model file \"" + target + "\".");
}

// A child saves a large model and says when it is part-way; it is then
// killed, as by kill -9.
TEST(AtomicFile, ASaveKilledPartWayLeavesTheEarlierFileByteForByte) {
  TempDir dir;
  const std::string target = dir.File("model.sav");
  {
    Workbench earlier;
    LargeTable(earlier, 0.125);
    ASSERT_TRUE(SaveModel(earlier, target).ok());
  }
  const std::string before = ReadFile(target);
  ASSERT_GT(before.size(), 4u << 20);

  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    PauseAtRow display(ready[1], 15000);  // most of the new file written
    Workbench wb;
    LargeTable(wb, 0.75);
    wb.SetDisplay(&display);
    [[maybe_unused]] const Status s = SaveModel(wb, target);
    ::_exit(3);
  }
  ::close(ready[1]);
  char signal = 0;
  ASSERT_EQ(::read(ready[0], &signal, 1), 1);
  ::close(ready[0]);
  ::kill(child, SIGKILL);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status));

  EXPECT_TRUE(ReadFile(target) == before) << "the earlier model was changed";
  // The killed save's temporary is what it had written so far.
  std::uintmax_t partial = 0;
  for (const std::string& name : FolderEntries(dir)) {
    if (name.rfind("model.sav.", 0) == 0) partial = fs::file_size(dir.File(name));
  }
  EXPECT_GT(partial, 1u << 20);
}

TEST(AtomicFile, OfTwoConcurrentSavesOneWholeFileWins) {
  TempDir dir;
  const std::string target = dir.File("model.sav");
  std::vector<std::string> texts;
  for (char c : {'a', 'b'}) texts.push_back(std::string(3u << 20, c));
  int go[2];
  ASSERT_EQ(::pipe(go), 0);
  std::vector<pid_t> children;
  for (const std::string& text : texts) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::close(go[1]);
      char start = 0;
      [[maybe_unused]] const ssize_t n = ::read(go[0], &start, 1);
      ::_exit(WriteText(target, text).ok() ? 0 : 1);
    }
    children.push_back(child);
  }
  ::close(go[0]);
  ::close(go[1]);  // both start at once
  for (const pid_t child : children) {
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  const std::string result = ReadFile(target);
  EXPECT_TRUE(result == texts[0] || result == texts[1]) << "a mixed file of " << result.size() << " bytes";
  EXPECT_EQ(FolderEntries(dir), std::vector<std::string>{"model.sav"});
}

// Under a file-size limit (ulimit -f) the write fails like a full disk: the
// process lives on, the earlier file stays, and a later small save works.
TEST(AtomicFile, AFileSizeLimitIsAReportedFailureAndTheSessionGoesOn) {
  TempDir dir;
  const std::string target = dir.File("model.sav");
  WriteFile(target, "earlier model\n");
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const rlimit limit{4096, 4096};
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(10);
    const Status big = WriteText(target, std::string(200000, 'x'));
    if (big.ok()) ::_exit(11);
    if (big.message().text != "Can not write the model file \"" + target + "\".") ::_exit(12);
    ::_exit(WriteText(dir.File("small.sav"), "small\n").ok() ? 0 : 13);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(ReadFile(target), "earlier model\n");
  EXPECT_EQ(ReadFile(dir.File("small.sav")), "small\n");
  EXPECT_EQ(FolderEntries(dir), (std::vector<std::string>{"model.sav", "small.sav"}));
}

// Every index on a thread of its own.
ForEachIndex EachOnAThread() {
  return [](std::size_t count, const std::function<void(std::size_t)>& body) {
    std::vector<std::thread> running;
    for (std::size_t k = 0; k < count; ++k) running.emplace_back(body, k);
    for (std::thread& t : running) t.join();
  };
}

// How many descriptors the process has open: the files replaced are held
// open only while their successors are put in place.
std::size_t OpenDescriptors() {
  std::size_t count = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator("/proc/self/fd")) ++count;
  return count;
}

// The message and what the folder holds, names without the folder.
std::string Outcome(const Status& s, const TempDir& dir) {
  std::string outcome = s.ok() ? "ok" : s.message().text;
  for (const std::string& name : FolderEntries(dir)) {
    outcome += "\n" + name + ": " + (fs::is_directory(dir.File(name)) ? "folder" : ReadFile(dir.File(name)));
  }
  for (const std::string at = dir.path().string() + "/"; outcome.find(at) != std::string::npos;) {
    outcome.erase(outcome.find(at), at.size());
  }
  return outcome;
}

// Three files written one after another and side by side (each on a thread
// of its own): the same message, the same files, no temporary left; a
// failure keeps the files after it as they were.
TEST(WriteFilesInOrder, SideBySideLeavesWhatOneAfterAnotherLeaves) {
  enum class Fault { None, SecondIsAFolder, SecondWriterFails };
  for (const Fault fault : {Fault::None, Fault::SecondIsAFolder, Fault::SecondWriterFails}) {
    SCOPED_TRACE(static_cast<int>(fault));
    std::string outcomes[2];
    for (int sideBySide = 0; sideBySide < 2; ++sideBySide) {
      TempDir dir;
      std::vector<FileToWrite> files;
      for (const char* name : {"a.csv", "b.csv", "c.csv"}) {
        const std::string target = dir.File(name);
        if (fault == Fault::SecondIsAFolder && std::string(name) == "b.csv") {
          fs::create_directory(target);
        } else {
          WriteFile(target, std::string("earlier ") + name);
        }
        const bool fails = fault == Fault::SecondWriterFails && std::string(name) == "b.csv";
        files.push_back({target, "table", [fails, name](std::ostream& out) {
                           out << "new " << name;
                           return fails ? Status::Fail("Can not make b.") : Status::Ok();
                         }});
      }
      const std::size_t descriptors = OpenDescriptors();
      const Status s = WriteFilesInOrder(files, sideBySide ? EachOnAThread() : ForEachIndex{});
      EXPECT_EQ(OpenDescriptors(), descriptors);
      outcomes[sideBySide] = Outcome(s, dir);
    }
    EXPECT_EQ(outcomes[1], outcomes[0]);
    if (fault == Fault::None) {
      EXPECT_EQ(outcomes[1], "ok\na.csv: new a.csv\nb.csv: new b.csv\nc.csv: new c.csv");
    }
    if (fault == Fault::SecondIsAFolder) {
      EXPECT_EQ(outcomes[1],
                "Can not write the table \"b.csv\": it is not a regular file.\na.csv: new a.csv\nb.csv: "
                "folder\nc.csv: earlier c.csv");
    }
  }
}

// Three files opened and written, then finished one after another and side
// by side; the second target turned into a folder meanwhile fails its
// rename, and the third stays as it was.
TEST(FinishInOrder, SideBySideLeavesWhatOneAfterAnotherLeaves) {
  for (const bool secondBecomesAFolder : {false, true}) {
    SCOPED_TRACE(secondBecomesAFolder);
    std::string outcomes[2];
    for (int sideBySide = 0; sideBySide < 2; ++sideBySide) {
      TempDir dir;
      std::vector<std::unique_ptr<AtomicFile>> files;
      std::vector<FileToFinish> finishing;
      for (const char* name : {"a.csv", "b.csv", "c.csv"}) {
        WriteFile(dir.File(name), std::string("earlier ") + name);
        files.push_back(std::make_unique<AtomicFile>(dir.File(name)));
        ASSERT_TRUE(files.back()->Begin("table").ok());
        files.back()->stream() << "new " << name;
        finishing.push_back({files.back().get(), "table"});
      }
      if (secondBecomesAFolder) {
        fs::remove(dir.File("b.csv"));
        fs::create_directory(dir.File("b.csv"));
        WriteFile(dir.File("b.csv/inside"), "");
      }
      const std::size_t descriptors = OpenDescriptors();
      const Status s = FinishInOrder(finishing, sideBySide ? EachOnAThread() : ForEachIndex{});
      // Every temporary is closed once synced; one after another, the third
      // is never synced after the second fails.
      const std::size_t unsynced = secondBecomesAFolder && !sideBySide ? 1 : 0;
      EXPECT_EQ(OpenDescriptors(), descriptors - 3 + unsynced);
      files.clear();  // the temporaries not put in place go
      outcomes[sideBySide] = Outcome(s, dir);
    }
    EXPECT_EQ(outcomes[1], outcomes[0]);
    EXPECT_EQ(outcomes[1], secondBecomesAFolder ? "Can not write the table \"b.csv\".\na.csv: new a.csv\nb.csv: "
                                                  "folder\nc.csv: earlier c.csv"
                                                : "ok\na.csv: new a.csv\nb.csv: new b.csv\nc.csv: new c.csv");
  }
}

// Commits whose folder syncs are put off still put their files in place at
// once, one file or several side by side.
TEST(PutOffFolderSyncs, PutsFilesInPlaceAtOnce) {
  TempDir dir;
  PutOffFolderSyncs putOff;
  const auto text = [](const char* content) {
    return [content](std::ostream& out) {
      out << content;
      return Status::Ok();
    };
  };
  ASSERT_TRUE(WriteFileAtomically(dir.File("a.sav"), "table", text("a"), &putOff).ok());
  EXPECT_EQ(ReadFile(dir.File("a.sav")), "a");
  ASSERT_TRUE(WriteFilesInOrder({{dir.File("b.sav"), "table", text("b")}}, EachOnAThread(), &putOff).ok());
  EXPECT_EQ(ReadFile(dir.File("b.sav")), "b");
  putOff.SyncAll();
  EXPECT_EQ(FolderEntries(dir), (std::vector<std::string>{"a.sav", "b.sav"}));
}

}  // namespace
}  // namespace velk
