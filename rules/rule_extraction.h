// Writing the active VELK-2 instances as IF-THEN rules to NAME.rul.
#pragma once

#include <ostream>
#include <string>

#include "store/status.h"
#include "store/workbench.h"

namespace velk {

/// Creates or truncates base + ".rul" and writes one rule per active row,
/// numbered from 1 without gaps. Fails, naming the file, when it cannot be
/// created or written. The table is not changed.
Status ExtractRules(Workbench& wb, const std::string& base);

/// Writes the rules of the active rows to `out`, showing progress on bar 1.
/// Returns false when the stream failed.
bool WriteRules(Workbench& wb, std::ostream& out);

}  // namespace velk
