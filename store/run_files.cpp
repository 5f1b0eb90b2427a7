// Staged renames and the result base's lock.
#include "store/run_files.h"

#include <algorithm>
#include <cerrno>
#include <mutex>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "store/atomic_file.h"
#include "store/file_names.h"
#include "store/folder_syncs.h"
#include "store/temporary_files.h"
#include "store/text_format.h"

namespace velk {
namespace {

struct Staged {
  std::string temporary;
  std::string target;  // as given
  std::string path;    // resolved
};

// The files of the run that lives, under the temporaries' mutex.
bool collecting = false;
std::vector<Staged>& StagedFiles() {
  static std::vector<Staged> files;
  return files;
}

std::vector<Staged> TakeStaged() {
  std::vector<Staged> files;
  files.swap(StagedFiles());
  return files;
}

}  // namespace

bool StageInRun(const std::string& temporary, const std::string& target, const std::string& path) {
  const std::lock_guard<std::mutex> lock(TemporaryFilesMutex());
  if (!collecting) return false;
  std::vector<Staged>& files = StagedFiles();
  // A file written again in the run: its last content is the one kept.
  const auto earlier = std::find_if(files.begin(), files.end(), [&](const Staged& s) { return s.path == path; });
  if (earlier != files.end()) {
    ::unlink(earlier->temporary.c_str());
    RemoveTemporaryLocked(earlier->temporary);
    files.erase(earlier);
  }
  files.push_back(Staged{temporary, target, path});
  return true;
}

std::string RunFiles::LockFile(const std::string& target) { return target + ".velk-lock"; }

RunFiles::RunFiles(std::string lockTarget) : lockTarget_(std::move(lockTarget)) {
  const std::lock_guard<std::mutex> lock(TemporaryFilesMutex());
  if (!collecting) {
    collecting = true;
    active_ = true;
  }
}

RunFiles::~RunFiles() {
  Abandon();
  if (active_) {
    const std::lock_guard<std::mutex> lock(TemporaryFilesMutex());
    collecting = false;
  }
  ReleaseLock();
}

Status RunFiles::Lock() {
  if (lockTarget_.empty() || lockFd_ >= 0) return Status::Ok();
  lockFile_ = LockFile(lockTarget_);
  for (int attempt = 0; attempt < 100; ++attempt) {
    int fd = -1;
    {
      // Registered at once, so that a signal removes it with the temporaries.
      const std::lock_guard<std::mutex> lock(TemporaryFilesMutex());
      fd = ::open(lockFile_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0666);
    }
    if (fd < 0) return Status::Ok();  // no lock where no file can be made: the writes will say why
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
      const int error = errno;
      ::close(fd);
      if (error != EWOULDBLOCK) return Status::Ok();
      return Status::Fail(Format("Another run is writing \"%s\" now (it holds \"%s\"): wait until it ends, or "
                                 "choose another result name.",
                                 lockTarget_.c_str(), lockFile_.c_str()));
    }
    // The holder before may have removed the file after we opened it: the
    // lock counts only on the file the name still stands for.
    struct stat held {}, named {};
    if (::fstat(fd, &held) == 0 && ::stat(lockFile_.c_str(), &named) == 0 && held.st_ino == named.st_ino &&
        held.st_dev == named.st_dev) {
      lockFd_ = fd;
      AddTemporary(lockFile_);
      return Status::Ok();
    }
    ::close(fd);
  }
  return Status::Ok();
}

void RunFiles::ReleaseLock() {
  if (lockFd_ < 0) return;
  {
    const std::lock_guard<std::mutex> lock(TemporaryFilesMutex());
    // Removed while held: a run waiting on the old file then takes a new one.
    ::unlink(lockFile_.c_str());
    RemoveTemporaryLocked(lockFile_);
  }
  ::close(lockFd_);
  lockFd_ = -1;
}

Status RunFiles::Commit(const std::vector<std::string>& keepEarlier) {
  if (!active_) return Status::Ok();
  Status result = Status::Ok();
  std::vector<std::string> folders;
  {
    const std::lock_guard<std::mutex> lock(TemporaryFilesMutex());
    for (const Staged& s : TakeStaged()) {
      const bool keep = std::find(keepEarlier.begin(), keepEarlier.end(), s.target) != keepEarlier.end() ||
                        std::find(keepEarlier.begin(), keepEarlier.end(), s.path) != keepEarlier.end();
      if (!keep && result && ::rename(s.temporary.c_str(), s.path.c_str()) == 0) {
        if (std::find(folders.begin(), folders.end(), DirectoryOf(s.path)) == folders.end()) {
          folders.push_back(DirectoryOf(s.path));
        }
      } else {
        if (!keep && result) {
          result = Status::FailWithReason(Format("Can not put the file \"%s\" in place.", s.target.c_str()), errno);
        }
        ::unlink(s.temporary.c_str());
      }
      RemoveTemporaryLocked(s.temporary);
    }
  }
  for (const std::string& folder : folders) SyncFolderOf(folder + ".");
  return result;
}

void RunFiles::Abandon() {
  if (!active_) return;
  const std::lock_guard<std::mutex> lock(TemporaryFilesMutex());
  for (const Staged& s : TakeStaged()) {
    ::unlink(s.temporary.c_str());
    RemoveTemporaryLocked(s.temporary);
  }
}

}  // namespace velk
