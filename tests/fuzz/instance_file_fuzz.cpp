// Fuzzes the instance file reader. A refused file must leave the table and
// the settings exactly as they were; an accepted one gives a consistent table
// whose rows are all active, unprocessed and with zero radii. Read in small
// pieces on three threads, every file gives what it gives on one.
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
    fuzz::LoadSampleTable(*w, 3, 2, LearnMode::Velk1);
    w->table.processed(2) = 1;
    return w;
  }();
  return *wb;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Workbench& wb = Session();
  const fuzz::Snapshot before(wb);
  // Any file is read ahead, in pieces that cut its fields.
  static const bool smallPieces = (SetParallelReadingFrom(0), SetInstancePieceBytes(64), true);
  (void)smallPieces;
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::istringstream alone(text);
  wb.pieceRunner = nullptr;
  const Status single = ReadInstanceFile(wb, alone, "fuzz.net");
  const InstanceTable singleTable = wb.table;
  wb.table = before.table;
  wb.training.threads = 3;
  const PooledPieces pieces(wb.training);
  wb.pieceRunner = &pieces;
  std::istringstream in(text);
  const Status status = ReadInstanceFile(wb, in, "fuzz.net");
  wb.pieceRunner = nullptr;
  if (single.ok() != status.ok() || single.message().text != status.message().text ||
      !fuzz::SameTable(singleTable, wb.table)) {
    fuzz::Fail("instance file: one thread and three differ");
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
