// The examples of a test file that the current table gets wrong, found the
// way the accuracy test judges them: no instance chosen, or an output of the
// chosen instance DELTA or more away from the expected one.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "store/workbench.h"

namespace velk {

/// The inputs of every misclassified example of `testFile` (a NAME.tes);
/// nothing when the file cannot be read whole.
std::optional<std::vector<std::vector<double>>> MisclassifiedExamples(const Workbench& wb,
                                                                      const std::string& testFile);

}  // namespace velk
