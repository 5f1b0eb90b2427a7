// Reading a rule file NAME.rul back as VELK-2 instances appended to the table.
#pragma once

#include <string>

#include "store/status.h"
#include "store/workbench.h"

namespace velk {

/// Appends one row per rule. On any error nothing is appended and the
/// failure carries "Line %ld: %s" with the rule reader's caption.
Status ImportRules(Workbench& wb, const std::string& base);

}  // namespace velk
