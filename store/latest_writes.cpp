// Writes of files rewritten many times: the first now, the last at the flush.
#include "store/latest_writes.h"

#include <exception>
#include <utility>
#include <vector>

namespace velk {

// Runs the first write for a target at once and keeps only the newest later one until Flush.
// Targets stay in written_ after a flush, so their next write is kept too.
Status LatestWrites::Put(const std::string& target, Write write) {
  if (written_.insert(target).second) return write();
  kept_[target] = std::move(write);
  return Status::Ok();
}

Status LatestWrites::Flush(const ForEachIndex& each) {
  std::map<std::string, Write> kept;
  kept.swap(kept_);
  std::vector<Write*> writes;
  for (auto& entry : kept) writes.push_back(&entry.second);
  std::vector<Status> results(writes.size(), Status::Ok());
  // Each write fills only its own slot of `results`, so the writes need no lock here when they run
  // side by side.
  const std::vector<std::exception_ptr> thrown =
      EachKeepingExceptions(writes.size(), each, [&](std::size_t k) { results[k] = (*writes[k])(); });
  for (std::size_t k = 0; k < writes.size(); ++k) {
    if (thrown[k]) std::rethrow_exception(thrown[k]);
    if (!results[k]) return results[k];
  }
  return Status::Ok();
}

}  // namespace velk
