// The temporary-file-and-rename protocol over POSIX calls.
#include "store/atomic_file.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "store/file_names.h"
#include "store/folder_syncs.h"
#include "store/run_files.h"
#include "store/temporary_files.h"
#include "store/text_format.h"

namespace velk {
namespace {

// The process's umask without changing it where the system tells it
// (/proc/self/status), else by setting it and putting it back.
mode_t CurrentUmask() {
  // The file is read word by word: after "Umask:" comes the mask in octal, so "0022" parsed in
  // base 8 gives 022. A system without this file, or without that word in it, falls through to the
  // calls below.
  std::ifstream status("/proc/self/status");
  std::string word;
  while (status >> word) {
    if (word == "Umask:") {
      std::string octal;
      status >> octal;
      char* end = nullptr;
      const unsigned long mask = std::strtoul(octal.c_str(), &end, 8);
      if (end != octal.c_str()) return static_cast<mode_t>(mask & 0777);
      break;
    }
  }
  // umask(2) reports the old mask only while setting a new one, so 022 is in force for the whole
  // process until the next call puts the old one back.
  const mode_t mask = ::umask(022);
  ::umask(mask);
  return mask;
}

// A link is followed, so the file it names is replaced and the link stays.
std::string ResolvedPath(const std::string& target) {
  struct stat info {};
  // lstat looks at the link itself where stat would follow it. Anything but a link comes back as
  // given, and so does a link that realpath can not resolve.
  if (::lstat(target.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return target;
  char* real = ::realpath(target.c_str(), nullptr);
  if (real == nullptr) return target;
  std::string resolved(real);
  std::free(real);
  return resolved;
}

// Made and registered at once, so that a signal's clean-up finds it.
int MakeTemporary(std::string& pattern) {
  // One lock covers making the file and listing it; between two locks a clean-up could miss a file
  // that already exists. mkostemp writes the final name into `pattern`, which is therefore what
  // gets listed.
  const std::lock_guard<std::mutex> lock(TemporaryFilesMutex());
  const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
  if (fd >= 0) AddTemporaryLocked(pattern);
  return fd;
}

}  // namespace

void IgnoreFileSizeSignal() {
  static std::once_flag once;
  std::call_once(once, [] { std::signal(SIGXFSZ, SIG_IGN); });
}

AtomicFile::AtomicFile(std::string target, PutOffFolderSyncs* folderSyncs)
    : target_(std::move(target)), folderSyncs_(folderSyncs) {}

AtomicFile::~AtomicFile() {
  // A temporary not yet handed over by Install is unlinked here.
  Discard();
  ReleaseReplaced();
}

void AtomicFile::HoldReplaced() {
  // A second call first closes what the earlier one held, or that descriptor would be lost.
  ReleaseReplaced();
  if (path_.empty()) return;
  // A failed open leaves -1, which means nothing is held and is not reported. O_NONBLOCK keeps the
  // open from waiting should the path have become a FIFO.
  replaced_ = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
}

void AtomicFile::ReleaseReplaced() {
  if (replaced_ >= 0) ::close(replaced_);
  replaced_ = -1;
}

void AtomicFile::Discard() {
  // The stream lets go of the buffer before the buffer is destroyed, and the descriptor is closed
  // after both. Without a buffer the stream is in a failed state, so later writes to it fail.
  // error_ and path_ are kept for the caller's message.
  stream_.rdbuf(nullptr);
  buffer_.reset();
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (!temporary_.empty()) {
    const std::lock_guard<std::mutex> lock(TemporaryFilesMutex());
    ::unlink(temporary_.c_str());
    RemoveTemporaryLocked(temporary_);
  }
  temporary_.clear();
  synced_ = false;
}

// The errno comes in as an argument, so it is read before Discard, whose close and unlink may
// change it.
FileWriteFailure AtomicFile::Fail(FileWriteFailure failure, int error) {
  error_ = error;
  Discard();
  return failure;
}

FileWriteFailure AtomicFile::Open() {
  IgnoreFileSizeSignal();
  // Opening again drops the temporary of an earlier attempt first.
  Discard();
  path_ = ResolvedPath(target_);
  struct stat info {};
  mode_t mode = 0;
  bool existed = false;
  if (::stat(path_.c_str(), &info) == 0) {
    if (!S_ISREG(info.st_mode)) return Fail(FileWriteFailure::NotRegular, 0);
    // A file the user may not write stays as it is, as truncating it would.
    if (::access(path_.c_str(), W_OK) != 0) return Fail(FileWriteFailure::CannotCreate, errno);
    // Keeps the permission bits with set-user-ID, set-group-ID and sticky, and drops the file
    // type: 0100644 becomes 0644.
    mode = info.st_mode & 07777;
    existed = true;
  } else if (errno != ENOENT) {
    return Fail(FileWriteFailure::CannotCreate, errno);
  } else {
    // With a umask of 022 a new file gets 0666 & ~022 = 0644.
    mode = 0666 & ~CurrentUmask();
  }

  // The temporary lies in the target's own folder because rename can not cross file systems.
  std::string pattern = path_ + ".XXXXXX";
  int fd = MakeTemporary(pattern);
  if (fd < 0 && errno == ENAMETOOLONG) {
    // A name at the system's length limit gets a short temporary name.
    pattern = DirectoryOf(path_) + ".velk-XXXXXX";
    fd = MakeTemporary(pattern);
  }
  if (fd < 0) return Fail(FileWriteFailure::CannotCreate, errno);
  // From here on Discard owns the descriptor and the name, so each later Fail also removes the
  // file.
  fd_ = fd;
  temporary_ = pattern;
  if (existed && (info.st_uid != ::geteuid() || info.st_gid != ::getegid())) {
    // Only possible for a privileged user or a group of one's own; the
    // permissions below still hold when it is refused.
    [[maybe_unused]] const int ignored = ::fchown(fd_, info.st_uid, info.st_gid);
  }
  // Comes after fchown, which may clear the set-user-ID and set-group-ID bits. It is needed for
  // new files too, as mkostemp makes them 0600.
  if (::fchmod(fd_, mode) != 0) return Fail(FileWriteFailure::CannotCreate, errno);
  buffer_.emplace(fd_);
  stream_.rdbuf(&*buffer_);
  stream_.clear();
  return FileWriteFailure::None;
}

FileWriteFailure AtomicFile::Commit() {
  // The content must be on the disk before the rename, or a crash could leave the target's name on
  // an incomplete file. The folder is synced last, since it is the rename that changes it.
  if (const FileWriteFailure failure = Sync(); failure != FileWriteFailure::None) return failure;
  if (const FileWriteFailure failure = Install(); failure != FileWriteFailure::None) return failure;
  SyncOrPutOffFolderOf(path_, folderSyncs_);
  return FileWriteFailure::None;
}

FileWriteFailure AtomicFile::Sync() {
  // No descriptor means that Open failed, was not called, or that the file was already synced or
  // discarded; error_ still holds the earlier reason, if any.
  if (fd_ < 0) return Fail(FileWriteFailure::CannotWrite, error_);
  stream_.flush();
  if (!stream_ || buffer_->error() != 0) {
    // The stream can fail without a failed system call, as when a writer sets its state; EIO then
    // stands in for the reason.
    return Fail(FileWriteFailure::CannotWrite, buffer_->error() != 0 ? buffer_->error() : EIO);
  }
  if (::fsync(fd_) != 0) return Fail(FileWriteFailure::CannotWrite, errno);
  stream_.rdbuf(nullptr);
  buffer_.reset();
  // fd_ is cleared before the close, so that the Discard within Fail does not close the same
  // number again, which another thread may have been given by then.
  const int fd = std::exchange(fd_, -1);
  if (::close(fd) != 0) return Fail(FileWriteFailure::CannotWrite, errno);
  synced_ = true;
  return FileWriteFailure::None;
}

FileWriteFailure AtomicFile::Install() {
  // Guards the order of calls: only a successful Sync sets synced_, and Discard takes it back.
  if (!synced_) return Fail(FileWriteFailure::CannotWrite, error_);
  // Within a run the file waits under its temporary name for the others.
  if (!StageInRun(temporary_, target_, path_)) {
    // The name stays registered until the rename is done, so that a clean-up before then still
    // finds it.
    if (::rename(temporary_.c_str(), path_.c_str()) != 0) return Fail(FileWriteFailure::CannotWrite, errno);
    RemoveTemporary(temporary_);
  }
  // Cleared before Discard, which would otherwise unlink a file still waiting in the run.
  temporary_.clear();
  Discard();
  return FileWriteFailure::None;
}

Status AtomicFile::Begin(std::string_view what) {
  const FileWriteFailure failure = Open();
  if (failure == FileWriteFailure::None) return Status::Ok();
  return Status::FailWithReason(FileWriteFailureText(failure, what, target_), error_);
}

Status AtomicFile::Finish(Status status, std::string_view what) {
  stream_.flush();
  // fd_ is tested first because buffer_ is empty whenever there is no descriptor.
  if (fd_ < 0 || !stream_ || buffer_->error() != 0) {
    // Read before Discard destroys the buffer that holds it.
    const int error = fd_ < 0 ? error_ : buffer_->error();
    Discard();
    if (status) return Status::FailWithReason(FileWriteFailureText(FileWriteFailure::CannotWrite, what, target_), error);
    // The writer's own failure, with the system's reason when the disk gave it.
    return std::move(status).WithReason(error);
  }
  const FileWriteFailure failure = Commit();
  // When both the writer and Commit failed, the writer's status is the one returned.
  if (failure == FileWriteFailure::None || !status) return status;
  return Status::FailWithReason(FileWriteFailureText(failure, what, target_), error_);
}

std::string FileWriteFailureText(FileWriteFailure failure, std::string_view what, const std::string& target) {
  const std::string kind(what);
  switch (failure) {
    case FileWriteFailure::None: return {};
    case FileWriteFailure::NotRegular:
      return Format("Can not write the %s \"%s\": it is not a regular file.", kind.c_str(), target.c_str());
    case FileWriteFailure::CannotCreate:
      return Format("Can not create the %s \"%s\".", kind.c_str(), target.c_str());
    // Shares the text after the switch, which also gives the function a return on every path.
    case FileWriteFailure::CannotWrite: break;
  }
  return Format("Can not write the %s \"%s\".", kind.c_str(), target.c_str());
}

Status FileWriteFailed(FileWriteFailure failure, std::string_view what, const std::string& target) {
  return Status::Fail(FileWriteFailureText(failure, what, target));
}

Status BeginReport(AtomicFile& file, std::string_view what) {
  const FileWriteFailure failure = file.Open();
  if (failure == FileWriteFailure::None) return Status::Ok();
  return FileWriteFailed(failure == FileWriteFailure::NotRegular ? failure : FileWriteFailure::CannotWrite, what,
                         file.target());
}

Status WriteFileAtomically(const std::string& target, std::string_view what,
                           const std::function<Status(std::ostream&)>& write, PutOffFolderSyncs* folderSyncs) {
  AtomicFile file(target, folderSyncs);
  if (Status s = file.Begin(what); !s) return s;
  // Returns without Finish, so the destructor drops the partial content; Finish with a failed
  // status would still have put it in place.
  if (Status s = write(file.stream()); !s) return std::move(s).WithReason(file.WriteError());
  return file.Finish(Status::Ok(), what);
}

}  // namespace velk
