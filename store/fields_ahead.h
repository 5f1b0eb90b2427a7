// The fields of a file's text parsed a piece at a time: the text is cut at
// white space into a few pieces per thread, the pieces parsed side by side
// and their counts and values laid end to end in order. Who runs the pieces
// is the caller's choice: the learning engine's threads, or one after the
// other.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

namespace velk {

/// Runs the pieces of a parse.
class PieceRunner {
 public:
  virtual ~PieceRunner() = default;
  /// The threads the pieces are spread over (at least 1).
  virtual unsigned threads() const = 0;
  /// Calls parse(k) once for every k < pieces; returns when all have returned.
  virtual void Run(std::size_t pieces, const std::function<void(std::size_t piece)>& parse) const = 0;
};

/// What the fields of a text (white-space separated, as the field reader
/// splits them) hold, each field converted by ParseReal.
struct PiecesParsed {
  /// The fields that read as numbers, up to the first that does not.
  std::uint64_t numbers = 0;
  /// No field but numbers to the end.
  bool reachesTheEnd = true;
  /// The finite single-precision numbers the text starts with, at most the
  /// number asked for.
  std::vector<float> leading;
  /// A field that is not one of those ended `leading` short of that number.
  bool stoppedShort = false;
};

/// Parses `text` in pieces run by `runner`, keeping up to `values` leading
/// values. The same counts and values as reading the fields one by one.
PiecesParsed ParseFieldsInPieces(std::string_view text, std::size_t values, const PieceRunner& runner);

/// Smallest rest of a file, in bytes after its count, that the readers parse
/// in pieces on several threads (6 KiB); below it waking the threads costs
/// more than they save, and the file is read field by field on one thread.
/// Tests and fuzz targets lower it to reach that path with small files.
std::size_t ParallelReadingFrom();
void SetParallelReadingFrom(std::size_t bytes);

/// Largest rest of a file read whole: the text and its values are held in
/// memory together. Larger files are read a piece at a time.
inline constexpr std::size_t kMostReadWhole = std::size_t{32} << 20;

/// The pieces the instance reader reads a larger rest in (kMostReadWhole);
/// tests and fuzz targets make them small to cut fields between pieces.
std::size_t InstancePieceBytes();
void SetInstancePieceBytes(std::size_t bytes);

}  // namespace velk
