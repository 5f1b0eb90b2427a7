// Writing the active VELK-2 instances as IF-THEN rules to NAME.rul.
#pragma once

#include <string>

#include "store/status.h"
#include "store/workbench.h"

namespace velk {

Status ExtractRules(Workbench& wb, const std::string& base);

}  // namespace velk
