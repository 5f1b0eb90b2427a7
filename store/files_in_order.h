// Several files replaced as one step of a run: written and synced side by
// side where threads are given, then renamed in order up to the first that
// fails, each folder synced once. Whatever a writer throws on another thread
// comes back on the calling one.
#pragma once

#include <cstddef>
#include <exception>
#include <functional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "store/status.h"

namespace velk {

class AtomicFile;
class PutOffFolderSyncs;

/// Calls body(k) once for every k in 0..count-1, on any threads, returning
/// when all calls have.
using ForEachIndex = std::function<void(std::size_t count, const std::function<void(std::size_t)>& body)>;

/// Calls body(k) for every k through `each` (none: one after another on the
/// calling thread); what call k throws is kept in the result's element k.
std::vector<std::exception_ptr> EachKeepingExceptions(std::size_t count, const ForEachIndex& each,
                                                      const std::function<void(std::size_t)>& body);

/// One file of a WriteFilesInOrder.
struct FileToWrite {
  std::string target;
  std::string what;
  std::function<Status(std::ostream&)> write;
};

/// Writes `files` as WriteFileAtomically does one after another, up to the
/// first that fails, whose failure is the result; the files after it stay
/// as they were. Without `each` that is what it does; with it the files are
/// written and synced side by side through `each`, then renamed in order up
/// to the first failure, and each folder is synced once (or put off to
/// `folderSyncs`): the same files and messages, every target with its old or
/// its new whole content.
Status WriteFilesInOrder(const std::vector<FileToWrite>& files, const ForEachIndex& each,
                         PutOffFolderSyncs* folderSyncs = nullptr);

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
