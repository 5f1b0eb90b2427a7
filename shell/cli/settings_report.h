// "show": the settings in force, as the commands that would set them, and
// the loaded data set with its size.
#pragma once

#include <string>

#include "shell/cli/json_line.h"
#include "store/workbench.h"

namespace velk::cli {

/// Lines such as "mode velk2", "learning 1 0.05 0.001" and
/// "data set iris-train: 75 instances, 4 inputs, 3 outputs".
std::string SettingsText(const Workbench& wb);

/// The same figures as fields of a JSON line.
void AddSettingsFields(const Workbench& wb, JsonLine& line);

}  // namespace velk::cli
