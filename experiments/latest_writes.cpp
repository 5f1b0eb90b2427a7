/*
 * Runs the first write to each target at once and holds back later ones, keeping just the newest
 * per target until Flush runs them.
 */
#include "experiments/latest_writes.h"

#include <utility>

namespace velk {

Status LatestWrites::Put(const std::string& target, Write write) {
  if (written_.insert(target).second) return write();
  kept_[target] = std::move(write);
  return Status::Ok();
}

Status LatestWrites::Flush() {
  Status first = Status::Ok();
  std::map<std::string, Write> kept;
  kept.swap(kept_);
  for (auto& entry : kept) {
    Status s = entry.second();
    // A failure does not stop the remaining writes; the first one is returned.
    if (first && !s) first = std::move(s);
  }
  return first;
}

}  // namespace velk
