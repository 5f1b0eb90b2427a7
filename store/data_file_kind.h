// Which reader a data, test or classification file takes, from its
// extension: ".csv" and ".arff" (in any case) name their formats; anything
// else is the workbench's own instance, test or classification file.
#pragma once

#include <string>

#include "store/named_data_set.h"
#include "store/status.h"

namespace velk {

enum class DataFileKind { Native, Csv, Arff };

DataFileKind DataFileKindOf(const std::string& path);

/// Reads a CSV or ARFF file (by its extension) into `data`.
Status ReadNamedDataPath(const std::string& path, NamedDataSet& data);

}  // namespace velk
