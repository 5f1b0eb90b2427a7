// The instance table as a named data set, in original units: with a schema
// its attributes and class come back (one-hot inputs as their value, scaled
// inputs unscaled); without one the columns are Feature_0 ... and Output_0 ...
#pragma once

#include <string>

#include "store/data_schema.h"
#include "store/instance_table.h"
#include "store/named_data_set.h"
#include "store/status.h"

namespace velk {

/// The class a row's outputs stand for, as an index of a nominal class or
/// the value of a numeric one; missing when the outputs name no class.
double ClassValue(const DataSchema& schema, const double* outputs);

/// The class as text: its label, or the number of a numeric class.
std::string ClassLabel(const DataSchema& schema, const double* outputs);

/// Every row of `table` (removed ones too) as named data. `schema` may be
/// null; when given it must fit the table's counts.
NamedDataSet TableAsNamedData(const InstanceTable& table, const DataSchema* schema);

/// A table value in original units as the exported file shows it: exact
/// when the input is not scaled, else the shortest decimal within the
/// rounding of the scaled value, so that scaling and unscaling leave 5.1 as
/// 5.1.
double ExportedValue(const SchemaAttribute& input, double scaled);

/// Writes the table to `path` as CSV or ARFF by its extension; fails naming
/// the file when it cannot be created or written, or has another extension.
Status ExportTable(const InstanceTable& table, const DataSchema* schema, const std::string& path);

}  // namespace velk
