// Formatting with vsnprintf into a string sized to fit.
#include "store/text_format.h"

#include <cstdarg>
#include <cstdio>

namespace velk {

std::string Format(const char* format, ...) {
  std::va_list args;
  va_start(args, format);
  std::va_list copy;
  va_copy(copy, args);
  const int length = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  std::string text;
  if (length > 0) {
    text.resize(static_cast<std::size_t>(length) + 1);
    std::vsnprintf(text.data(), text.size(), format, args);
    text.resize(static_cast<std::size_t>(length));
  }
  va_end(args);
  return text;
}

void AppendFormat(std::string& text, const char* format, ...) {
  std::va_list args;
  va_start(args, format);
  std::va_list copy;
  va_copy(copy, args);
  // Most lines fit a small stack buffer; a longer one is formatted again in
  // place once its length is known.
  char line[512];
  const int length = std::vsnprintf(line, sizeof line, format, copy);
  va_end(copy);
  if (length > 0 && static_cast<std::size_t>(length) < sizeof line) {
    text.append(line, static_cast<std::size_t>(length));
  } else if (length > 0) {
    const std::size_t start = text.size();
    text.resize(start + static_cast<std::size_t>(length) + 1);
    std::vsnprintf(text.data() + start, static_cast<std::size_t>(length) + 1, format, args);
    text.resize(start + static_cast<std::size_t>(length));
  }
  va_end(args);
}

}  // namespace velk
