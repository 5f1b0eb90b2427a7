// The names a table's columns and classes are shown with: those of the
// schema of a table read from CSV or ARFF, and none for an instance file
// (the views then say x1.., y1.. and the output values).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "store/workbench.h"

namespace velk {

/// One name per input; empty when the table has no schema.
std::vector<std::string> InputNames(const Workbench& wb);
/// One name per output; empty when the table has no schema.
std::vector<std::string> OutputNames(const Workbench& wb);

/// Names a row's class from its outputs; empty when it has no name.
using ClassNamer = std::function<std::string(const double* outputs)>;
/// The class names of the schema's class attribute; null without a schema.
ClassNamer ClassNamerOf(const Workbench& wb);

}  // namespace velk
