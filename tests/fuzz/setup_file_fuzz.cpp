// Fuzzes the setup file reader. Whatever the file holds, only the eight
// stored fields may change, the table never; and the text written from what
// was read reads back to the same text (saving again writes the same file).
// Loaded as a file, its lines after the eight give a fallback the commands
// take, and a save of what was loaded loads back the same.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "shell/parameter_ranges.h"
#include "shell/setup_file.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace velk;
  static Workbench* session = [] {
    auto* w = new Workbench;
    fuzz::LoadSampleTable(*w, 2, 1, LearnMode::Velk2);
    w->settings.PartitionStart = 20;
    w->settings.RulesImported = 1;
    w->settings.InstancesBeforeImport = 3;
    return w;
  }();
  Workbench& wb = *session;
  const Settings defaults;
  wb.settings.EPSILON = defaults.EPSILON;
  wb.settings.DELTA = defaults.DELTA;
  wb.settings.ALPHA = defaults.ALPHA;
  wb.settings.LEARN_MODE = defaults.LEARN_MODE;
  wb.settings.DistanceMeasure = defaults.DistanceMeasure;
  wb.settings.DisplayInfo = defaults.DisplayInfo;
  wb.settings.ShowFiles = defaults.ShowFiles;
  wb.settings.MAX_RUNS = defaults.MAX_RUNS;
  const fuzz::Snapshot before(wb);

  std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
  ReadSetup(in, wb.settings);

  if (!fuzz::SameTable(before.table, wb.table)) fuzz::Fail("setup file: the table changed");
  Settings unstored = wb.settings;
  unstored.EPSILON = before.settings.EPSILON;
  unstored.DELTA = before.settings.DELTA;
  unstored.ALPHA = before.settings.ALPHA;
  unstored.LEARN_MODE = before.settings.LEARN_MODE;
  unstored.DistanceMeasure = before.settings.DistanceMeasure;
  unstored.DisplayInfo = before.settings.DisplayInfo;
  unstored.ShowFiles = before.settings.ShowFiles;
  unstored.MAX_RUNS = before.settings.MAX_RUNS;
  if (!fuzz::SameSettings(before.settings, unstored)) fuzz::Fail("setup file: a field it does not store changed");

  const std::string saved = SetupText(wb.settings);
  Settings reread = before.settings;
  std::istringstream again(saved);
  ReadSetup(again, reread);
  if (SetupText(reread) != saved) fuzz::Fail("setup file: saving what was read and reading it back differ");

  // What a load keeps after the dialogs' fallbacks is within every range,
  // a second pass replaces nothing, and it saves and loads back unreplaced.
  Settings kept = wb.settings;
  ApplyParameterFallbacks(kept);
  if (!(EpsilonKept(kept.EPSILON) && DeltaKept(kept.DELTA) && std::isfinite(kept.DELTA) && AlphaKept(kept.ALPHA) &&
        LearnModeKept(kept.LEARN_MODE) && DistanceMeasureKept(kept.DistanceMeasure) &&
        MaxRunsKept(static_cast<std::uint32_t>(kept.MAX_RUNS)))) {
    fuzz::Fail("setup file: a value outside the dialogs' ranges survived the fallbacks");
  }
  if (!ApplyParameterFallbacks(kept).empty()) fuzz::Fail("setup file: a second pass of the fallbacks replaced more");
  Settings keptAgain = before.settings;
  std::istringstream keptText(SetupText(kept));
  ReadSetup(keptText, keptAgain);
  if (!ApplyParameterFallbacks(keptAgain).empty()) fuzz::Fail("setup file: a kept setting saved and read back was replaced");

  Settings loaded;
  loaded.FallbackVotes = 7;
  std::vector<std::string> ignore;
  const SetupLoad load = LoadSetup(fuzz::WriteScratchFile("fuzz.stp", data, size), loaded, ignore);
  if (load) {
    if (loaded.FallbackVotes == 1 || loaded.FallbackVotes > kMaxFallbackVotes) {
      fuzz::Fail("setup file: a fallback the commands do not take was loaded");
    }
    const std::string copy = fuzz::ScratchDir() + "/again.stp";
    if (SaveSetup(copy, loaded, "again.stp", ignore)) {
      Settings back;
      std::vector<std::string> ignoreBack;
      if (!LoadSetup(copy, back, ignoreBack) || back.FallbackVotes != loaded.FallbackVotes) {
        fuzz::Fail("setup file: a saved fallback does not load back");
      }
    }
  }
  return 0;
}
