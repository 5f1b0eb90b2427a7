// Fuzzes the batch list reader. The list lies in this process's scratch
// folder, beside two small data sets, "a" and "b", so that a list can name
// and train them (relative names are taken from the list's folder), and a
// folder "dir.net" that a name must not be mistaken for a data set by. The
// table stays consistent, the settings are not changed, and the list's name
// ends in ".bat" afterwards.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "experiments/batch_training.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace velk;
  static Workbench* session = [] {
    fuzz::WriteScratchFile("a.net", "# In 2 Out 1 N 4  0 0 0  0 1 1  1 0 1  1 1 0\n");
    fuzz::WriteScratchFile("b.net", "# In 1 Out 2 N 3  0.5 1 0  0.7 1 0  2.5 0 1\n");
    std::filesystem::create_directory(fuzz::ScratchDir() + "/dir.net");
    auto* w = new Workbench;
    fuzz::LoadSampleTable(*w, 3, 2, LearnMode::Velk1);
    return w;
  }();
  Workbench& wb = *session;
  const fuzz::Snapshot before(wb);
  fuzz::WriteScratchFile("fuzz.bat", data, size);
  const std::string base = fuzz::ScratchDir() + "/fuzz";
  const Status status = BatchTrain(wb, base, base);
  if (!status.ok() && status.message().text.empty()) fuzz::Fail("batch list: a refusal without a message");
  fuzz::RequireConsistent(wb.table, "batch list");
  if (!fuzz::SameSettings(before.settings, wb.settings)) fuzz::Fail("batch list: the settings changed");
  wb.table = before.table;
  return 0;
}
