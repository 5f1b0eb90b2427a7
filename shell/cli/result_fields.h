// The figures of a result as fields of its box's JSON line: a training's
// counts, a test's accuracy, every run of a random test, every data set of a
// batch, read from the workbench and the figures the experiments returned.
#pragma once

#include "shell/application.h"
#include "shell/cli/json_line.h"
#include "store/status.h"

namespace velk::cli {

/// Adds to `line` the figures that belong to `box`, the box `command` shows
/// with its result ("Training Results ...", "Accuracy Results ...", the
/// closing box of an experiment), a history item the figures of its record;
/// other boxes get nothing.
void AddResultFields(Application& app, int command, const Message& box, JsonLine& line);

}  // namespace velk::cli
