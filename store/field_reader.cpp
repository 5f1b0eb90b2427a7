// Field splitting and the number conversions of the data file readers.
#include "store/field_reader.h"
#include "store/c_number.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace velk {

namespace {

// A plain decimal ("-12.5e3", ".5", "5."), converted with one rounding to
// nearest as strtof converts it; nullopt for anything else (a '+' sign,
// "inf", "nan", hexadecimal, a value beyond the float range or lost below
// it), which strtof then reads.
std::optional<float> PlainDecimal(std::string_view text) {
  if (text.front() == '+') return std::nullopt;
  for (const char c : text) {
    if (!((c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+' || c == 'e' || c == 'E')) return std::nullopt;
  }
  float value = 0.0f;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace

std::optional<float> ParseReal(std::string_view text) {
  // strtof in the "C" locale is exactly the conversion "%f" makes into a
  // float (one rounding, infinities on overflow), whatever locale the front
  // end runs in; the field must be nothing but the number. Plain decimals,
  // nearly every field of a data file, take a quicker way to the same float.
  if (text.empty() || IsFieldSpace(static_cast<unsigned char>(text.front()))) return std::nullopt;
  if (const std::optional<float> plain = PlainDecimal(text)) return plain;
  const std::string copy(text);
  char* end = nullptr;
  const float value = StringToFloat(copy.c_str(), &end);
  if (end != copy.c_str() + copy.size()) return std::nullopt;
  return value;
}

std::optional<std::uint32_t> ParseUnsigned(std::string_view text) {
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  std::uint32_t value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, 10);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

int FieldReader::Take() {
  const int c = in_.sbumpc();
  if (c == '\n') ++line_;
  return c;
}

bool FieldReader::SkipPast(char c) {
  for (;;) {
    const int got = Take();
    if (got == std::char_traits<char>::eof()) return false;
    if (got == static_cast<unsigned char>(c)) return true;
  }
}

bool FieldReader::AtEnd() {
  while (IsFieldSpace(Peek())) Take();
  return Peek() == std::char_traits<char>::eof();
}

std::optional<std::string> FieldReader::NextField() {
  if (AtEnd()) return std::nullopt;
  fieldLine_ = line_;
  field_.clear();
  for (int c = Peek(); c != std::char_traits<char>::eof() && !IsFieldSpace(c); c = Peek()) {
    field_.push_back(static_cast<char>(Take()));
  }
  return field_;
}

FieldReader::Result FieldReader::NextUnsigned(std::uint32_t& value) {
  if (!NextField()) return Result::End;
  const auto parsed = ParseUnsigned(field_);
  if (!parsed) return Result::NotANumber;
  value = *parsed;
  return Result::Ok;
}

FieldReader::Result FieldReader::NextReal(float& value) {
  if (!NextField()) return Result::End;
  const auto parsed = ParseReal(field_);
  if (!parsed) return Result::NotANumber;
  if (!std::isfinite(*parsed)) return Result::NotFinite;
  value = *parsed;
  return Result::Ok;
}

std::string FieldReader::shownField() const {
  constexpr std::size_t kShown = 60;
  if (field_.size() <= kShown + 3) return field_;
  return field_.substr(0, kShown) + "...";
}

}  // namespace velk
