// The instance file NAME.net: a free preamble up to the first "#", the shape
// ("Inputs N Outputs M"), the count ("Instances K") and K examples of N
// inputs then M outputs, all white-space separated.
#pragma once

#include <istream>
#include <string>

#include "store/status.h"
#include "store/workbench.h"

namespace velk {

/// Replaces the table with the examples of base + ".net": every row active,
/// unprocessed, radii zero. A file that cannot be read whole is refused and
/// the table stays exactly as it was.
Status CreateInstances(Workbench& wb, const std::string& base);

/// The same over an open stream; `fileName` names the file in messages.
Status ReadInstanceFile(Workbench& wb, std::istream& in, const std::string& fileName);

}  // namespace velk
