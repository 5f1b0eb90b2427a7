// Writing a named data set as CSV (RFC 4180: ',' separated, quoted where a
// field needs it, CR LF line ends) or as ARFF (dense rows), so that each
// reader reads it back the same.
#pragma once

#include <ostream>
#include <string>

#include "store/named_data_set.h"

namespace velk {

/// The shortest text that reads back through single precision as `value`
/// (which is a single-precision value).
std::string RealText(double value);

/// `text` as one CSV field: quoted (quotes doubled) when a reader would
/// otherwise read it differently.
std::string CsvText(const std::string& text);

/// Writes `data` as CSV; false when the stream failed.
bool WriteCsv(std::ostream& out, const NamedDataSet& data);

/// Writes `data` as ARFF; false when the stream failed.
bool WriteArff(std::ostream& out, const NamedDataSet& data);

}  // namespace velk
