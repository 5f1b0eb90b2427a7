// Test files NAME.tes and classification files NAME.cls: a header word, the
// number of examples N, then N examples of white-space separated reals, read
// through single precision. Also the opening and finishing of the reports the
// two runs write.
#pragma once

#include <cstdint>
#include <fstream>
#include <istream>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>

#include "store/atomic_file.h"
#include "store/field_reader.h"
#include "store/status.h"

namespace velk {

/// Reads one test or classification file; every failure names the file and,
/// inside the examples, the example.
class ExampleReader {
 public:
  /// `kind` names the file in messages: "test file" or "classification file".
  ExampleReader(std::istream& in, std::string fileName, std::string_view kind)
      : in_(in), reader_(in), fileName_(std::move(fileName)), kind_(kind) {}

  /// Skips the header word and reads the number of examples.
  Status ReadCount(std::uint32_t& count);

  /// Refuses, before any example is read, a file of another shape than the
  /// table's examples of `numInputs` inputs and `numOutputs` outputs (no
  /// outputs for a classification file): one whose first row holds more
  /// values than an example and no whole number of examples, or one that
  /// holds nothing but numbers to its end and more of them than `count`
  /// examples take. Text after the examples is still ignored. Call it right
  /// after ReadCount; a stream that cannot seek is not checked. The values
  /// past the first row are counted on up to `workers` threads.
  Status CheckShape(std::uint32_t count, std::uint32_t numInputs, std::uint32_t numOutputs, unsigned workers = 1);

  /// Reads the `numValues` reals of example `example` (1-based) of `count`.
  Status ReadExample(std::uint32_t example, std::uint32_t count, double* values, std::uint32_t numValues);

 private:
  std::istream& in_;
  FieldReader reader_;
  std::string fileName_;
  std::string_view kind_;
};

/// Opens `fileName` for reading; fails with "Can not open the <kind> "<file>"."
Status OpenExampleFile(std::ifstream& in, const std::string& fileName, std::string_view kind);

/// Starts the replacement of a report; fails with "Can not create the report
/// "<file>"." (or names a target that is no regular file).
Status CreateReport(AtomicFile& report);

/// Ends a run's report: what the run wrote replaces the earlier report, also
/// when the run stopped at a bad example; a write that failed leaves the
/// earlier report. Returns `status`, or "Can not write the report ...".
Status CloseReport(AtomicFile& report, Status status);

/// Writes `text` to the report; fails with "Can not write the report "<file>"."
/// when the stream has gone bad.
Status WriteReport(std::ostream& out, const std::string& fileName, std::string_view text);

/// Flushes the report and checks that everything reached it.
Status FinishReport(std::ostream& out, const std::string& fileName);

/// The line both reports show for an example no instance classifies.
inline constexpr std::string_view kUnclassifiedLine = "Unclassified: no instance found.\n";

}  // namespace velk
