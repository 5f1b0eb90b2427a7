// The files of one run put in place together. While a RunFiles lives, every
// file the process completes (AtomicFile's Install, from any thread) stays
// under its temporary name; Commit renames them all over their targets at
// the end, one after another with no signal's clean-up between them, so a
// reader sees the earlier set or the new one. A lock on the run's first
// output keeps two runs from writing one result base at once.
#pragma once

#include <string>
#include <vector>

#include "store/status.h"

namespace velk {

class RunFiles {
 public:
  /// A run whose lock is taken on `lockTarget` (its first output; empty:
  /// no lock). A run started while another lives in the process adds its
  /// files to that one.
  explicit RunFiles(std::string lockTarget);
  ~RunFiles();
  RunFiles(const RunFiles&) = delete;
  RunFiles& operator=(const RunFiles&) = delete;

  /// Takes the lock: refused, naming the file, while another process runs
  /// on the same target. A folder where no lock can be made is left to the
  /// writes themselves.
  Status Lock();
  /// Puts every file completed since in place, in the order they were
  /// completed, except the targets in `keepEarlier`, whose temporaries are
  /// removed (the files stay as they were). The first rename that failed is
  /// the result; the temporaries after it are removed.
  Status Commit(const std::vector<std::string>& keepEarlier = {});
  /// Removes every temporary: all targets stay as they were.
  void Abandon();

  /// The file the lock is held on: TARGET.velk-lock.
  static std::string LockFile(const std::string& target);

 private:
  std::string lockTarget_;
  std::string lockFile_;
  int lockFd_ = -1;
  bool active_ = false;  // this object collects the process's files
  void ReleaseLock();
};

/// Called where a complete temporary would be renamed over `path` (the
/// target `target` resolved): true when a run takes it to rename later.
bool StageInRun(const std::string& temporary, const std::string& target, const std::string& path);

}  // namespace velk
