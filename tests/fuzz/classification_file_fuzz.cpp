// Fuzzes the classification run's reader of NAME.cls. The table and the
// settings are only read; the report has one line per example at most. One
// thread reads field by field; three read every file whole and parse it in
// pieces (the size threshold lowered to nothing), and must give the same run.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "learn/classification_run.h"
#include "learn/examples_ahead.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

using namespace velk;

Workbench& Session(std::size_t size) {
  static Workbench* sessions = [] {
    auto* w = new Workbench[3];
    fuzz::LoadSampleTable(w[0], 2, 1, LearnMode::Velk1);
    fuzz::LoadSampleTable(w[1], 3, 2, LearnMode::Velk1);
    fuzz::LoadSampleTable(w[2], 3, 2, LearnMode::Velk2);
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
  const std::string input(reinterpret_cast<const char*>(data), size);
  std::string text;
  const Status status = fuzz::RunOnOneThreadAndThree(
      wb, input, "classification file",
      [](Workbench& w, std::istream& in, std::ostream& report) {
        return RunClassification(w, in, "fuzz.cls", report, "fuzz.out");
      },
      text);
  fuzz::RequireUnchanged(before, wb, "classification file");
  if (!status.ok()) {
    if (status.message().text.empty()) fuzz::Fail("classification file: a refusal without a message");
    return 0;
  }
  // Every example takes at least one field of the file, so the report cannot
  // have more lines than the file has fields.
  const auto lines = std::count(text.begin(), text.end(), '\n');
  if (static_cast<std::size_t>(lines) > size / 2 + 1) fuzz::Fail("classification file: more report lines than examples");
  return 0;
}
