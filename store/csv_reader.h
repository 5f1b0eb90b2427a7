// The CSV data file: a header row of column names, then one example per
// row; a column whose values read as numbers is numeric, any other nominal
// with its values in the order they are first seen.
#pragma once

#include <istream>
#include <string>

#include "store/named_data_set.h"
#include "store/status.h"

namespace velk {

/// Reads a whole CSV text into `data` (replaced only on success). The
/// separator (',', ';' or tab) is taken from the header. An empty or "?"
/// field is a missing value. Every refusal names the file and the line:
/// a ragged row, a column of numbers holding text or of names holding a
/// number, a value that is not finite, more rows than the table takes.
Status ReadCsvFile(std::istream& in, const std::string& fileName, NamedDataSet& data);

/// Opens `path` (a regular file only) and reads it with ReadCsvFile.
Status ReadCsvPath(const std::string& path, NamedDataSet& data);

}  // namespace velk
