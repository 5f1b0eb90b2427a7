#include "shell/cli/threads_environment.h"

#include <cstdlib>
#include <string_view>

#include "learn/parallel.h"
#include "shell/parameter_ranges.h"

namespace velk::cli {

std::string ApplyThreadsFromEnvironment(Workbench& wb) {
  const char* value = std::getenv("VELK_THREADS");
  if (value == nullptr) return {};
  const std::string_view word(value);
  // "must be a whole number from 0 (every processor) to 1024, not 'x'"
  if (const std::string error = CheckTypedValue(word, kThreadsRange); !error.empty()) return "VELK_THREADS " + error;
  SetTrainingThreads(wb.training, static_cast<unsigned>(std::strtoul(value, nullptr, 10)));
  return {};
}

}  // namespace velk::cli
