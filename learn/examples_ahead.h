// The examples of a test or classification file parsed at once on several
// threads: the text is cut at white space into one piece per thread, the
// pieces are parsed side by side and their values laid end to end in order.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

namespace velk {

/// The first `values` fields of `text` (white-space separated, as the field
/// reader splits them), each converted by ParseReal, on up to `workers`
/// threads. Nullopt when the text holds fewer fields or one of those is not
/// a finite single-precision number: whatever the field-by-field reading
/// would report. Fields after the first `values` are not looked at for
/// errors.
std::optional<std::vector<float>> ParseRealsInParallel(std::string_view text, std::size_t values, unsigned workers);

/// Smallest rest of a file, in bytes after the count, that the runs read
/// ahead on their threads; below it starting the threads costs more than
/// they save. Tests and fuzz targets lower it to reach that path with small
/// files.
std::size_t ParallelReadingFrom();
void SetParallelReadingFrom(std::size_t bytes);

/// Largest rest of a file read ahead whole: the text and its values are held
/// in memory together. Larger files are read field by field.
inline constexpr std::size_t kMostReadAhead = std::size_t{32} << 20;

}  // namespace velk
