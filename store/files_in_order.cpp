// Files written side by side and put in place in order.
#include "store/files_in_order.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "store/atomic_file.h"
#include "store/file_names.h"
#include "store/folder_syncs.h"

namespace velk {
namespace {

// Renames the files written and synced (written[k] a success) over their
// targets in order, up to the first failure or a writer that threw, which
// then throws here; every folder that got one is synced once.
Status InstallInOrder(const std::vector<AtomicFile*>& files, const std::vector<std::string_view>& whats,
                      const std::vector<Status>& written, const std::vector<std::exception_ptr>& thrown) {
  Status result = Status::Ok();
  std::vector<std::string> folders;
  std::vector<std::pair<std::string, PutOffFolderSyncs*>> inFolder;  // a file renamed in each
  std::exception_ptr rethrow;
  for (std::size_t k = 0; k < files.size() && result && !rethrow; ++k) {
    if (thrown[k]) {
      rethrow = thrown[k];
    } else if (!written[k]) {
      result = written[k];
    } else {
      const std::string path = files[k]->path();
      if (const FileWriteFailure failure = files[k]->Install(); failure != FileWriteFailure::None) {
        result = Status::FailWithReason(FileWriteFailureText(failure, whats[k], files[k]->target()),
                                        files[k]->error());
      } else if (std::find(folders.begin(), folders.end(), DirectoryOf(path)) == folders.end()) {
        folders.push_back(DirectoryOf(path));
        inFolder.emplace_back(path, files[k]->folderSyncs());
      }
    }
  }
  for (const auto& [path, putOff] : inFolder) SyncOrPutOffFolderOf(path, putOff);
  if (rethrow) std::rethrow_exception(rethrow);
  return result;
}

// Lets go of the files replaced that `files` held, side by side through
// `each`. (A writer's exception leaves them to the files' destructors.)
void ReleaseReplacedSideBySide(const std::vector<AtomicFile*>& files, const ForEachIndex& each) {
  each(files.size(), [&](std::size_t k) {
    if (files[k] != nullptr) files[k]->ReleaseReplaced();
  });
}

// As Finish puts a failure: a write that failed, or a file not synced.
Status SyncAsFinished(AtomicFile& file, std::string_view what) {
  const FileWriteFailure failure = file.Sync();
  if (failure == FileWriteFailure::None) return Status::Ok();
  return Status::FailWithReason(FileWriteFailureText(failure, what, file.target()), file.error());
}

// Runs ready(k) for every file through `each` (it writes and syncs file k,
// open[k] then set), holds the files they replace, renames them in order
// (InstallInOrder) and lets go of the replaced files side by side.
Status PutInPlaceSideBySide(std::vector<AtomicFile*>& open, const std::vector<std::string_view>& whats,
                            const ForEachIndex& each, const std::function<Status(std::size_t)>& ready) {
  std::vector<Status> synced(open.size(), Status::Ok());
  const std::vector<std::exception_ptr> thrown = EachKeepingExceptions(open.size(), each, [&](std::size_t k) {
    synced[k] = ready(k);
    if (synced[k]) open[k]->HoldReplaced();
  });
  Status installed = InstallInOrder(open, whats, synced, thrown);
  ReleaseReplacedSideBySide(open, each);
  return installed;
}

}  // namespace

std::vector<std::exception_ptr> EachKeepingExceptions(std::size_t count, const ForEachIndex& each,
                                                      const std::function<void(std::size_t)>& body) {
  std::vector<std::exception_ptr> thrown(count);
  const auto run = [&](std::size_t k) {
    try {
      body(k);
    } catch (...) {
      thrown[k] = std::current_exception();
    }
  };
  if (each) {
    each(count, run);
  } else {
    for (std::size_t k = 0; k < count; ++k) run(k);
  }
  return thrown;
}

Status WriteFilesInOrder(const std::vector<FileToWrite>& files, const ForEachIndex& each,
                         PutOffFolderSyncs* folderSyncs) {
  if (!each) {
    for (const FileToWrite& file : files) {
      if (Status s = WriteFileAtomically(file.target, file.what, file.write, folderSyncs); !s) return s;
    }
    return Status::Ok();
  }
  std::vector<std::unique_ptr<AtomicFile>> opened(files.size());
  std::vector<AtomicFile*> open(files.size(), nullptr);
  std::vector<std::string_view> whats;
  for (const FileToWrite& file : files) whats.push_back(file.what);
  return PutInPlaceSideBySide(open, whats, each, [&](std::size_t k) {
    const FileToWrite& file = files[k];
    opened[k] = std::make_unique<AtomicFile>(file.target, folderSyncs);
    open[k] = opened[k].get();
    Status written = open[k]->Begin(file.what);
    if (written) written = file.write(open[k]->stream());
    if (written) written = SyncAsFinished(*open[k], file.what);
    return written;
  });
}

Status FinishInOrder(const std::vector<FileToFinish>& files, const ForEachIndex& each) {
  if (!each) {
    for (const FileToFinish& file : files) {
      if (Status s = file.file->Finish(Status::Ok(), file.what); !s) return s;
    }
    return Status::Ok();
  }
  std::vector<AtomicFile*> open;
  std::vector<std::string_view> whats;
  for (const FileToFinish& file : files) {
    open.push_back(file.file);
    whats.push_back(file.what);
  }
  return PutInPlaceSideBySide(open, whats, each, [&](std::size_t k) { return SyncAsFinished(*open[k], whats[k]); });
}

}  // namespace velk
