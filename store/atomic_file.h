// Replacing a file whole or not at all: the new content goes to a temporary
// file beside the target, which is renamed over the target only once it is
// complete and on the disk. Every file the program writes goes through here.
#pragma once

#include <cstddef>
#include <functional>
#include <mutex>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "store/descriptor_buffer.h"
#include "store/status.h"

namespace velk {

enum class FileWriteFailure { None, NotRegular, CannotCreate, CannotWrite };

/// Beyond a file-size limit (ulimit -f) write(2) raises SIGXFSZ, which ends
/// the process; ignored, the write fails with EFBIG and is reported like a
/// full disk. Done once, at the first Open and by each front end's main.
void IgnoreFileSizeSignal();

/// One replacement of `target`. Open makes TARGET.XXXXXX in the target's
/// folder; Commit flushes it, syncs it, renames it over the target and syncs
/// the folder. Until Commit succeeds the target is untouched, and a temporary
/// that was not committed is removed when the object goes.
class AtomicFile {
 public:
  explicit AtomicFile(std::string target);
  ~AtomicFile();
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;

  /// Refuses, without opening it, a target that exists and is not a regular
  /// file (a FIFO would block, a device or folder cannot be replaced), and
  /// one that may not be written; otherwise makes the temporary file with
  /// the target's permissions (a new file: 0666 less the umask).
  FileWriteFailure Open();
  /// Where the content goes; failing once a write has failed.
  std::ostream& stream() { return stream_; }
  /// Puts the complete content in place of the target.
  FileWriteFailure Commit();
  /// Commit in two steps, for files put in place together: Sync flushes the
  /// content, syncs and closes the temporary; Install renames it over the
  /// target, which SyncFolderOf(path()) then makes durable.
  FileWriteFailure Sync();
  FileWriteFailure Install();
  /// Keeps the file Install will replace open (when there is one and it
  /// may be read) until ReleaseReplaced: its content is then freed there
  /// rather than within the rename, so that files put in place together
  /// can free theirs side by side.
  void HoldReplaced();
  void ReleaseReplaced();

  /// Open, with a failure as its message: "Can not create the WHAT ..." or
  /// "... it is not a regular file.".
  Status Begin(std::string_view what);
  /// Ends the replacement after a writer ran with `status`. When every write
  /// reached the file, its content replaces the target, also that of a run
  /// that stopped part-way for another reason (a report keeps the examples
  /// it holds); when a write failed, the target stays as it was. Returns
  /// `status`, or the failure to put the file in place when `status` was a
  /// success.
  Status Finish(Status status, std::string_view what);

  /// The file this replaces, as given, and with a symbolic link resolved
  /// (once opened).
  const std::string& target() const { return target_; }
  const std::string& path() const { return path_; }
  /// The errno of the failure, 0 when none was given.
  int error() const { return error_; }
  /// The errno of a write to the open temporary that failed, 0 when none did.
  int WriteError() const { return buffer_ ? buffer_->error() : error_; }

 private:
  FileWriteFailure Fail(FileWriteFailure failure, int error);
  void Discard();

  std::string target_;
  std::string path_;  // the target with a symbolic link resolved
  std::string temporary_;
  int fd_ = -1;
  int replaced_ = -1;  // the file replaced, held open (HoldReplaced)
  int error_ = 0;
  bool synced_ = false;  // the temporary is complete, synced and closed
  std::optional<DescriptorBuffer> buffer_;
  std::ostream stream_{nullptr};
};

/// "Can not create the WHAT "TARGET".", "Can not write the WHAT "TARGET"."
/// or, for a target that is no regular file, "Can not write the WHAT
/// "TARGET": it is not a regular file.".
std::string FileWriteFailureText(FileWriteFailure failure, std::string_view what, const std::string& target);

/// Writes `target` through `write`, which fills the stream; the target is
/// replaced only when `write` succeeded and the whole content reached the
/// disk. `what` names the kind of file in the messages ("model file").
Status WriteFileAtomically(const std::string& target, std::string_view what,
                           const std::function<Status(std::ostream&)>& write);

/// Syncs the folder that holds `path`, making a rename within it durable;
/// where the system cannot sync a folder the file is in place all the same.
void SyncFolderOf(const std::string& path);

/// The folder syncs put off by the commits of a run of many files: every
/// renamed file is in place at once, holding its old or its new whole
/// content as ever, and the renames are made durable together when the
/// folders are synced, each once (SyncAll, also at the end). Safe to use
/// from several threads.
class PutOffFolderSyncs {
 public:
  PutOffFolderSyncs() = default;
  ~PutOffFolderSyncs();
  PutOffFolderSyncs(const PutOffFolderSyncs&) = delete;
  PutOffFolderSyncs& operator=(const PutOffFolderSyncs&) = delete;

  /// Puts off the sync of the folder of `path`.
  void Add(const std::string& path);
  /// Syncs every folder put off, each once.
  void SyncAll();

 private:
  std::mutex mutex_;
  std::vector<std::string> folders_;
  std::vector<std::string> inFolder_;  // a file of each
};

/// While one lives on a thread, the commits made there put the sync of
/// their folder off to `into` (null: sync it at once).
class FolderSyncsTo {
 public:
  explicit FolderSyncsTo(PutOffFolderSyncs* into);
  ~FolderSyncsTo();
  FolderSyncsTo(const FolderSyncsTo&) = delete;
  FolderSyncsTo& operator=(const FolderSyncsTo&) = delete;

  /// Where the commits of the calling thread put their folder syncs now.
  static PutOffFolderSyncs* Current();

 private:
  PutOffFolderSyncs* kept_;
};

/// One file of a WriteFilesInOrder.
struct FileToWrite {
  std::string target;
  std::string what;
  std::function<Status(std::ostream&)> write;
};

/// Calls body(k) once for every k in 0..count-1, on any threads, returning
/// when all calls have.
using ForEachIndex = std::function<void(std::size_t count, const std::function<void(std::size_t)>& body)>;

/// Writes `files` as WriteFileAtomically does one after another, up to the
/// first that fails, whose failure is the result; the files after it stay
/// as they were. Without `each` that is what it does; with it the files are
/// written and synced side by side through `each`, then renamed in order up
/// to the first failure, and each folder is synced once: the same files
/// and messages, every target with its old or its new whole content.
Status WriteFilesInOrder(const std::vector<FileToWrite>& files, const ForEachIndex& each);

/// One file of a FinishInOrder: open, its content written.
struct FileToFinish {
  AtomicFile* file;
  std::string_view what;
};

/// Finishes `files` as Finish(Status::Ok(), what) does one after another, up
/// to the first that fails, whose failure is the result; the files after it
/// stay as they were. With `each` their contents are synced side by side
/// through it, then renamed in order, each folder synced once.
Status FinishInOrder(const std::vector<FileToFinish>& files, const ForEachIndex& each);

}  // namespace velk
