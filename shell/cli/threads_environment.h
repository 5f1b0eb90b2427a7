// VELK_THREADS: the threads setting velk starts with, as `threads N` sets it.
#pragma once

#include <string>

#include "store/workbench.h"

namespace velk::cli {

/// Sets wb.training's threads from VELK_THREADS when it is set; the reason
/// when its value is not one `threads` takes (the setting then unchanged).
std::string ApplyThreadsFromEnvironment(Workbench& wb);

}  // namespace velk::cli
