// JSON text by hand: strings escaped as RFC 8259 asks, numbers by to_chars.
#include "shell/cli/json_line.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace velk::cli {
namespace {

// Length of the valid UTF-8 sequence at `at`, or 0.
std::size_t Utf8Length(std::string_view s, std::size_t at) {
  // Plain char may be signed, and bytes from 0x80 up would then compare as negative numbers.
  const auto byte = [&s](std::size_t i) { return static_cast<unsigned char>(s[i]); };
  const unsigned char c = byte(at);
  std::size_t n = 0;
  // Bounds for the second byte only; later bytes take 0x80 to 0xBF. E0 and F0 raise the lower
  // bound to shut out overlong forms, ED lowers the upper one to shut out surrogates, and F4 to
  // stop at U+10FFFF.
  unsigned char low = 0x80, high = 0xBF;
  if (c < 0x80) return 1;
  if (c >= 0xC2 && c <= 0xDF) n = 2;
  else if (c >= 0xE0 && c <= 0xEF) n = 3, low = c == 0xE0 ? 0xA0 : 0x80, high = c == 0xED ? 0x9F : 0xBF;
  else if (c >= 0xF0 && c <= 0xF4) n = 4, low = c == 0xF0 ? 0x90 : 0x80, high = c == 0xF4 ? 0x8F : 0xBF;
  else return 0;
  // A sequence cut off by the end of the text is invalid, and this test also keeps the loop below
  // within bounds.
  if (at + n > s.size()) return 0;
  for (std::size_t i = 1; i < n; ++i) {
    const unsigned char b = byte(at + i);
    if (b < (i == 1 ? low : 0x80) || b > (i == 1 ? high : 0xBF)) return 0;
  }
  return n;
}

}  // namespace

std::string JsonString(std::string_view text) {
  std::string json = "\"";
  for (std::size_t i = 0; i < text.size();) {
    const char c = text[i];
    const std::size_t n = Utf8Length(text, i);
    // Only one byte is skipped, so reading resumes at the very next one: E2 82 41 gives two
    // replacements and then "A".
    if (n == 0) {
      json += "\\ufffd";
      ++i;
      continue;
    }
    if (n > 1) {
      json.append(text.substr(i, n));
    } else if (c == '"' || c == '\\') {
      json += '\\';
      json += c;
    } else if (c == '\n') {
      json += "\\n";
    } else if (c == '\t') {
      json += "\\t";
    } else if (c == '\r') {
      json += "\\r";
    } else if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned char>(c));
      json += escaped;
    } else {
      json += c;
    }
    i += n;
  }
  return json + "\"";
}

void JsonLine::Key(std::string_view key) {
  // The separator goes before every key but the first, so no trailing comma has to be removed.
  if (!fields_.empty()) fields_ += ", ";
  fields_ += JsonString(key) + ": ";
}

JsonLine& JsonLine::Add(std::string_view key, std::string_view text) {
  Key(key);
  fields_ += JsonString(text);
  return *this;
}

JsonLine& JsonLine::Add(std::string_view key, bool value) {
  Key(key);
  fields_ += value ? "true" : "false";
  return *this;
}

JsonLine& JsonLine::Add(std::string_view key, double value) {
  Key(key);
  // JSON has no spelling for infinity or NaN.
  if (!std::isfinite(value)) {
    fields_ += "null";
    return *this;
  }
  char digits[32];
  // to_chars ignores the locale, so the decimal sign is always a point. It writes no terminator,
  // hence the append up to `end`.
  const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  fields_.append(digits, end);
  return *this;
}

JsonLine& JsonLine::Add(std::string_view key, std::uint32_t value) {
  Key(key);
  fields_ += std::to_string(value);
  return *this;
}

JsonLine& JsonLine::Add(std::string_view key, int value) {
  Key(key);
  fields_ += std::to_string(value);
  return *this;
}

JsonLine& JsonLine::AddRaw(std::string_view key, std::string_view json) {
  Key(key);
  // The text goes in unescaped and unchecked, so it must be one complete JSON value.
  fields_ += json;
  return *this;
}

}  // namespace velk::cli
