// The CSV and ARFF writers: quoting only where a reader would otherwise read
// the text differently.
#include "store/named_data_writer.h"

#include <charconv>

#include "store/named_value.h"

namespace velk {
namespace {

bool CsvNeedsQuotes(const std::string& text) {
  if (text.empty() || text == "?") return true;
  if (text.front() == ' ' || text.front() == '\t' || text.back() == ' ' || text.back() == '\t') return true;
  // Nor may a first name read as a byte-order mark or a "sep=" line.
  // A NUL is quoted, so that the reader does not take the header for UTF-16.
  return text.find_first_of(",;\t\"\r\n") != std::string::npos || text.find('\0') != std::string::npos || text.compare(0, 3, "\xEF\xBB\xBF") == 0 ||
         text.compare(0, 2, "\xFF\xFE") == 0 || text.compare(0, 2, "\xFE\xFF") == 0 || text.compare(0, 4, "sep=") == 0;
}

bool ArffNeedsQuotes(const std::string& text) {
  if (text.empty() || text == "?") return true;
  for (char c : text) {
    // Where char is signed, bytes above 127 would be negative and pass the `<= ' '` test; the cast
    // leaves UTF-8 letters unquoted.
    const unsigned char u = static_cast<unsigned char>(c);
    if (u <= ' ' || u == 127 || c == ',' || c == '{' || c == '}' || c == '%' || c == '\'' || c == '"' || c == '\\') {
      return true;
    }
  }
  return false;
}

// Escapes quote, backslash, line ends and tab, so that a value stays on its row's line: it's
// becomes 'it\'s'.
std::string ArffText(const std::string& text) {
  if (!ArffNeedsQuotes(text)) return text;
  std::string quoted = "'";
  for (char c : text) {
    switch (c) {
      case '\'': quoted += "\\'"; break;
      case '\\': quoted += "\\\\"; break;
      case '\n': quoted += "\\n"; break;
      case '\r': quoted += "\\r"; break;
      case '\t': quoted += "\\t"; break;
      default: quoted += c;
    }
  }
  return quoted + "'";
}

// A nominal value the CSV reader would take for a number (or for infinity or
// NaN) goes in quotes, which make it a name.
std::string CsvNominalText(const std::string& text) {
  double number = 0.0;
  if (ReadNamedNumber(text, number) != NumberText::NotANumber) return "\"" + text + "\"";
  return CsvText(text);
}

std::string ValueText(const NamedAttribute& attribute, double value, const std::string& missing,
                      std::string (*quote)(const std::string&)) {
  // This test must come first, because converting NaN to an index below is undefined. A nominal
  // value must be a valid index into the attribute's values.
  if (IsMissing(value)) return missing;
  if (attribute.kind == AttributeKind::Nominal) return quote(attribute.values[static_cast<std::size_t>(value)]);
  return RealText(value);
}

}  // namespace

std::string CsvText(const std::string& text) {
  if (!CsvNeedsQuotes(text)) return text;
  std::string quoted = "\"";
  for (char c : text) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + "\"";
}

std::string RealText(double value) {
  char number[32];
  // Narrowing to float gives the short form: 0.1f held in a double is written 0.1, not
  // 0.10000000149. That form fits easily in 32 characters.
  const auto result = std::to_chars(number, number + sizeof number, static_cast<float>(value));
  return std::string(number, result.ptr);
}

bool WriteCsv(std::ostream& out, const NamedDataSet& data) {
  const std::size_t columns = data.attributes.size();
  // A lone empty field would be a blank line, which readers skip.
  const std::string missing = columns == 1 ? "?" : "";
  std::string line;
  for (std::size_t a = 0; a < columns; ++a) {
    if (a > 0) line += ',';
    line += CsvText(data.attributes[a].name);
  }
  line += "\r\n";
  out << line;
  for (std::size_t r = 0; r < data.rows(); ++r) {
    line.clear();
    for (std::size_t a = 0; a < columns; ++a) {
      if (a > 0) line += ',';
      line += ValueText(data.attributes[a], data.at(r, a), missing, CsvNominalText);
    }
    line += "\r\n";
    out << line;
  }
  out.flush();
  return static_cast<bool>(out);
}

bool WriteArff(std::ostream& out, const NamedDataSet& data) {
  out << "@relation " << ArffText(data.relation.empty() ? std::string("data") : data.relation) << "\n\n";
  for (const NamedAttribute& attribute : data.attributes) {
    out << "@attribute " << ArffText(attribute.name) << ' ';
    if (attribute.kind == AttributeKind::Numeric) {
      out << "numeric\n";
      continue;
    }
    out << '{';
    // The values go out in index order, so an index in the rows still means the same name after
    // reading back.
    for (std::size_t v = 0; v < attribute.values.size(); ++v) out << (v > 0 ? "," : "") << ArffText(attribute.values[v]);
    out << "}\n";
  }
  out << "\n@data\n";
  std::string line;
  for (std::size_t r = 0; r < data.rows(); ++r) {
    line.clear();
    for (std::size_t a = 0; a < data.attributes.size(); ++a) {
      if (a > 0) line += ',';
      line += ValueText(data.attributes[a], data.at(r, a), "?", ArffText);
    }
    line += '\n';
    out << line;
  }
  out.flush();
  return static_cast<bool>(out);
}

}  // namespace velk
