// What the workbench keeps about named data: the user's choices for reading
// CSV and ARFF files and the schema of the table loaded from one (none for
// a table from an instance file or a model without its schema file).
#pragma once

#include <cstddef>
#include <optional>

#include <string>
#include <vector>

#include "store/column_profile.h"
#include "store/data_schema.h"

namespace velk {

struct NamedDataState {
  DataOptions options;
  std::optional<DataSchema> schema;
  /// Rows the last read left out for a missing value.
  std::size_t dropped = 0;
  /// The columns of the named file the last Create read (`columnsFile`),
  /// kept even when its table could not be built, so that the user can
  /// choose the class and the columns to ignore from them.
  std::vector<ColumnProfile> columns;
  std::string columnsFile;
};

}  // namespace velk
