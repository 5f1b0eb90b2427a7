// Fuzzes the instance file reader. A refused file must leave the table and
// the settings exactly as they were; an accepted one gives a consistent table
// whose rows are all active, unprocessed and with zero radii. Every file is
// also read with its values parsed whole on three threads (the size
// threshold lowered to nothing), which must give the same table and message.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "learn/examples_ahead.h"
#include "store/instance_file.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

using namespace velk;

// The session the file is loaded into: a table from an earlier load, with a
// removed and a processed row, so that a load that touches it shows.
Workbench& Session() {
  static Workbench* wb = [] {
    auto* w = new Workbench;
    fuzz::LoadSampleTable(*w, 3, 2, kVelk1);
    w->table.processed(2) = 1;
    return w;
  }();
  return *wb;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool everyFileWhole = (SetParallelReadingFrom(0), true);
  (void)everyFileWhole;
  Workbench& wb = Session();
  const fuzz::Snapshot before(wb);
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::istringstream threadedIn(text);
  const Status threaded = ReadInstanceFile(wb, threadedIn, "fuzz.net", InstanceValuesOnThreads(3));
  const InstanceTable threadedTable = wb.table;
  wb.table = before.table;
  std::istringstream in(text);
  const Status status = ReadInstanceFile(wb, in, "fuzz.net");
  if (threaded.ok() != status.ok() || threaded.message().text != status.message().text ||
      !fuzz::SameTable(threadedTable, wb.table)) {
    fuzz::Fail("instance file: three threads read it otherwise than one");
  }
  if (!status.ok()) {
    if (status.message().text.empty()) fuzz::Fail("instance file: a refusal without a message");
    fuzz::RequireUnchanged(before, wb, "instance file");
    return 0;
  }
  fuzz::RequireConsistent(wb.table, "instance file");
  if (!fuzz::SameSettings(before.settings, wb.settings)) fuzz::Fail("instance file: the settings changed");
  for (std::uint32_t k = 0; k < wb.table.NumInstances; ++k) {
    if (wb.table.active(k) != 1 || wb.table.processed(k) != 0) fuzz::Fail("instance file: flags not reset");
  }
  for (double r : wb.table.radiusValues) {
    if (r != 0.0) fuzz::Fail("instance file: a radius is not zero");
  }
  // Put the session back, so every input starts from the same table.
  wb.table = before.table;
  return 0;
}
