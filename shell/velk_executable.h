// The path of the headless velk that the lines of a job list run: this
// program when it is velk, else the velk installed beside it.
#pragma once

#include <string>

namespace velk {

/// An absolute path when one is known; "velk" (looked up on PATH) otherwise.
std::string VelkExecutable();

}  // namespace velk
