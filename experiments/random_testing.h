// Random partition testing: accuracy over a range of training-set sizes with
// repeated random draws; writes RESULT.out and RESULT.pac.
#pragma once

#include <string>

#include "store/status.h"
#include "store/workbench.h"

namespace velk {

Status RandomTest(Workbench& wb, const std::string& dataBase, const std::string& resultBase);

}  // namespace velk
