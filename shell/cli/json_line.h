// One JSON object on one line: the --json form of every box, result and
// failure, with the figures of a result as fields of their own.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace velk::cli {

/// `text` as a JSON string, quotes included; bytes that are not valid UTF-8
/// become U+FFFD so that every line parses.
std::string JsonString(std::string_view text);

/// Fields added in order, written as {"key": value, ...}.
class JsonLine {
 public:
  JsonLine& Add(std::string_view key, std::string_view text);
  JsonLine& Add(std::string_view key, const char* text) { return Add(key, std::string_view(text)); }
  JsonLine& Add(std::string_view key, bool value);
  JsonLine& Add(std::string_view key, double value);  ///< shortest form that reads back equal; null if not finite
  JsonLine& Add(std::string_view key, std::uint32_t value);
  JsonLine& Add(std::string_view key, int value);
  /// `json` is already a JSON value (an array or object of fields).
  JsonLine& AddRaw(std::string_view key, std::string_view json);

  /// The object without a line end.
  std::string str() const { return "{" + fields_ + "}"; }

 private:
  void Key(std::string_view key);
  std::string fields_;
};

}  // namespace velk::cli
