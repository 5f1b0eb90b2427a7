// The CSV data file: a header row of column names, then one example per
// row; a column whose values read as numbers is numeric, any other nominal
// with its values in the order they are first seen. A quoted field is a
// name ("1" in quotes is the name 1), and "nan", "inf" and the like are
// names in a column of names and refused in a column of numbers.
#pragma once

#include <istream>
#include <string>
#include <utility>
#include <vector>

#include "store/named_data_set.h"
#include "store/status.h"

namespace velk {

/// The kinds a data set's schema gives its columns, by name.
using CsvColumnKinds = std::vector<std::pair<std::string, AttributeKind>>;

/// Reads a whole CSV text into `data` (replaced only on success). The
/// separator (',', ';' or tab) is the one a first line "sep=X" gives (as
/// spreadsheets write it), else taken from the header, the first line that
/// is not blank. An empty or "?" field is a missing value. Every refusal
/// names the file and the line: a ragged row, a column of numbers holding
/// text or of names holding a number, a value that is not finite, a number
/// with a decimal comma, more rows than the table takes, a UTF-16 text, a
/// header with a quote it does not close. With `kinds` the columns they
/// name take their kind from there (a test file read by a model's schema):
/// every value of a nominal one is a name, quoted or not.
Status ReadCsvFile(std::istream& in, const std::string& fileName, NamedDataSet& data,
                   const CsvColumnKinds* kinds);
inline Status ReadCsvFile(std::istream& in, const std::string& fileName, NamedDataSet& data) {
  return ReadCsvFile(in, fileName, data, nullptr);
}

/// Opens `path` (a regular file only) and reads it with ReadCsvFile.
Status ReadCsvPath(const std::string& path, NamedDataSet& data, const CsvColumnKinds* kinds = nullptr);

}  // namespace velk
