// Fuzzes the accuracy test run's reader of NAME.tes. The table and the
// settings are only read; the result figures must be coherent. One thread
// reads field by field; three read every file whole and parse it in pieces
// (the size threshold lowered to nothing), and must give the same run.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "learn/accuracy_check.h"
#include "learn/examples_ahead.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

using namespace velk;

// Three sessions: VELK-1 with one output, VELK-1 and VELK-2 with three; the
// input's size picks one (and the distance measure), so every input always
// meets the same table.
Workbench& Session(std::size_t size) {
  static Workbench* sessions = [] {
    auto* w = new Workbench[3];
    fuzz::LoadSampleTable(w[0], 2, 1, LearnMode::Velk1);
    fuzz::LoadSampleTable(w[1], 2, 3, LearnMode::Velk1);
    fuzz::LoadSampleTable(w[2], 2, 3, LearnMode::Velk2);
    return w;
  }();
  Workbench& wb = sessions[size % 3];
  wb.settings.DistanceMeasure = static_cast<Metric>(size / 3 % 3);
  return wb;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool everyFileWhole = (SetParallelReadingFrom(0), true);
  (void)everyFileWhole;
  Workbench& wb = Session(size);
  const fuzz::Snapshot before(wb);
  const std::string text(reinterpret_cast<const char*>(data), size);
  // One thread and three read, check and classify the file the same way.
  std::string report;
  TestFigures r;
  const Status status = fuzz::RunOnOneThreadAndThree(
      wb, text, "test file",
      [&r](Workbench& w, std::istream& in, std::ostream& out) {
        return RunAccuracyTest(w, in, "fuzz.tes", out, "fuzz.out", r);
      },
      report);
  fuzz::RequireUnchanged(before, wb, "test file");
  if (!status.ok()) {
    if (status.message().text.empty()) fuzz::Fail("test file: a refusal without a message");
    return 0;
  }
  if (r.NumErrors > r.NumTested) fuzz::Fail("test file: more errors than examples");
  if (r.NumTested > 0 && !(r.TestAccuracy >= 0.0 && r.TestAccuracy <= 100.0)) {
    fuzz::Fail("test file: accuracy outside 0..100");
  }
  return 0;
}
