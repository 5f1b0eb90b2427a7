// The classification run: classifies every example of NAME.cls into the
// report RESULT.out.
#pragma once

#include <string>

#include "store/status.h"
#include "store/workbench.h"

namespace velk {

Status ClassifyInstances(Workbench& wb, const std::string& classifyBase, const std::string& resultBase);

}  // namespace velk
