// The text form of the job plan and of a job's result: one record a line, a
// key and its fields one blank apart; numbers in decimal, reals as C99 hex
// floats (exact), texts as LENGTH:BYTES so that any byte can stand in them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace velk {

class JobFieldWriter {
 public:
  JobFieldWriter& Key(std::string_view key);
  JobFieldWriter& Number(std::uint64_t value);
  JobFieldWriter& Real(double value);
  JobFieldWriter& Text(std::string_view text);
  /// Ends the record.
  void End() { text_ += '\n'; }
  const std::string& text() const { return text_; }

 private:
  std::string text_;
};

/// Reads what JobFieldWriter wrote. Every verb returns false once anything did
/// not match, and stays false; `line()` then says where.
class JobFieldReader {
 public:
  explicit JobFieldReader(std::string_view text) : text_(text) {}

  /// The next record starts with `key`.
  bool Key(std::string_view key);
  /// The next record's key, not consumed; empty at the end or on a failure.
  std::string_view PeekKey() const;
  bool Number(std::uint64_t& value, std::uint64_t largest = UINT64_MAX);
  bool Number(std::uint32_t& value, std::uint32_t largest = UINT32_MAX);
  bool Real(double& value);
  bool Text(std::string& text, std::size_t longest = SIZE_MAX);
  /// The record ends here.
  bool End();
  /// Nothing follows the last record.
  bool AtEnd() const { return ok_ && current_ == text_.size(); }
  /// The bytes not read yet: a count read from the text may stand for at
  /// most this many fields, so nothing is allocated ahead of its data.
  std::size_t Remaining() const { return text_.size() - current_; }
  /// The bytes read so far.
  std::string_view Read() const { return text_.substr(0, current_); }

  /// Refuses what was read although it had the right form.
  bool Refuse() { return Fail(); }

  bool ok() const { return ok_; }
  long line() const { return line_; }

 private:
  bool Fail() { return ok_ = false; }
  bool Separator();
  std::string_view Word();

  std::string_view text_;
  std::size_t current_ = 0;
  long line_ = 1;
  bool ok_ = true;
  bool atRecordStart_ = true;
};

/// FNV-1a, 64 bits: the fingerprint of a shared file that the plan, each
/// job and the merge must all see unchanged.
std::uint64_t Fingerprint(std::string_view bytes);

}  // namespace velk
