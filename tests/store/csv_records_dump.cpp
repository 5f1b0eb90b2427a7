// Prints the records the CSV reader splits a file into, one JSON array of
// fields a line, after a first line naming the separator; for the check
// against Python's csv module (csv_python_check.py).
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "store/csv_records.h"

namespace {

std::string Json(const std::string& text) {
  std::string out = "\"";
  for (unsigned char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
      out += escaped;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  std::ifstream in(argv[1], std::ios::binary);
  velk::CsvRecordReader records(in, argv[1]);
  std::string header;
  if (velk::Status s = records.PeekHeaderLine(header); !s) {
    std::cout << "error " << s.message().text << '\n';
    return 0;
  }
  const char separator = records.givenSeparator() ? records.givenSeparator() : velk::SniffSeparator(header);
  records.SetSeparator(separator);
  std::cout << "separator " << static_cast<int>(separator) << '\n';
  std::vector<velk::CsvField> fields;
  for (;;) {
    bool got = false;
    if (velk::Status s = records.Next(fields, got); !s) {
      std::cout << "error " << s.message().text << '\n';
      return 0;
    }
    if (!got) break;
    std::string line = "[";
    for (std::size_t f = 0; f < fields.size(); ++f) line += (f ? ", " : "") + Json(fields[f].text);
    std::cout << line << "]\n";
  }
  return 0;
}
