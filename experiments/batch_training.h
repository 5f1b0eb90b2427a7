// Batch training: loads, trains and saves every data set named in NAME.bat.
#pragma once

#include <string>

#include "store/status.h"
#include "store/workbench.h"

namespace velk {

/// `listName` is extended by ".bat" in place, as the command's later
/// messages expect.
Status BatchTrain(Workbench& wb, std::string& listName, const std::string& resultBase);

}  // namespace velk
