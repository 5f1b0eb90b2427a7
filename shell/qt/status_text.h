// The status bar's line: the data set, its size, the learning mode, the
// distance measure, α/δ/ε and the number of batch runs.
#pragma once

#include <string>
#include <string_view>

#include "store/workbench.h"

namespace velk {

/// E.g. "iris — 150 instances (12 kept), 4 inputs, 3 outputs │ VELK-2 │
/// Euclidian │ α 1  δ 0.05  ε 0.001 │ runs 1".
std::string StatusBarText(const Workbench& wb, bool trained);

/// The status bar while a command works: the time it has taken, and when
/// its first bar shows how far it is (`fraction` 0..1, else negative), the
/// percentage and the time left at that pace; "Stopping…" once Stop was asked.
/// E.g. "Working… 42 % — 0:12 elapsed, about 0:17 left. Stop or Escape ends it."
std::string WorkingText(double elapsedSeconds, double fraction, bool stopping);
/// The same naming the work that runs ("Working… Pruning 42 % — ..."), with
/// the time left at the pace of that work, which has run `workSeconds`.
std::string WorkingText(double elapsedSeconds, double fraction, bool stopping, std::string_view work,
                        double workSeconds);

}  // namespace velk
