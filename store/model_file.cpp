// Writing the abstracted instances to NAME.sav and reading them back,
// compacted, into a fresh table that replaces the old one only when the
// whole file has been read.
#include "store/model_file.h"

#include <algorithm>
#include <fstream>
#include <ios>
#include <new>
#include <utility>

#include "store/atomic_file.h"
#include "store/capacity.h"
#include "store/field_reader.h"
#include "store/file_names.h"
#include "store/input_file.h"
#include "store/progress.h"
#include "store/row_allocation.h"
#include "store/text_format.h"

namespace velk {
namespace {

// Saves the instance table as text and loads it again. Both directions share one field order, four
// header counts and then for each row its input and radius pairs followed by its outputs, so a
// change to the writer needs the same change in the reader. The load pulls fields one at a time
// through a FieldReader, checks the header before it appends a row, and fills a separate table
// that moves into the workbench only after the last row is read. Failures travel back as a Status
// whose text names the file or the memory that ran out.
Status ReadHeaderField(FieldReader& reader, const std::string& file, const char* what, std::uint32_t& value) {
  switch (reader.NextUnsigned(value)) {
    case FieldReader::Result::Ok: return Status::Ok();
    case FieldReader::Result::End:
      return Status::Fail(Format("The model file \"%s\" ends before its %s.", file.c_str(), what));
    case FieldReader::Result::NotANumber:
    case FieldReader::Result::NotFinite: break;  // not given for counts
  }
  return Status::Fail(Format("The model file \"%s\" holds \"%s\" on line %ld where its %s should be.", file.c_str(),
                             reader.field().c_str(), reader.line(), what));
}

// The limit itself is allowed: a count equal to `capacity` passes and one more is refused, before
// storage for a row is requested.
Status CheckCapacity(const std::string& file, const char* what, std::uint32_t count, std::uint32_t capacity) {
  if (count <= capacity) return Status::Ok();
  return Status::Fail(
      Format("The model file \"%s\" declares %u %s; at most %u are allowed.", file.c_str(), count, what, capacity));
}

// Reads through a float, so a loaded value has single precision although the table stores doubles.
// `value` is written only on Ok. `instance` is the 1-based row number for the message, which is
// why callers pass k + 1.
Status ReadReal(FieldReader& reader, const std::string& file, std::uint32_t instance, std::uint32_t declared,
                double& value) {
  float read = 0.0f;
  switch (reader.NextReal(read)) {
    case FieldReader::Result::Ok: value = read; return Status::Ok();
    case FieldReader::Result::End:
      return Status::Fail(Format("The model file \"%s\" ends in instance %u of %u.", file.c_str(), instance, declared));
    case FieldReader::Result::NotANumber: break;
    case FieldReader::Result::NotFinite:
      return Status::Fail(Format("The model file \"%s\" holds \"%s\" in instance %u (line %ld), which is not a "
                                 "finite single-precision number.",
                                 file.c_str(), reader.shownField().c_str(), instance, reader.line()));
  }
  return Status::Fail(Format("The model file \"%s\" holds \"%s\" in instance %u (line %ld), which is not a number.",
                             file.c_str(), reader.field().c_str(), instance, reader.line()));
}

}  // namespace

Status WriteAbstractedInstances(Workbench& wb, std::ostream& out, const std::string& fileName) {
  const InstanceTable& table = wb.table;
  const std::uint32_t numInputs = table.NumInputs;
  const std::uint32_t numOutputs = table.NumOutputs;
  std::string line;
  // The second field counts active rows, not slots, and the load reads exactly that many rows.
  // With 5 slots of which 2 are removed the header says 3, while 5 lines follow, two of them
  // empty.
  AppendFormat(line, "%u %u %u %u\n", static_cast<unsigned>(wb.settings.LEARN_MODE), CountActive(table), numInputs,
               numOutputs);
  out.write(line.data(), static_cast<std::streamsize>(line.size()));
  for (std::uint32_t k = 0; k < table.NumInstances; ++k) {
    SetDisplayColour(wb, Colour::Blue);
    ShowProgress(wb, Bar::One, Colour::Green, k + 1, table.NumInstances);
    line.clear();
    // A removed row leaves an empty line.
    if (table.active(k) != 0) {
      const double* inputs = table.inputs(k);
      const double* radii = table.radii(k);
      const double* outputs = table.outputs(k);
      // Six decimals are kept: input 0.25 with radius 1.5 becomes "0.250000 1.500000 ". The space
      // after each number is needed because a value can fill or exceed the 8-character width.
      for (std::uint32_t j = 0; j < numInputs; ++j) AppendFormat(line, "%8.6f %8.6f ", inputs[j], radii[j]);
      for (std::uint32_t j = 0; j < numOutputs; ++j) AppendFormat(line, "%8.6f ", outputs[j]);
    }
    line += '\n';
    out.write(line.data(), static_cast<std::streamsize>(line.size()));
    // A failed stream stays failed, so the loop can stop here and leave the report to the check
    // after the flush.
    if (!out) break;
  }
  // Flushing first lets an error in bytes still buffered show up in the check below.
  out.flush();
  if (!out) return Status::Fail(Format("Can not write the model file \"%s\".", fileName.c_str()));
  return Status::Ok();
}

Status SaveAbstractedInstances(Workbench& wb, const std::string& base) {
  const std::string fileName = WithExtension(base, ".sav");
  return WriteFileAtomically(fileName, "model file",
                             [&](std::ostream& out) { return WriteAbstractedInstances(wb, out, fileName); });
}

Status ReadAbstractedInstances(Workbench& wb, std::istream& in, const std::string& fileName) {
  FieldReader reader(in);
  std::uint32_t learnMode = 0, numInstances = 0, numInputs = 0, numOutputs = 0;
  if (Status s = ReadHeaderField(reader, fileName, "learning mode", learnMode); !s) return s;
  if (Status s = ReadHeaderField(reader, fileName, "number of instances", numInstances); !s) return s;
  if (Status s = ReadHeaderField(reader, fileName, "number of inputs", numInputs); !s) return s;
  if (Status s = ReadHeaderField(reader, fileName, "number of outputs", numOutputs); !s) return s;
  // Checked while still an unsigned number, because the cast to LearnMode at the end does not
  // refuse other values.
  if (learnMode > 1) {
    return Status::Fail(
        Format("The model file \"%s\" declares learning mode %u; only 0 (VELK-1) and 1 (VELK-2) "
               "exist.",
               fileName.c_str(), learnMode));
  }
  if (Status s = CheckCapacity(fileName, "instances", numInstances, kInstanceCapacity); !s) return s;
  if (Status s = CheckCapacity(fileName, "inputs", numInputs, kInputCapacity); !s) return s;
  if (Status s = CheckCapacity(fileName, "outputs", numOutputs, kOutputCapacity); !s) return s;

  // Rows grow as the file delivers them, so a count the file does not back
  // with values never allocates more than the file holds.
  InstanceTable fresh;
  fresh.NumInputs = numInputs;
  fresh.NumOutputs = numOutputs;
  for (std::uint32_t k = 0; k < numInstances; ++k) {
    SetDisplayColour(wb, Colour::Blue);
    ShowProgress(wb, Bar::One, Colour::Green, k + 1, numInstances);
    const char* vector = "inputs";
    // `vector` is set ahead of each append so that the message names the one that ran out of
    // memory.
    try {
      AppendRowValues(wb.rowAllocation, fresh.inputValues, numInputs);
      vector = "outputs";
      AppendRowValues(wb.rowAllocation, fresh.outputValues, numOutputs);
      vector = "radii";
      AppendRowValues(wb.rowAllocation, fresh.radiusValues, numInputs);
    } catch (const std::bad_alloc&) {
      return Status::OutOfMemory(Format("Out of Memory loading Instances (%s).", vector));
    }
    fresh.NumInstances = k + 1;
    // Fetched anew for each row, after the appends, because growing the storage can move it.
    double* inputs = fresh.inputs(k);
    double* radii = fresh.radii(k);
    double* outputs = fresh.outputs(k);
    for (std::uint32_t j = 0; j < numInputs; ++j) {
      if (Status s = ReadReal(reader, fileName, k + 1, numInstances, inputs[j]); !s) return s;
      if (Status s = ReadReal(reader, fileName, k + 1, numInstances, radii[j]); !s) return s;
    }
    for (std::uint32_t j = 0; j < numOutputs; ++j) {
      if (Status s = ReadReal(reader, fileName, k + 1, numInstances, outputs[j]); !s) return s;
    }
  }
  // Every loaded row is active; the processed flags stay as they were.
  try {
    // Copied rather than moved: if memory runs out here, the workbench still has its old table
    // with its flags.
    fresh.activeFlags = wb.table.activeFlags;
    fresh.processedFlags = wb.table.processedFlags;
    fresh.EnsureFlagRows(numInstances);
  } catch (const std::bad_alloc&) {
    return Status::OutOfMemory("Out of Memory loading Instances (inputs).");
  }
  // Only entries 0 to numInstances - 1 are set; with 3 rows loaded, entries 0, 1 and 2 become 1.
  std::fill_n(fresh.activeFlags.begin(), numInstances, 1);
  // No failure is returned from here on, so the table and LEARN_MODE are replaced together or not
  // at all.
  wb.table = std::move(fresh);
  wb.settings.LEARN_MODE = static_cast<LearnMode>(learnMode);
  return Status::Ok();
}

Status LoadAbstractedInstances(Workbench& wb, const std::string& base) {
  const std::string fileName = WithExtension(base, ".sav");
  return ReadInputFile(fileName, "model file", [&](std::istream& in) { return ReadAbstractedInstances(wb, in, fileName); });
}

}  // namespace velk
