// The figures of a result as fields of its box's JSON line: a training's
// counts, a test's accuracy and matrix, every fold of a cross-validation,
// every run of a random test, every data set of a batch, taken from the
// figures the box is shown with.
#pragma once

#include "shell/application.h"
#include "shell/cli/json_line.h"

namespace velk::cli {

/// Adds to `line`, the line of the box being shown, the figures it is shown
/// with (a result's box, a recalled history item's); other boxes get nothing.
void AddResultFields(const Application& app, JsonLine& line);

}  // namespace velk::cli
