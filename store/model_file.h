// The abstracted-instance file NAME.sav: a header "LEARN_MODE A NumInputs
// NumOutputs", then one line per row slot — (input, radius) pairs and outputs
// for an active row, nothing for a removed one.
#pragma once

#include <istream>
#include <ostream>
#include <string>

#include "store/status.h"
#include "store/workbench.h"

namespace velk {

/// Writes the active rows of the table to base + ".sav". The table is not changed.
Status SaveAbstractedInstances(Workbench& wb, const std::string& base);

/// Replaces the table and LEARN_MODE with base + ".sav", compacted to its
/// active rows. A file that cannot be read whole leaves everything as it was.
Status LoadAbstractedInstances(Workbench& wb, const std::string& base);

/// The save over an open stream; `fileName` names the file in messages.
Status WriteAbstractedInstances(Workbench& wb, std::ostream& out, const std::string& fileName);

/// The load over an open stream; `fileName` names the file in messages.
Status ReadAbstractedInstances(Workbench& wb, std::istream& in, const std::string& fileName);

}  // namespace velk
