// The files a random test writes again at every run (the data set's training
// log, the run's report and test part) end as the last run leaves them. The
// first write of each goes to the disk at once, so a file that can not be
// written fails where it always has; a later write only takes the place of
// the one kept before it, and Flush puts the last of each on the disk. A
// test of many short runs thus syncs a handful of files instead of three
// per run.
#pragma once

#include <functional>
#include <map>
#include <set>
#include <string>

#include "store/files_in_order.h"
#include "store/status.h"

namespace velk {

class LatestWrites {
 public:
  using Write = std::function<Status()>;

  /// Runs `write` now when it is the first for `target`; otherwise keeps it
  /// in place of any write of `target` kept before, and succeeds.
  Status Put(const std::string& target, Write write);
  /// Runs the kept writes, every one even after a failure; the first failure
  /// (in the order of the targets) is the result. With `each` the writes run
  /// side by side through it.
  Status Flush(const ForEachIndex& each = {});

 private:
  std::set<std::string> written_;
  std::map<std::string, Write> kept_;
};

}  // namespace velk
