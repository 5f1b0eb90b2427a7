// Creating the instance table from a CSV or ARFF file, and keeping its schema
// beside the model file.
#pragma once

#include <string>

#include "store/named_data_set.h"
#include "store/status.h"
#include "store/workbench.h"

namespace velk {

/// Replaces the table with the examples of the CSV or ARFF file `path` (by
/// its extension), read with wb.named.options: every row active,
/// unprocessed, radii zero; the schema goes to wb.named.schema and the
/// count of rows dropped for a missing value to wb.named.dropped. A file
/// that cannot be read whole is refused and the table, the schema and the
/// settings stay exactly as they were.
Status CreateNamedInstances(Workbench& wb, const std::string& path);

/// The file a data set name stands for: the name itself when it ends in .csv
/// or .arff, else name + ".net".
std::string DataSetFileName(const std::string& name);

/// Replaces the table with the data set `name` stands for: a CSV or ARFF
/// file read with wb.named.options (its schema kept), or the instance file
/// name + ".net" (no schema). Refused loads change nothing.
Status CreateDataSet(Workbench& wb, const std::string& name);

/// The same from data already read; `fileName` names it in messages.
Status CreateNamedInstancesFrom(Workbench& wb, const NamedDataSet& data, const std::string& fileName);

/// Puts `table` in place of wb's table the way every load does: the flags
/// of earlier rows kept in size, rows 0..N-1 active and unprocessed.
Status InstallTable(Workbench& wb, InstanceTable& table);

/// Writes wb's schema to the schema file of the model base + ".sav", bound
/// to the model file there now (SaveModelAndSchema writes the two together);
/// without
/// a schema removes a schema file left there by an earlier save, so that
/// no model is read with another's names.
Status SaveSchemaBeside(const Workbench& wb, const std::string& base);

/// Reads the schema file of the model base + ".sav" into wb.named.schema
/// when there is one and it fits the loaded table; otherwise the table has
/// no schema. A schema file that cannot be read, does not fit or was saved
/// with another model file than the one there is reported (the model stays
/// loaded; LoadModelAndSchema refuses such a pair before loading).
Status LoadSchemaBeside(Workbench& wb, const std::string& base);

}  // namespace velk
