// Reading a rule file NAME.rul back as VELK-2 instances appended to the table.
#pragma once

#include <istream>
#include <string>

#include "store/status.h"
#include "store/workbench.h"

namespace velk {

/// Appends one row per rule of base + ".rul" and sets InstancesBeforeImport
/// to the NumInstances it found. On any error nothing is appended and
/// InstancesBeforeImport keeps its value; an error in the rule text carries
/// "Line %ld: %s" with the rule reader's caption. RulesImported is the
/// caller's to set.
Status ImportRules(Workbench& wb, const std::string& base);

/// ImportRules on an open text stream; `fileName` names it in messages. A
/// carriage return directly before a line feed is dropped, as when the file
/// is read as text.
Status ReadRuleFile(Workbench& wb, std::istream& in, const std::string& fileName);

}  // namespace velk
