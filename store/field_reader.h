// Reads the program's data files as streams of white-space separated fields,
// the way they are written: labels skipped by position, counts as unsigned
// decimals, reals through single precision. Never reads past the end and
// never waits for more input than the stream holds.
#pragma once

#include <cstdint>
#include <istream>
#include <optional>
#include <string>
#include <string_view>

namespace velk {

/// The white space that separates fields.
inline bool IsFieldSpace(int c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

/// Calls take(field) for each field of `text` in order while take returns
/// true; false when take stopped it.
template <class Take>
bool ForEachField(std::string_view text, Take&& take) {
  std::size_t at = 0;
  for (;;) {
    while (at < text.size() && IsFieldSpace(text[at])) ++at;
    if (at == text.size()) return true;
    const std::size_t begin = at;
    while (at < text.size() && !IsFieldSpace(text[at])) ++at;
    if (!take(text.substr(begin, at - begin))) return false;
  }
}

/// A real as the "%f" conversion reads it into a float: optional sign,
/// digits, point, fraction, exponent (also "inf", "nan" and hexadecimal).
/// The whole text must be the number; values beyond the float range become
/// infinities (the readers refuse those, see FieldReader::NextReal).
std::optional<float> ParseReal(std::string_view text);

/// An unsigned 32-bit decimal; the whole text must be digits (an optional
/// leading '+'). A minus sign or a value above 2^32-1 is refused.
std::optional<std::uint32_t> ParseUnsigned(std::string_view text);

class FieldReader {
 public:
  /// NotFinite: a number, but "nan", an infinity or beyond the single
  /// range (1e39, a number of 10,000 digits), which no reader takes.
  enum class Result { Ok, End, NotANumber, NotFinite };

  explicit FieldReader(std::istream& in) : in_(*in.rdbuf()) {}

  /// Discards characters up to and including the first `c`; false when the
  /// input ends first.
  bool SkipPast(char c);

  /// The next field, or nullopt at the end of the input.
  std::optional<std::string> NextField();

  /// The next field as a count / a real. On NotANumber or NotFinite,
  /// field() holds the text.
  Result NextUnsigned(std::uint32_t& value);
  Result NextReal(float& value);

  /// Discards white space; true when nothing but white space is left.
  bool AtEnd();

  /// The text of the last field read.
  const std::string& field() const { return field_; }
  /// The same, cut to its first 60 characters and "..." when longer, for
  /// messages.
  std::string shownField() const;
  /// The line (1-based) on which the last field started.
  long line() const { return fieldLine_; }

 private:
  int Peek() { return in_.sgetc(); }
  int Take();

  std::streambuf& in_;
  std::string field_;
  long line_ = 1;
  long fieldLine_ = 1;
};

}  // namespace velk
