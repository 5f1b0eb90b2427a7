// Folder syncs at once or put off, over POSIX calls.
#include "store/folder_syncs.h"

#include <algorithm>

#include <fcntl.h>
#include <unistd.h>

#include "store/file_names.h"

namespace velk {

// Makes renames durable by syncing the containing folder, at once or in a batch.
// SyncOrPutOffFolderOf chooses by whether it is given a PutOffFolderSyncs, whose Add records one
// path for each distinct folder. SyncAll, which the destructor also runs, passes those paths to
// SyncFolderOf. A folder that cannot be opened is skipped silently.
void SyncFolderOf(const std::string& path) {
  const std::string folder = DirectoryOf(path);
  const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

PutOffFolderSyncs::~PutOffFolderSyncs() { SyncAll(); }

void PutOffFolderSyncs::Add(const std::string& path) {
  const std::string folder = DirectoryOf(path);
  const std::lock_guard<std::mutex> lock(mutex_);
  if (std::find(folders_.begin(), folders_.end(), folder) != folders_.end()) return;
  folders_.push_back(folder);
  inFolder_.push_back(path);
}

void PutOffFolderSyncs::SyncAll() {
  // The paths are taken under the lock but synced after its release, so Add in another thread does
  // not wait for the disk.
  std::vector<std::string> inFolder;
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    inFolder.swap(inFolder_);
    folders_.clear();
  }
  for (const std::string& path : inFolder) SyncFolderOf(path);
}

void SyncOrPutOffFolderOf(const std::string& path, PutOffFolderSyncs* putOff) {
  if (putOff != nullptr) return putOff->Add(path);
  SyncFolderOf(path);
}

std::unique_ptr<PutOffFolderSyncs> FolderSyncsAtTheEnd(unsigned threads) {
  if (threads <= 1) return nullptr;
  return std::make_unique<PutOffFolderSyncs>();
}

}  // namespace velk
