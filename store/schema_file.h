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
//   model fnv1a64 5312 0123456789abcdef   (the model file's size and hash)
//
// The last line binds the schema to the model file it was saved with; files
// of earlier versions lack it and are read as before. Nothing else may follow.
// Names are unique (no input is named like the class), the values of a
// nominal attribute are unique, and no text holds a NUL.
//
// Texts are in double quotes with \" \\ \n \r \t escaped; reals are written
// with 17 significant digits, so they read back exactly.
#pragma once

#include <istream>
#include <optional>
#include <ostream>
#include <string>

#include "store/data_schema.h"
#include "store/model_fingerprint.h"
#include "store/status.h"

namespace velk {

/// The file's first line; the number is the format's version.
inline constexpr const char* kSchemaHeader = "velkarion schema 1";

/// The schema file that belongs to the model file base + ".sav".
std::string SchemaFileName(const std::string& base);

/// Writes `schema`, bound to the model file of fingerprint `model` when one
/// is given; false when the stream failed.
bool WriteSchema(std::ostream& out, const DataSchema& schema, const ModelFingerprint* model = nullptr);

/// Reads a schema into `schema` (replaced only on success), the fingerprint
/// of its model into `model` when given (nullopt for a schema without one);
/// a refusal names the file and the line. No line is read past the longest
/// the writer makes.
Status ReadSchema(std::istream& in, const std::string& fileName, DataSchema& schema,
                  std::optional<ModelFingerprint>* model = nullptr);

}  // namespace velk
