// The tuning grid file: a line per parameter, its name and the values to try,
//   mode velk1 velk2
//   measure hamming euclidian square
//   alpha 0.25 0.5 0.75 1
//   delta 0.05
//   epsilon 0.001
//   fallback nearest vote3
// '#' starts a comment; a parameter left out keeps the default grid's values.
#pragma once

#include <string>

#include "experiments/tuning_grid.h"
#include "store/status.h"

namespace velk {

/// Reads `path` over `grid` (which holds the default grid's values). Refused,
/// naming the file and the line, when a line names no parameter, a
/// parameter twice or without values, or a value the parameter's dialog
/// would not keep; `grid` is then unchanged.
Status ReadTuningGrid(const std::string& path, TuningGrid& grid);

}  // namespace velk
