// What a command that can be stopped puts back when it is: the workbench as
// it was before (table, settings, names, generator state) and the
// files it writes, each as it was before or gone when it did not exist.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "store/workbench.h"

namespace velk {

/// A copy of the workbench's state, taken before the command works.
class WorkbenchSnapshot {
 public:
  /// Throws std::bad_alloc when the copy does not fit in memory.
  explicit WorkbenchSnapshot(const Workbench& wb);
  void Restore(Workbench& wb) const;

 private:
  InstanceTable table_;
  Settings settings_;
  std::string dataSetName_, testSetName_, resultName_, setupName_;
  std::uint32_t randomState_;
};

/// Keeps a copy of each file the command may write, beside it, until the
/// command ends: Restore puts the copies back (and removes files that did not
/// exist), Keep drops them. Dropped at the latest when the guard goes.
class OutputGuard {
 public:
  explicit OutputGuard(std::vector<std::string> files);
  ~OutputGuard();
  OutputGuard(const OutputGuard&) = delete;
  OutputGuard& operator=(const OutputGuard&) = delete;

  /// False when a file could not be put back.
  bool Restore();
  void Keep();

 private:
  struct Kept {
    std::string file;
    std::optional<std::string> copy;  ///< none: the file did not exist
  };
  std::vector<Kept> kept_;
};

}  // namespace velk
