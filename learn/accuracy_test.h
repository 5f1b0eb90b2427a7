// The accuracy test run: classifies every example of NAME.tes and writes the
// report RESULT.out; leaves NumTested, NumErrors and TestAccuracy.
#pragma once

#include <string>

#include "store/status.h"
#include "store/workbench.h"

namespace velk {

Status TestInstances(Workbench& wb, const std::string& testBase, const std::string& resultBase);

}  // namespace velk
