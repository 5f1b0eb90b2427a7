// The examples of a test, classification or instance file parsed at once on
// several threads: the text is cut at white space into a few pieces per thread, the
// pieces are parsed side by side and their counts and values laid end to end
// in order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "store/instance_file.h"

namespace velk {

/// What the fields of a text (white-space separated, as the field reader
/// splits them) hold, each field converted by ParseReal.
struct FieldsParsed {
  /// The fields that read as numbers, up to the first that does not.
  std::uint64_t numbers = 0;
  /// No field but numbers to the end.
  bool reachesTheEnd = true;
  /// The first `values` fields wanted, or nullopt when the text holds fewer
  /// or one of those is not a finite single-precision number: whatever the
  /// field-by-field reading of them would report.
  std::optional<std::vector<float>> values;
};

/// Parses `text` on up to `workers` threads, with the first `values` fields
/// as reals. The same counts and values as reading the fields one by one.
FieldsParsed ParseFieldsInParallel(std::string_view text, std::size_t values, unsigned workers);

/// Smallest rest of a file, in bytes after the count, that the runs read
/// whole and parse on their threads (6 KiB); below it waking the threads
/// costs more than they save, and the file is counted and read on one
/// thread. Tests and fuzz targets lower it to reach that path with small
/// files.
std::size_t ParallelReadingFrom();
void SetParallelReadingFrom(std::size_t bytes);

/// Largest rest of a file read whole: the text and its values are held in
/// memory together. Larger files are read a piece at a time and field by
/// field.
inline constexpr std::size_t kMostReadWhole = std::size_t{32} << 20;

/// The values of an instance file's examples read whole and parsed on
/// `workers` threads, for ReadInstanceFile, when the rest of the file after
/// its counts holds ParallelReadingFrom() to kMostReadWhole bytes; with one
/// worker, an empty reader (field by field).
InstanceValuesAhead InstanceValuesOnThreads(unsigned workers);

}  // namespace velk
