// Named data into the workbench, and its schema file beside the model.
#include "store/named_instances.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <new>
#include <optional>

#include "store/atomic_file.h"
#include "store/data_file_kind.h"
#include "store/file_names.h"
#include "store/input_file.h"
#include "store/instance_file.h"
#include "store/model_and_schema.h"
#include "store/model_fingerprint.h"
#include "store/named_table.h"
#include "store/schema_file.h"
#include "store/text_format.h"

namespace velk {

// Brings data sets into the workbench and keeps the schema file in step with the model file. A
// load by name goes to the named reader or to the native instance reader according to the kind of
// file; named data is built into local objects first and then installed, with the schema set after
// the table. Saving a schema fingerprints the model file on disk, so the model has to be written
// before it. Loading a schema compares its counts with the table in the workbench, so the model
// has to be loaded before it.
Status InstallTable(Workbench& wb, InstanceTable& table) {
  try {
    table.activeFlags = wb.table.activeFlags;
    table.processedFlags = wb.table.processedFlags;
    ResetInstanceFlags(table);
  } catch (const std::bad_alloc&) {
    return Status::OutOfMemory("Out of Memory when loading Instances (inputs).");
  }
  wb.table = std::move(table);
  return Status::Ok();
}

Status CreateNamedInstances(Workbench& wb, const std::string& path) {
  NamedDataSet data;
  if (Status s = ReadNamedDataPath(path, data); !s) return s;
  // Reached only after a successful read, so an unreadable file leaves the earlier column list in
  // place.
  wb.named.columns = ProfileColumns(data);
  wb.named.columnsFile = path;
  return CreateNamedInstancesFrom(wb, data, path);
}

std::string DataSetFileName(const std::string& name) {
  return DataFileKindOf(name) == DataFileKind::Native ? WithExtension(name, ".net") : name;
}

Status CreateDataSet(Workbench& wb, const std::string& name) {
  if (DataFileKindOf(name) != DataFileKind::Native) return CreateNamedInstances(wb, name);
  // The named-data fields are cleared only after this succeeds; a refused load keeps the schema
  // that belongs to the table still in use.
  if (Status s = CreateInstances(wb, name); !s) return s;
  wb.named.schema.reset();
  wb.named.columns.clear();
  wb.named.columnsFile.clear();
  return Status::Ok();
}

Status CreateNamedInstancesFrom(Workbench& wb, const NamedDataSet& data, const std::string& path) {
  InstanceTable table;
  DataSchema schema;
  std::size_t dropped = 0;
  if (Status s = BuildNamedTable(data, path, wb.named.options, wb.rowAllocation, table, schema, dropped); !s) return s;
  // Installed before the schema is stored, so that a failure here cannot leave a new schema beside
  // the old table.
  if (Status s = InstallTable(wb, table); !s) return s;
  wb.named.schema = std::move(schema);
  wb.named.dropped = dropped;
  return Status::Ok();
}

Status SaveSchemaBeside(const Workbench& wb, const std::string& base) {
  const std::string fileName = SchemaFileName(base);
  if (!wb.named.schema) {
    std::error_code error;
    // The error code is ignored on purpose of the call form: it keeps remove from throwing, and a
    // file that was not there is no failure.
    std::filesystem::remove(fileName, error);
    return Status::Ok();
  }
  // Bound to the model file there now.
  std::ifstream model;
  std::optional<ModelFingerprint> fingerprint;
  // Without a model file that opens and reads, the fingerprint stays empty and the schema is
  // written with no binding.
  if (OpenInputFile(model, WithExtension(base, ".sav"))) fingerprint = FingerprintOf(model);
  return WriteFileAtomically(fileName, "schema file", [&](std::ostream& out) {
    if (WriteSchema(out, *wb.named.schema, fingerprint ? &*fingerprint : nullptr)) return Status::Ok();
    return FileWriteFailed(FileWriteFailure::CannotWrite, "schema file", fileName);
  });
}

Status LoadSchemaBeside(Workbench& wb, const std::string& base) {
  // Cleared first, so that each early return below leaves the table without a schema.
  wb.named.schema.reset();
  const std::string fileName = SchemaFileName(base);
  std::error_code error;
  if (!std::filesystem::exists(fileName, error)) return Status::Ok();
  std::ifstream in;
  if (!OpenInputFile(in, fileName)) return Status::Fail(Format("Can not open the schema file \"%s\".", fileName.c_str()));
  DataSchema schema;
  std::optional<ModelFingerprint> bound;
  try {
    if (Status s = ReadSchema(in, fileName, schema, &bound); !s) return s;
  } catch (const std::ios_base::failure&) {
    return Status::Fail(Format("Can not read the schema file \"%s\".", fileName.c_str()));
  }
  // A schema file that carries no fingerprint skips this comparison and is held only to the counts
  // below.
  if (bound) {
    std::ifstream model;
    const std::string modelName = WithExtension(base, ".sav");
    std::optional<ModelFingerprint> found;
    if (OpenInputFile(model, modelName)) found = FingerprintOf(model);
    if (!found || !(*found == *bound)) return MismatchedPair(modelName, fileName);
  }
  if (schema.InputCount() != wb.table.NumInputs || schema.OutputCount() != wb.table.NumOutputs) {
    return Status::Fail(Format("The schema file \"%s\" names %zu inputs and %zu outputs; the model has %u and %u.",
                               fileName.c_str(), schema.InputCount(), schema.OutputCount(), wb.table.NumInputs,
                               wb.table.NumOutputs));
  }
  wb.named.schema = std::move(schema);
  return Status::Ok();
}

}  // namespace velk
