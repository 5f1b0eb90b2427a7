// Writing and reading the job files' records.
#include "experiments/jobs/job_fields.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>

namespace velk {

// Builds and parses records as plain text. The writer appends to one string: the key bare, each
// field after one blank, a line end to close, so a key chunk with the number 3 gives "chunk 3".
// The reader moves a cursor over the same form, and atRecordStart_ enforces the order: a key only
// at the start of a record, fields only after it, then End. A mismatch clears ok_, which Key,
// Separator and End test first, so later reads fail too and callers can chain them with &&.
JobFieldWriter& JobFieldWriter::Key(std::string_view key) {
  text_ += key;
  return *this;
}

JobFieldWriter& JobFieldWriter::Number(std::uint64_t value) {
  text_ += ' ';
  text_ += std::to_string(value);
  return *this;
}

JobFieldWriter& JobFieldWriter::Real(double value) {
  char digits[64];
  std::snprintf(digits, sizeof digits, "%a", value);
  text_ += ' ';
  text_ += digits;
  return *this;
}

// The length counts bytes and stands before them, so blanks and line ends need no escape: "a b" is
// written as 3:a b.
JobFieldWriter& JobFieldWriter::Text(std::string_view text) {
  text_ += ' ';
  text_ += std::to_string(text.size());
  text_ += ':';
  text_ += text;
  return *this;
}

std::string_view JobFieldReader::PeekKey() const {
  if (!ok_ || !atRecordStart_) return {};
  std::size_t end = current_;
  while (end < text_.size() && text_[end] != ' ' && text_[end] != '\n') ++end;
  return text_.substr(current_, end - current_);
}

bool JobFieldReader::Key(std::string_view key) {
  if (!ok_ || !atRecordStart_) return Fail();
  // The whole word is compared, so the key "fold" does not match a record that starts with
  // "fold-of".
  if (PeekKey() != key) return Fail();
  current_ += key.size();
  atRecordStart_ = false;
  return true;
}

bool JobFieldReader::Separator() {
  if (!ok_ || atRecordStart_ || current_ >= text_.size() || text_[current_] != ' ') return Fail();
  ++current_;
  return true;
}

// The characters up to the next blank or line end.
std::string_view JobFieldReader::Word() {
  const std::size_t start = current_;
  while (current_ < text_.size() && text_[current_] != ' ' && text_[current_] != '\n') ++current_;
  return text_.substr(start, current_ - start);
}

bool JobFieldReader::Number(std::uint64_t& value, std::uint64_t largest) {
  if (!Separator()) return false;
  const std::string_view word = Word();
  std::uint64_t read = 0;
  // from_chars takes no plus sign or blank and reports overflow. The test of end refuses a word
  // with a tail such as 12x.
  const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), read);
  // Only the canonical form: no sign, no leading zero.
  if (word.empty() || error != std::errc() || end != word.data() + word.size() ||
      (word.size() > 1 && word[0] == '0') || read > largest) {
    return Fail();
  }
  value = read;
  return true;
}

bool JobFieldReader::Number(std::uint32_t& value, std::uint32_t largest) {
  std::uint64_t wide = 0;
  // The limit is applied to the 64-bit value, so 4294967296 is refused instead of wrapping to 0 in
  // the cast.
  if (!Number(wide, largest)) return false;
  value = static_cast<std::uint32_t>(wide);
  return true;
}

bool JobFieldReader::Real(double& value) {
  if (!Separator()) return false;
  // Bounded before it is copied: a line of one endless word takes no memory.
  const std::string_view view = Word();
  // The longest finite double in this form has about 24 characters, so 40 leaves room.
  if (view.empty() || view.size() > 40) return Fail();
  const std::string word(view);
  char* end = nullptr;
  const double read = std::strtod(word.c_str(), &end);
  if (end != word.c_str() + word.size()) return Fail();
  // Exactly what the writer gives for that value, so nothing else is taken.
  char back[64];
  // strtod also reads decimals: 0.5 parses, but prints back as 0x1p-1 and is refused.
  std::snprintf(back, sizeof back, "%a", read);
  if (word != back) return Fail();
  value = read;
  return true;
}

bool JobFieldReader::Text(std::string& text, std::size_t longest) {
  if (!Separator()) return false;
  std::size_t start = current_;
  while (current_ < text_.size() && text_[current_] >= '0' && text_[current_] <= '9') ++current_;
  const std::string_view digits = text_.substr(start, current_ - start);
  std::size_t length = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), length);
  // The colon is checked before the subtraction, so that can not go below zero. Comparing with the
  // bytes left avoids a sum that a huge length could overflow; 5:ab leaves 2 bytes and is refused.
  if (digits.empty() || error != std::errc() || end != digits.data() + digits.size() ||
      (digits.size() > 1 && digits[0] == '0') || length > longest || current_ >= text_.size() ||
      text_[current_] != ':' || text_.size() - current_ - 1 < length) {
    return Fail();
  }
  ++current_;
  text.assign(text_.substr(current_, length));
  // Line ends inside a text count as well, so line() stays the line of the file.
  for (char c : text) line_ += c == '\n' ? 1 : 0;
  current_ += length;
  return true;
}

bool JobFieldReader::End() {
  if (!ok_ || atRecordStart_ || current_ >= text_.size() || text_[current_] != '\n') return Fail();
  ++current_;
  ++line_;
  atRecordStart_ = true;
  return true;
}

std::uint64_t Fingerprint(std::string_view bytes) {
  std::uint64_t hash = 0xcbf29ce484222325u;
  // The bytes are taken as unsigned: a signed char from 0x80 up would spread its sign into the
  // high bits and change the hash.
  for (const unsigned char c : bytes) {
    hash ^= c;
    hash *= 0x100000001b3u;
  }
  return hash;
}

}  // namespace velk
