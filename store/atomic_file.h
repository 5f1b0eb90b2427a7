// Replacing a file whole or not at all: the new content goes to a temporary
// file beside the target, which is renamed over the target only once it is
// complete and on the disk. Every file the program writes goes through here.
#pragma once

#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "store/descriptor_buffer.h"
#include "store/status.h"

namespace velk {

class PutOffFolderSyncs;

enum class FileWriteFailure { None, NotRegular, CannotCreate, CannotWrite };

/// Beyond a file-size limit (ulimit -f) write(2) raises SIGXFSZ, which ends
/// the process; ignored, the write fails with EFBIG and is reported like a
/// full disk. Done once, at the first Open and by each front end's main.
void IgnoreFileSizeSignal();

/// One replacement of `target`. Open makes TARGET.XXXXXX in the target's
/// folder; Finish flushes it, syncs it, renames it over the target and syncs
/// the folder, or puts that sync off to `folderSyncs` when given. Until
/// Finish succeeds the target is untouched, and a temporary that was not put
/// in place is removed when the object goes.
class AtomicFile {
 public:
  explicit AtomicFile(std::string target, PutOffFolderSyncs* folderSyncs = nullptr);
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
  /// Finish in two steps, for files put in place together: Sync flushes the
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
  /// Where the sync of the folder goes once the file is in place (null: at once).
  PutOffFolderSyncs* folderSyncs() const { return folderSyncs_; }

 private:
  FileWriteFailure Commit();
  FileWriteFailure Fail(FileWriteFailure failure, int error);
  void Discard();

  std::string target_;
  PutOffFolderSyncs* folderSyncs_;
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

/// That text as a failure.
Status FileWriteFailed(FileWriteFailure failure, std::string_view what, const std::string& target);

/// Open as the experiments' reports say it: a target that is no regular file
/// is named as such, any other failure is "Can not write the WHAT "TARGET".".
Status BeginReport(AtomicFile& file, std::string_view what);

/// Writes `target` through `write`, which fills the stream; the target is
/// replaced only when `write` succeeded and the whole content reached the
/// disk. `what` names the kind of file in the messages ("model file"). The
/// folder's sync goes to `folderSyncs` when given.
Status WriteFileAtomically(const std::string& target, std::string_view what,
                           const std::function<Status(std::ostream&)>& write,
                           PutOffFolderSyncs* folderSyncs = nullptr);

}  // namespace velk
