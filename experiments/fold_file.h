// Fold files: one line per example of a data set, in its file order, each
// holding that example's cross-validation fold number, 1 to K.
#pragma once

#include <cstdint>
#include <istream>
#include <ostream>
#include <string>

#include "experiments/fold_assignment.h"
#include "store/status.h"

namespace velk {

/// Reads the folds of a data set of `examples` examples. K is the highest
/// number given; every fold from 1 to K must hold an example and K lies
/// within 2 to 100. Blanks around a number are allowed, a line ends in "\n"
/// or "\r\n" (the last one may lack it), and blank lines after the last
/// example are ignored. A refused file leaves `assignment` as it was; the
/// message names the file and the line.
Status ReadFoldFile(std::istream& in, const std::string& fileName, std::uint32_t examples,
                    FoldAssignment& assignment);

/// Opens `path` (taken as it is, with its extension) and reads it.
Status LoadFoldFile(const std::string& path, std::uint32_t examples, FoldAssignment& assignment);

/// One line per example: its fold number.
void WriteFoldFile(std::ostream& out, const FoldAssignment& assignment);

}  // namespace velk
