// The files an experiment writes at its end, written and synced side by side
// on the training threads (WriteFilesInOrder), so that their syncs wait for
// the disk together rather than one after another.
#pragma once

#include <memory>

#include "store/atomic_file.h"

namespace velk {

/// The files' writer for `threads` training threads: none (one file after
/// the other on the calling thread) for one thread. The files put their
/// folder syncs off where the calling thread does (FolderSyncsTo).
ForEachIndex FilesSideBySide(unsigned threads);

/// For more than one thread, the folder syncs of an experiment's files put
/// off to its end: the experiment holds one for its run and puts its files'
/// syncs there (FolderSyncsTo) on every thread that commits them.
std::unique_ptr<PutOffFolderSyncs> FolderSyncsAtTheEnd(unsigned threads);

}  // namespace velk
