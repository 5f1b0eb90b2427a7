// Taking and putting back the state a stopped command leaves.
#include "shell/stop_guard.h"

#include <filesystem>
#include <system_error>

namespace velk {

WorkbenchSnapshot::WorkbenchSnapshot(const Workbench& wb)
    : table_(wb.table),
      settings_(wb.settings),
      dataSetName_(wb.DataSetName),
      testSetName_(wb.TestSetName),
      resultName_(wb.ResultName),
      setupName_(wb.SetupName),
      randomState_(wb.RandomState) {}

// Just the seven members copied by the constructor go back. The stop flag is not among them;
// TimedStoppable clears that itself.
void WorkbenchSnapshot::Restore(Workbench& wb) const {
  wb.table = table_;
  wb.settings = settings_;
  wb.DataSetName = dataSetName_;
  wb.TestSetName = testSetName_;
  wb.ResultName = resultName_;
  wb.SetupName = setupName_;
  wb.RandomState = randomState_;
}

OutputGuard::OutputGuard(std::vector<std::string> files) {
  namespace fs = std::filesystem;
  for (std::string& file : files) {
    if (file.empty()) continue;
    Kept k{std::move(file), std::nullopt};
    std::error_code error;
    if (fs::is_regular_file(k.file, error)) {
      // A copy, not a link: the operations rewrite their files in place.
      const std::string copy = k.file + ".velk-kept";
      // A file that cannot be copied must stay off the list: an entry without a copy means the
      // file did not exist, and Restore would delete it.
      if (fs::copy_file(k.file, copy, fs::copy_options::overwrite_existing, error)) k.copy = copy;
      else continue;  // cannot be kept: left to the command
    }
    kept_.push_back(std::move(k));
  }
}

OutputGuard::~OutputGuard() { Keep(); }

bool OutputGuard::Restore() {
  namespace fs = std::filesystem;
  bool all = true;
  for (const Kept& k : kept_) {
    std::error_code error;
    if (k.copy) {
      // The rename replaces the rewritten file and uses up the copy in one step.
      fs::rename(*k.copy, k.file, error);
    } else {
      fs::remove(k.file, error);
    }
    // One failure does not end the loop; the remaining files are still put back. Removing a file
    // that was not created counts as no error.
    all = all && !error;
  }
  // With the list empty, the destructor's Keep finds nothing left to remove.
  kept_.clear();
  return all;
}

void OutputGuard::Keep() {
  for (const Kept& k : kept_) {
    std::error_code error;
    if (k.copy) std::filesystem::remove(*k.copy, error);
  }
  kept_.clear();
}

}  // namespace velk
