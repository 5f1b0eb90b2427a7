// The headless front end's picture commands, drawn without a display:
//   plot curve RESULTPATH OUT.png|svg      the learning curve of a random test
//   plot view FEATURE_X FEATURE_Y OUT.png|svg   the 2-D view of the table
//   plot tune RESULTPATH OUT.png|svg      accuracy against rows kept of a tuning
// This header needs no Qt, so the command line can call it.
#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "store/workbench.h"

namespace velk {

/// Runs `words` when they are a plot command: nothing when they are not
/// one, else whether the picture was written (the failure said on `err`).
/// Features are numbers from 1 or the table's attribute names.
std::optional<bool> RunPlotCommand(const std::vector<std::string>& words, const Workbench& wb, std::ostream& out,
                                   std::ostream& err);

/// The usage lines of the plot commands.
const char* PlotUsage();

}  // namespace velk
