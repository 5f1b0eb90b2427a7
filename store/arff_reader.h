// The ARFF data file: "@relation", one "@attribute NAME TYPE" per column
// (numeric, real, integer or a set of nominal values), then "@data" with
// one example per line, dense or sparse ("{0 1.5, 3 2}").
#pragma once

#include <istream>
#include <string>

#include "store/named_data_set.h"
#include "store/status.h"

namespace velk {

/// Reads a whole ARFF text into `data` (replaced only on success). Keywords
/// and type names in any case; names and values quoted with ' or " (with
/// backslash escapes) or bare; "%" starts a comment outside quotes; "?" is
/// a missing value; a sparse row's absent values are 0 (a nominal
/// attribute's first value). Every refusal names the file and the line.
Status ReadArffFile(std::istream& in, const std::string& fileName, NamedDataSet& data);

/// Opens `path` (a regular file only) and reads it with ReadArffFile.
Status ReadArffPath(const std::string& path, NamedDataSet& data);

}  // namespace velk
