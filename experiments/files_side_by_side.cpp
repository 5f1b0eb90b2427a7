// Side-by-side writes over the training threads, and the folder syncs an
// evaluation puts off to its end.
#include "experiments/files_side_by_side.h"

#include "learn/parallel.h"

namespace velk {

ForEachIndex FilesSideBySide(unsigned threads) {
  if (threads <= 1) return {};
  return [threads](std::size_t count, const std::function<void(std::size_t)>& body) {
    // The files put their folder syncs where the calling thread puts its own.
    PutOffFolderSyncs* const putOff = FolderSyncsTo::Current();
    ParallelBlocks(
        count, threads,
        [&](std::size_t k, unsigned) {
          const FolderSyncsTo syncs(putOff);
          body(k);
        },
        [](std::size_t) {});
  };
}

std::unique_ptr<PutOffFolderSyncs> FolderSyncsAtTheEnd(unsigned threads) {
  if (threads <= 1) return nullptr;
  return std::make_unique<PutOffFolderSyncs>();
}

}  // namespace velk
