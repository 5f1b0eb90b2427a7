// Making renames durable: a rename is on the disk once the folder that holds
// it is synced. A run of many files may put those syncs off to its end and
// sync each folder once; every file is in place at once all the same.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace velk {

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

/// Syncs the folder of `path` now (`putOff` null) or puts the sync off there.
void SyncOrPutOffFolderOf(const std::string& path, PutOffFolderSyncs* putOff);

/// For more than one thread, the folder syncs of an experiment's files put
/// off to its end: the experiment hands it to every file it writes. None
/// (each file syncs its folder at once) for one thread.
std::unique_ptr<PutOffFolderSyncs> FolderSyncsAtTheEnd(unsigned threads);

}  // namespace velk
