// The schema file NAME.schema beside a model NAME.sav: the names, kinds and
// nominal values of the attributes, the class and its encoding, and the
// scaling learnt on the training data. A versioned text of one item a line:
//
//   velkarion schema 1
//   relation "iris"
//   scaling minmax
//   outputs index
//   class nominal "class" 3
//   value "Iris-setosa"            (one line per class value)
//   inputs 4
//   numeric "sepal_length" 4.3 3.6 (name, offset, factor: the table holds (x - offset) / factor)
//   nominal "colour" 2             (then one value line per value)
//
// Texts are in double quotes with \" \\ \n \r \t escaped; reals are written
// with 17 significant digits, so they read back exactly.
#pragma once

#include <istream>
#include <ostream>
#include <string>

#include "store/data_schema.h"
#include "store/status.h"

namespace velk {

/// The file's first line; the number is the format's version.
inline constexpr const char* kSchemaHeader = "velkarion schema 1";

/// The schema file that belongs to the model file base + ".sav".
std::string SchemaFileName(const std::string& base);

/// Writes `schema`; false when the stream failed.
bool WriteSchema(std::ostream& out, const DataSchema& schema);

/// Reads a schema into `schema` (replaced only on success); a refusal names
/// the file and the line.
Status ReadSchema(std::istream& in, const std::string& fileName, DataSchema& schema);

}  // namespace velk
