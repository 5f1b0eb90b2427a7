// The classification run: classifies every example of NAME.cls into the
// report RESULT.out.
#pragma once

#include <istream>
#include <ostream>
#include <string>

#include "store/status.h"
#include "store/workbench.h"

namespace velk {

/// Classifies the examples of classifyBase + ".cls" into resultBase + ".out",
/// one line per example. On failure the report holds the lines of the
/// examples read in full.
Status ClassifyInstances(Workbench& wb, const std::string& classifyBase, const std::string& resultBase);

/// The same run over open streams; the file names appear in messages.
Status RunClassification(Workbench& wb, std::istream& examples, const std::string& classifyFile, std::ostream& report,
                         const std::string& reportFile);

}  // namespace velk
