// Fuzzes the abstracted-instance (saved model) reader. A refused file leaves
// the table and the settings exactly as they were. An accepted one gives a
// consistent table of active rows whose processed flags are those of before,
// changes no setting but LEARN_MODE, and saves to a file that loads again
// with the same shape.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "store/model_file.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

using namespace velk;

Workbench& Session() {
  static Workbench* wb = [] {
    auto* w = new Workbench;
    fuzz::LoadSampleTable(*w, 3, 2, LearnMode::Velk2);
    w->table.processed(2) = 1;
    w->table.processed(4) = 1;
    return w;
  }();
  return *wb;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Workbench& wb = Session();
  const fuzz::Snapshot before(wb);
  std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
  const Status status = ReadAbstractedInstances(wb, in, "fuzz.sav");
  if (!status.ok()) {
    if (status.message().text.empty()) fuzz::Fail("saved model: a refusal without a message");
    fuzz::RequireUnchanged(before, wb, "saved model");
    return 0;
  }
  fuzz::RequireConsistent(wb.table, "saved model");
  Settings others = wb.settings;
  others.LEARN_MODE = before.settings.LEARN_MODE;
  if (!fuzz::SameSettings(before.settings, others)) fuzz::Fail("saved model: a setting other than LEARN_MODE changed");
  for (std::uint32_t k = 0; k < wb.table.NumInstances; ++k) {
    if (wb.table.active(k) != 1) fuzz::Fail("saved model: a loaded row is not active");
    const int old = k < before.table.processedFlags.size() ? before.table.processedFlags[k] : 0;
    if (wb.table.processed(k) != old) fuzz::Fail("saved model: a processed flag changed");
  }

  // What the system saves, it loads again.
  std::ostringstream saved;
  if (!WriteAbstractedInstances(wb, saved, "again.sav").ok()) fuzz::Fail("saved model: saving the loaded model failed");
  Workbench reloaded;
  std::istringstream again(saved.str());
  if (!ReadAbstractedInstances(reloaded, again, "again.sav").ok()) fuzz::Fail("saved model: a saved model does not load");
  if (reloaded.table.NumInstances != wb.table.NumInstances || reloaded.table.NumInputs != wb.table.NumInputs ||
      reloaded.table.NumOutputs != wb.table.NumOutputs || reloaded.settings.LEARN_MODE != wb.settings.LEARN_MODE) {
    fuzz::Fail("saved model: a saved model loads with another shape");
  }

  wb.table = before.table;
  wb.settings = before.settings;
  return 0;
}
