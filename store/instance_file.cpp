// Reading an instance file into a fresh table, then swapping it in.
#include "store/instance_file.h"

#include <algorithm>
#include <fstream>
#include <ios>
#include <new>
#include <utility>

#include "store/capacity.h"
#include "store/field_reader.h"
#include "store/file_names.h"
#include "store/input_file.h"
#include "store/progress.h"
#include "store/row_allocation.h"
#include "store/text_format.h"

namespace velk {
namespace {

// Reads "label count" and checks the count against its capacity.
Status ReadCount(FieldReader& reader, const std::string& file, const char* what, std::uint32_t capacity,
                 std::uint32_t& count) {
  if (!reader.NextField()) {
    return Status::Fail(Format("The instance file \"%s\" ends before its number of %s.", file.c_str(), what));
  }
  switch (reader.NextUnsigned(count)) {
    case FieldReader::Result::Ok: break;
    case FieldReader::Result::End:
      return Status::Fail(Format("The instance file \"%s\" ends before its number of %s.", file.c_str(), what));
    case FieldReader::Result::NotANumber:
    case FieldReader::Result::NotFinite:  // not given for counts
      return Status::Fail(Format("The instance file \"%s\" holds \"%s\" on line %ld where its number of %s "
                                 "should be.",
                                 file.c_str(), reader.field().c_str(), reader.line(), what));
  }
  if (count > capacity) {
    return Status::Fail(Format("The instance file \"%s\" declares %u %s; at most %u are allowed.", file.c_str(),
                               count, what, capacity));
  }
  return Status::Ok();
}

Status ReadValues(FieldReader& reader, const std::string& file, std::uint32_t example, std::uint32_t count,
                  std::uint32_t declared, double* values) {
  for (std::uint32_t k = 0; k < count; ++k) {
    float value = 0.0f;
    switch (reader.NextReal(value)) {
      case FieldReader::Result::Ok: values[k] = value; break;
      case FieldReader::Result::End:
        return Status::Fail(Format("The instance file \"%s\" ends in example %u of %u.", file.c_str(),
                                   example, declared));
      case FieldReader::Result::NotANumber:
        return Status::Fail(Format("The instance file \"%s\" holds \"%s\" in example %u (line %ld), which is "
                                   "not a number.",
                                   file.c_str(), reader.field().c_str(), example, reader.line()));
      case FieldReader::Result::NotFinite:
        return Status::Fail(Format("The instance file \"%s\" holds \"%s\" in example %u (line %ld), which is "
                                   "not a finite single-precision number.",
                                   file.c_str(), reader.shownField().c_str(), example, reader.line()));
    }
  }
  return Status::Ok();
}

}  // namespace

Status ReadInstanceFile(Workbench& wb, std::istream& in, const std::string& fileName,
                        const InstanceValuesAhead& ahead) {
  FieldReader reader(in);
  if (!reader.SkipPast('#')) {
    return Status::Fail(Format("The instance file \"%s\" ends before its \"#\".", fileName.c_str()));
  }
  std::uint32_t numInputs = 0, numOutputs = 0, numInstances = 0;
  if (Status s = ReadCount(reader, fileName, "inputs", kInputCapacity, numInputs); !s) return s;
  if (Status s = ReadCount(reader, fileName, "outputs", kOutputCapacity, numOutputs); !s) return s;
  if (Status s = ReadCount(reader, fileName, "instances", kInstanceCapacity, numInstances); !s) return s;

  // Values read ahead are all there and all finite: no example can fail to
  // read, so taking them gives what the field-by-field reading gives.
  std::optional<std::vector<float>> values;
  const std::uint64_t width = std::uint64_t{numInputs} + numOutputs;
  if (ahead) values = ahead(in, width * numInstances);
  if (values && values->size() != width * numInstances) values.reset();
  const float* next = values ? values->data() : nullptr;

  // Rows grow as the examples arrive, so a count that the file does not back
  // with values never allocates more than the file holds.
  InstanceTable fresh;
  fresh.NumInputs = numInputs;
  fresh.NumOutputs = numOutputs;
  if (next != nullptr) {
    // The file backs every row: their room is taken at once, instead of
    // growing (and moving) the blocks while other threads run.
    try {
      fresh.inputValues.reserve(std::size_t{numInputs} * numInstances);
      fresh.radiusValues.reserve(std::size_t{numInputs} * numInstances);
      fresh.outputValues.reserve(std::size_t{numOutputs} * numInstances);
    } catch (const std::bad_alloc&) {
      // the rows grow one by one, and fail where they always have
    }
  }
  const bool showProgress = wb.settings.DisplayInfo != 0;
  for (std::uint32_t k = 0; k < numInstances; ++k) {
    if (showProgress) {
      SetDisplayColour(wb, Colour::Blue);
      ShowProgress(wb, Bar::One, Colour::Green, k + 1, numInstances);
    }
    const char* vector = "inputs";
    try {
      AppendRowValues(wb.rowAllocation, fresh.inputValues, numInputs);
      vector = "radii";
      AppendRowValues(wb.rowAllocation, fresh.radiusValues, numInputs);
      vector = "outputs";
      AppendRowValues(wb.rowAllocation, fresh.outputValues, numOutputs);
    } catch (const std::bad_alloc&) {
      return Status::OutOfMemory(Format("Out of Memory when loading Instances (%s).", vector));
    }
    fresh.NumInstances = k + 1;
    if (next != nullptr) {
      std::copy_n(next, numInputs, fresh.inputs(k));
      std::copy_n(next + numInputs, numOutputs, fresh.outputs(k));
      next += width;
      continue;
    }
    if (Status s = ReadValues(reader, fileName, k + 1, numInputs, numInstances, fresh.inputs(k)); !s) return s;
    if (Status s = ReadValues(reader, fileName, k + 1, numOutputs, numInstances, fresh.outputs(k)); !s) return s;
  }
  try {
    fresh.activeFlags = wb.table.activeFlags;
    fresh.processedFlags = wb.table.processedFlags;
    ResetInstanceFlags(fresh);
  } catch (const std::bad_alloc&) {
    return Status::OutOfMemory("Out of Memory when loading Instances (inputs).");
  }
  wb.table = std::move(fresh);
  return Status::Ok();
}

Status CreateInstances(Workbench& wb, const std::string& base, const InstanceValuesAhead& ahead) {
  const std::string fileName = WithExtension(base, ".net");
  std::ifstream in;
  if (!OpenInputFile(in, fileName)) return Status::Fail(Format("Can not open the instance file \"%s\".", fileName.c_str()));
  try {
    return ReadInstanceFile(wb, in, fileName, ahead);
  } catch (const std::ios_base::failure&) {
    // The file buffer throws when the system refuses a read part-way.
    return Status::Fail(Format("Can not read the instance file \"%s\".", fileName.c_str()));
  }
}

}  // namespace velk
