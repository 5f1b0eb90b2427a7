// Reading an instance file into a fresh table, then swapping it in.
#include "store/instance_file.h"

#include <algorithm>
#include <fstream>
#include <ios>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "store/capacity.h"
#include "store/fields_ahead.h"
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

// The first `wanted` values after the counts, read a piece at a time and
// parsed on the runner's threads. Empty, with the stream back where it was,
// unless they all are finite single-precision numbers: the field-by-field
// reading then reports whatever it finds. False when the stream can not be
// put back.
bool ReadValuesAhead(std::istream& in, std::uint64_t wanted, const PieceRunner& runner, std::vector<float>& ahead) {
  std::streambuf& buffer = *in.rdbuf();
  const std::streampos start = buffer.pubseekoff(0, std::ios::cur, std::ios::in);
  if (start == std::streampos(-1)) return true;
  const std::streampos end = buffer.pubseekoff(0, std::ios::end, std::ios::in);
  const bool back = buffer.pubseekpos(start, std::ios::in) == start;
  if (!back) return false;
  if (end == std::streampos(-1) || static_cast<std::size_t>(end - start) < ParallelReadingFrom()) return true;
  const std::size_t rest = static_cast<std::size_t>(end - start);
  // The whole rest when it is not too large.
  const std::size_t chunk = std::min(rest, InstancePieceBytes());
  try {
    ahead.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(wanted, rest / 2 + 1)));
    std::string piece;
    std::size_t carried = 0;  // a field cut at the end of the last piece
    for (bool atEnd = false; ahead.size() < wanted && !atEnd;) {
      piece.resize(carried + chunk);
      const std::streamsize got = buffer.sgetn(piece.data() + carried, static_cast<std::streamsize>(chunk));
      atEnd = got < static_cast<std::streamsize>(chunk) || buffer.sgetc() == std::char_traits<char>::eof();
      piece.resize(carried + static_cast<std::size_t>(got));
      std::size_t usable = piece.size();
      if (!atEnd) {
        while (usable > 0 && !IsFieldSpace(piece[usable - 1])) --usable;
      }
      const PiecesParsed parsed =
          ParseFieldsInPieces(std::string_view(piece).substr(0, usable), static_cast<std::size_t>(wanted - ahead.size()), runner);
      ahead.insert(ahead.end(), parsed.leading.begin(), parsed.leading.end());
      if (parsed.stoppedShort) break;
      piece.erase(0, usable);
      carried = piece.size();
    }
  } catch (const std::bad_alloc&) {
    ahead.clear();
  }
  if (ahead.size() == wanted) return true;
  std::vector<float>().swap(ahead);
  return buffer.pubseekpos(start, std::ios::in) == start;
}

}  // namespace

Status ReadInstanceFile(Workbench& wb, std::istream& in, const std::string& fileName) {
  FieldReader reader(in);
  if (!reader.SkipPast('#')) {
    return Status::Fail(Format("The instance file \"%s\" ends before its \"#\".", fileName.c_str()));
  }
  std::uint32_t numInputs = 0, numOutputs = 0, numInstances = 0;
  if (Status s = ReadCount(reader, fileName, "inputs", kInputCapacity, numInputs); !s) return s;
  if (Status s = ReadCount(reader, fileName, "outputs", kOutputCapacity, numOutputs); !s) return s;
  if (Status s = ReadCount(reader, fileName, "instances", kInstanceCapacity, numInstances); !s) return s;

  // Rows grow as the examples arrive, so a count that the file does not back
  // with values never allocates more than the file holds.
  std::vector<float> ahead;
  const std::uint64_t width = std::uint64_t{numInputs} + numOutputs;
  if (wb.pieceRunner != nullptr && wb.pieceRunner->threads() > 1 && numInstances > 0 && width > 0 &&
      !ReadValuesAhead(in, numInstances * width, *wb.pieceRunner, ahead)) {
    return CannotRead("instance file", fileName);
  }
  InstanceTable fresh;
  fresh.NumInputs = numInputs;
  fresh.NumOutputs = numOutputs;
  if (!ahead.empty()) {
    // Every example is there: its rows are set aside at once instead of
    // growing. Should that not fit, they grow as they arrive and report
    // where memory ran out.
    try {
      fresh.inputValues.reserve(std::size_t{numInstances} * numInputs);
      fresh.radiusValues.reserve(std::size_t{numInstances} * numInputs);
      fresh.outputValues.reserve(std::size_t{numInstances} * numOutputs);
    } catch (const std::bad_alloc&) {
    }
  }
  const bool showProgress = ShowsProgress(wb);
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
    if (!ahead.empty()) {
      const float* values = ahead.data() + k * width;
      std::copy_n(values, numInputs, fresh.inputs(k));
      std::copy_n(values + numInputs, numOutputs, fresh.outputs(k));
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

Status CreateInstances(Workbench& wb, const std::string& base) {
  const std::string fileName = WithExtension(base, ".net");
  return ReadInputFile(fileName, "instance file", [&](std::istream& in) { return ReadInstanceFile(wb, in, fileName); });
}

}  // namespace velk
