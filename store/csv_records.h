// Splitting CSV text into records as RFC 4180 writes them: fields separated
// by one separator character, quoted fields holding separators, doubled
// quotes and line ends, records ending in CR LF, LF or CR.
#pragma once

#include <istream>
#include <string>
#include <vector>

#include "store/status.h"

namespace velk {

/// One field of a record: its text, and whether it was quoted (a quoted
/// field keeps its blanks and is never a missing value).
struct CsvField {
  std::string text;
  bool quoted = false;
};

/// The separator a header line uses: the most frequent of ',', ';' and tab
/// outside quotes, ',' when none occurs or on a tie with it, then ';'.
char SniffSeparator(const std::string& headerLine);

class CsvRecordReader {
 public:
  /// `fileName` names the file in messages ("The CSV file "f" ...").
  CsvRecordReader(std::istream& in, std::string fileName);

  /// Skips a UTF-8 byte-order mark and returns the header line, the first
  /// that is not blank, as text without consuming it. A first line "sep=X"
  /// is consumed and gives givenSeparator(). Refuses a UTF-16 text (its
  /// byte-order mark, or NUL bytes in the header) and a header with a quote
  /// not closed on its line.
  Status PeekHeaderLine(std::string& line);

  /// The separator a "sep=X" first line gave; 0 without one.
  char givenSeparator() const { return givenSeparator_; }

  void SetSeparator(char separator) { separator_ = separator; }

  /// The next non-blank record into `fields`; false at the end of the text.
  /// Unquoted fields lose their surrounding blanks. Fails on a quoted field
  /// that is never closed, text after a closing quote, and a field or
  /// record beyond the readers' limits.
  Status Next(std::vector<CsvField>& fields, bool& got);

  /// The line the last record started on.
  long line() const { return recordLine_; }
  /// The line the next record starts on or after.
  long nextLine() const { return line_; }

 private:
  int Peek() { return pending_.empty() ? in_.sgetc() : static_cast<unsigned char>(pending_[pendingAt_]); }
  int Take();
  Status Fail(const std::string& what) const;
  Status ReadQuoted(CsvField& field);
  Status ReadPlain(CsvField& field);

  std::streambuf& in_;
  std::string fileName_;
  // Characters already taken from the stream to look at the header, read
  // again before the stream's own.
  std::string pending_;
  std::size_t pendingAt_ = 0;
  char separator_ = ',';
  char givenSeparator_ = 0;
  long line_ = 1;
  long recordLine_ = 1;
};

}  // namespace velk
