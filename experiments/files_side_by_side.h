// The files an experiment writes at its end, written and synced side by side
// on the training threads (WriteFilesInOrder), so that their syncs wait for
// the disk together rather than one after another.
#pragma once

#include "store/atomic_file.h"

namespace velk {

/// The files' writer for `threads` training threads: none (one file after
/// the other on the calling thread) for one thread.
ForEachIndex FilesSideBySide(unsigned threads);

}  // namespace velk
