// The library's one workbench and its C entry into the instance file reader;
// one call at a time holds the workbench.
#include <mutex>
#include <string>

#include "export/velk_create_instances.h"
#include "store/instance_file.h"
#include "store/workbench.h"

namespace {
velk::Workbench& LibraryWorkbench() {
  static velk::Workbench workbench;
  return workbench;
}

std::mutex& LibraryWorkbenchLock() {
  static std::mutex lock;
  return lock;
}
}  // namespace

extern "C" __attribute__((visibility("default"))) int velk_create_instances(const char* base) {
  if (base == nullptr) return 1;
  try {
    const std::lock_guard<std::mutex> hold(LibraryWorkbenchLock());
    return velk::CreateInstances(LibraryWorkbench(), std::string(base)).ok() ? 0 : 1;
  } catch (...) {
    return 1;  // nothing may cross the C boundary
  }
}
