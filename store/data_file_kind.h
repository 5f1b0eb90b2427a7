// Which reader a data, test or classification file takes, from its
// extension: ".csv" and ".arff" (in any case) name their formats; anything
// else is the workbench's own instance, test or classification file.
#pragma once

#include <string>

#include "store/data_schema.h"
#include "store/named_data_set.h"
#include "store/status.h"

namespace velk {

enum class DataFileKind { Native, Csv, Arff };

DataFileKind DataFileKindOf(const std::string& path);

/// Reads a CSV or ARFF file (by its extension) into `data`. With `schema`
/// (a test or classification file read for a model) a CSV file's columns
/// take the kinds the schema gives the attributes of their names.
Status ReadNamedDataPath(const std::string& path, NamedDataSet& data, const DataSchema* schema = nullptr);

}  // namespace velk
