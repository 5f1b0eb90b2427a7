// Saving and loading a model with its schema as one pair.
#include "store/model_and_schema.h"

#include <filesystem>
#include <fstream>
#include <ios>
#include <optional>

#include "store/atomic_file.h"
#include "store/folder_syncs.h"
#include "store/file_names.h"
#include "store/input_file.h"
#include "store/model_file.h"
#include "store/model_fingerprint.h"
#include "store/schema_file.h"
#include "store/text_format.h"

namespace velk {
namespace {

// Reads the schema file, when there is one, with the fingerprint it holds;
// `trouble` gets why one that is there could not be read.
void ReadSchemaFile(const std::string& fileName, std::optional<DataSchema>& schema,
                    std::optional<ModelFingerprint>& bound, Status& trouble) {
  std::error_code error;
  // Without a schema file `trouble` stays Ok and `schema` empty, so the load goes on without names
  // and without a notice.
  if (!std::filesystem::exists(fileName, error)) return;
  std::ifstream in;
  if (!OpenInputFile(in, fileName)) {
    trouble = Status::Fail(Format("Can not open the schema file \"%s\".", fileName.c_str()));
    return;
  }
  DataSchema read;
  // The exception is caught here so that a refused read of the schema becomes a notice in
  // LoadModelAndSchema and does not fail the load of the model.
  try {
    trouble = ReadSchema(in, fileName, read, &bound);
  } catch (const std::ios_base::failure&) {
    trouble = Status::Fail(Format("Can not read the schema file \"%s\".", fileName.c_str()));
  }
  // `schema` is filled only after a complete read, so the caller's test of `schema && bound` never
  // compares a fingerprint from a schema that failed part-way.
  if (trouble) schema = std::move(read);
}

}  // namespace

Status MismatchedPair(const std::string& modelFile, const std::string& schemaFile) {
  return Status::Fail(Format("The model file \"%s\" and the schema file \"%s\" do not belong together: the schema was "
                             "saved with another model. Save the model again, or remove the schema file to load "
                             "the model without its names.",
                             modelFile.c_str(), schemaFile.c_str()));
}

// The model text passes through a fingerprinting buffer into its temporary file, and the resulting
// fingerprint is written into the schema. The model therefore has to be written completely before
// WriteSchema runs. Every failure returns at once, with a message naming the file concerned.
Status SaveModelAndSchemaWith(const std::string& base, const DataSchema* schema,
                              const std::function<Status(std::ostream&)>& write) {
  const std::string modelName = WithExtension(base, ".sav");
  const std::string schemaName = SchemaFileName(base);
  AtomicFile model(modelName);
  if (Status s = model.Begin("model file"); !s) return s;
  FingerprintingBuffer fingerprinted(model.stream().rdbuf());
  std::ostream out(&fingerprinted);
  if (Status s = write(out); !s) return s;
  // `write` may return Ok although the stream has failed, so the state of `out` is tested
  // separately, after the flush has pushed on whatever was still held back.
  out.flush();
  if (!out) return FileWriteFailed(FileWriteFailure::CannotWrite, "model file", modelName);
  if (!schema) {
    // The old schema is removed only after Finish has succeeded; if Finish fails, the schema file
    // is left alone. Having no schema file to remove is no error.
    if (Status s = model.Finish(Status::Ok(), "model file"); !s) return s;
    std::error_code error;
    std::filesystem::remove(schemaName, error);
    return Status::Ok();
  }
  AtomicFile schemaFile(schemaName);
  if (Status s = schemaFile.Begin("schema file"); !s) return s;
  if (!WriteSchema(schemaFile.stream(), *schema, &fingerprinted.fingerprint())) {
    return FileWriteFailed(FileWriteFailure::CannotWrite, "schema file", schemaName);
  }
  // Both are complete on the disk before either is renamed; the schema goes
  // first, so that a failure leaves the earlier model, and a rename of the
  // model that fails leaves a pair the load refuses.
  if (const FileWriteFailure f = model.Sync(); f != FileWriteFailure::None) {
    return FileWriteFailed(f, "model file", modelName);
  }
  if (const FileWriteFailure f = schemaFile.Sync(); f != FileWriteFailure::None) {
    return FileWriteFailed(f, "schema file", schemaName);
  }
  if (const FileWriteFailure f = schemaFile.Install(); f != FileWriteFailure::None) {
    return FileWriteFailed(f, "schema file", schemaName);
  }
  if (const FileWriteFailure f = model.Install(); f != FileWriteFailure::None) {
    return FileWriteFailed(f, "model file", modelName);
  }
  SyncFolderOf(schemaFile.path());
  SyncFolderOf(model.path());
  return Status::Ok();
}

Status SaveModelAndSchema(Workbench& wb, const std::string& base) {
  const std::string modelName = WithExtension(base, ".sav");
  // A null schema selects the branch that saves the model alone and removes the schema file beside
  // it.
  return SaveModelAndSchemaWith(base, wb.named.schema ? &*wb.named.schema : nullptr,
                                [&](std::ostream& out) { return WriteAbstractedInstances(wb, out, modelName); });
}

// The schema is read first because its fingerprint decides whether the model may be read into `wb`
// at all. Trouble with the schema is held back until the model has loaded, since it costs only the
// names, while trouble with the model ends the load.
Status LoadModelAndSchema(Workbench& wb, const std::string& base) {
  const std::string modelName = WithExtension(base, ".sav");
  const std::string schemaName = SchemaFileName(base);
  std::optional<DataSchema> schema;
  std::optional<ModelFingerprint> bound;
  Status trouble = Status::Ok();
  ReadSchemaFile(schemaName, schema, bound, trouble);

  std::ifstream in;
  if (!OpenInputFile(in, modelName)) return Status::Fail(Format("Can not open the model file \"%s\".", modelName.c_str()));
  try {
    // The fingerprint is taken of the very file the model is then read from.
    if (schema && bound) {
      const std::optional<ModelFingerprint> found = FingerprintOf(in);
      if (!found) return Status::Fail(Format("Can not read the model file \"%s\".", modelName.c_str()));
      if (!(*found == *bound)) return MismatchedPair(modelName, schemaName);
      // Taking the fingerprint has moved the stream and may have left its state flags set. seekg
      // does nothing while the fail bit is set, so the flags are cleared before going back to the
      // start.
      in.clear();
      in.seekg(0);
    }
    if (Status s = ReadAbstractedInstances(wb, in, modelName); !s) return s;
  } catch (const std::ios_base::failure&) {
    return Status::Fail(Format("Can not read the model file \"%s\".", modelName.c_str()));
  }
  // The schema held so far described the previous table. It is dropped only once the new model is
  // in, and before the cases below, so each case that installs no schema leaves the model without
  // names.
  wb.named.schema.reset();
  // A schema that could not be read is reported first. One that was read must still match the
  // table's shape: with 4 inputs and 3 outputs against a model of 5 and 3, it gives a notice, the
  // names stay unset and the result is still Ok. For a schema without a fingerprint this
  // comparison is the only check against the model.
  if (!trouble) {
    wb.Notice(trouble.message());
  } else if (schema && (schema->InputCount() != wb.table.NumInputs || schema->OutputCount() != wb.table.NumOutputs)) {
    wb.Notice(Status::Fail(Format("The schema file \"%s\" names %zu inputs and %zu outputs; the model has %u and %u.",
                                  schemaName.c_str(), schema->InputCount(), schema->OutputCount(),
                                  wb.table.NumInputs, wb.table.NumOutputs))
                  .message());
  } else if (schema) {
    wb.named.schema = std::move(schema);
  }
  return Status::Ok();
}

}  // namespace velk
