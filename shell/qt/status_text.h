// The status bar's line: the data set, its size, the learning mode, the
// distance measure, α/δ/ε and the number of batch runs.
#pragma once

#include <string>

#include "store/workbench.h"

namespace velk {

/// E.g. "iris — 150 instances (12 kept), 4 inputs, 3 outputs │ VELK-2 │
/// Euclidian │ α 1  δ 0.05  ε 0.001 │ runs 1".
std::string StatusBarText(const Workbench& wb, bool trained);

}  // namespace velk
