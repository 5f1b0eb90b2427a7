// The CSV record reader: one character of look-ahead over the stream buffer,
// lines counted at each line feed (and at a CR that ends a line alone).
#include "store/csv_records.h"

#include <utility>

#include "store/named_data_set.h"
#include "store/text_format.h"

namespace velk {
namespace {

// Splits CSV text into records with one character of look-ahead. PeekHeaderLine runs first, and
// once: it takes the first line off the stream but keeps it in pending_, from which Peek and Take
// serve it again before going on with the stream. The separator must be set before the first Next,
// which gathers fields through ReadQuoted and ReadPlain; both stop in front of the separator or
// line end and leave it for Next to take. Line feeds are counted in Take, not while looking at the
// header, so none counts twice.
constexpr int kEnd = std::char_traits<char>::eof();

bool IsBlank(int c) { return c == ' ' || c == '\t'; }

std::string TrimBlanks(const std::string& text, char separator) {
  // A tab separates in a tab-separated file; only spaces are blanks there.
  auto blank = [separator](char c) { return c == ' ' || (c == '\t' && separator != '\t'); };
  std::size_t begin = 0, end = text.size();
  while (begin < end && blank(text[begin])) ++begin;
  while (end > begin && blank(text[end - 1])) --end;
  return text.substr(begin, end - begin);
}

// Excel's first line naming the separator: "sep=;".
bool IsSeparatorLine(const std::string& line) {
  return line.size() == 5 && line.compare(0, 4, "sep=") == 0 && line[4] != '"';
}

bool IsBlankLine(const std::string& line) { return line.find_first_not_of(" \t") == std::string::npos; }

}  // namespace

char SniffSeparator(const std::string& headerLine) {
  std::size_t commas = 0, semicolons = 0, tabs = 0;
  bool quoted = false;
  for (char c : headerLine) {
    // A doubled quote flips this twice and so changes nothing.
    if (c == '"') quoted = !quoted;
    if (quoted) continue;
    if (c == ',') ++commas;
    if (c == ';') ++semicolons;
    if (c == '\t') ++tabs;
  }
  // A semicolon must beat the comma but may tie with the tab; a tab must beat both.
  if (semicolons > commas && semicolons >= tabs) return ';';
  if (tabs > commas && tabs > semicolons) return '\t';
  return ',';
}

CsvRecordReader::CsvRecordReader(std::istream& in, std::string fileName)
    : in_(*in.rdbuf()), fileName_(std::move(fileName)) {}

int CsvRecordReader::Take() {
  int c;
  if (!pending_.empty()) {
    c = static_cast<unsigned char>(pending_[pendingAt_++]);
    // Peek goes to the stream only when pending_ is empty, so the text is cleared as soon as it is
    // used up.
    if (pendingAt_ == pending_.size()) {
      pending_.clear();
      pendingAt_ = 0;
    }
  } else {
    c = in_.sbumpc();
  }
  if (c == '\n') ++line_;
  return c;
}

Status CsvRecordReader::Fail(const std::string& what) const {
  return Status::Fail(Format("The CSV file \"%s\" %s", fileName_.c_str(), what.c_str()));
}

Status CsvRecordReader::PeekHeaderLine(std::string& line) {
  // The byte-order mark is dropped only when all three bytes are there.
  std::string start;
  for (int i = 0; i < 3 && in_.sgetc() != kEnd; ++i) start += static_cast<char>(in_.sbumpc());
  if (start.compare(0, 2, "\xFF\xFE") == 0 || start.compare(0, 2, "\xFE\xFF") == 0) {
    return Fail("is a UTF-16 text (it starts with a UTF-16 byte-order mark); save it as UTF-8.");
  }
  pending_ = start == "\xEF\xBB\xBF" ? std::string() : start;
  pendingAt_ = 0;
  // The lines before the header: blank ones, which the records skip, and a
  // "sep=X" line, which is taken out of what is read again.
  std::size_t at = 0;
  long lineAt = line_;
  for (;;) {
    std::string looked;
    bool quoted = false;
    std::size_t nuls = 0;
    std::size_t i = at;
    int end = kEnd;
    for (;; ++i) {
      int c;
      if (i < pending_.size()) {
        c = static_cast<unsigned char>(pending_[i]);
      } else {
        c = in_.sbumpc();
        if (c == kEnd) break;
        pending_ += static_cast<char>(c);
      }
      // A UTF-16 text without a byte-order mark: every other byte of an
      // ASCII header is NUL. A NUL inside a quoted name is the name's own.
      nuls += c == '\0' && !quoted ? 1 : 0;
      if (c == '"') quoted = !quoted;
      if (!quoted && (c == '\n' || c == '\r')) {
        end = c;
        break;
      }
      if (looked.size() > kMaxNamedFieldText * 4) {
        if (quoted) {
          return Fail(Format("has a quote in its header (line %ld) that is not closed within %zu characters.",
                             lineAt, kMaxNamedFieldText * 4));
        }
        return Fail("has a header line too long to be read.");
      }
      looked += static_cast<char>(c);
    }
    if (nuls != 0 && nuls * 4 >= looked.size()) {
      return Fail(Format("holds NUL bytes in its header (line %ld), as a UTF-16 text does; save it as UTF-8.",
                         lineAt));
    }
    if (end == kEnd && quoted) {
      return Fail(Format("has a quote in its header (line %ld) that is never closed.", lineAt));
    }
    // Past the line end (a CR LF pair is one).
    std::size_t next = i + 1;
    if (end == '\r') {
      if (next >= pending_.size()) {
        const int c = in_.sgetc();
        if (c == '\n') pending_ += static_cast<char>(in_.sbumpc());
      }
      if (next < pending_.size() && pending_[next] == '\n') ++next;
    }
    if (end != kEnd && IsBlankLine(looked)) {
      at = next;
      ++lineAt;
      continue;
    }
    if (end != kEnd && !givenSeparator_ && at == 0 && IsSeparatorLine(looked)) {
      givenSeparator_ = looked[4];
      ++line_;
      pending_.erase(0, next);
      at = 0;
      lineAt = line_;
      continue;
    }
    line = looked;
    return Status::Ok();
  }
}

Status CsvRecordReader::ReadQuoted(CsvField& field) {
  // A quoted field may span lines, so its messages name the line it opened on.
  const long opened = line_;
  Take();  // the opening quote
  field.quoted = true;
  for (;;) {
    const int c = Take();
    if (c == kEnd) return Fail(Format("has a quoted field opened on line %ld that is never closed.", opened));
    if (c == '"') {
      // Two quotes stand for one: the second is taken here and the first is stored below, so
      // "a""b" reads as a"b.
      if (Peek() != '"') break;
      Take();
    }
    if (field.text.size() == kMaxNamedFieldText) {
      return Fail(Format("holds a field longer than %zu characters on line %ld.", kMaxNamedFieldText, opened));
    }
    field.text += static_cast<char>(c);
  }
  while (IsBlank(Peek()) && Peek() != separator_) Take();
  const int next = Peek();
  if (next != separator_ && next != '\n' && next != '\r' && next != kEnd) {
    return Fail(Format("holds text after the closing quote of a field on line %ld.", line_));
  }
  return Status::Ok();
}

Status CsvRecordReader::ReadPlain(CsvField& field) {
  for (;;) {
    const int c = Peek();
    if (c == separator_ || c == '\n' || c == '\r' || c == kEnd) break;
    if (field.text.size() == kMaxNamedFieldText) {
      return Fail(Format("holds a field longer than %zu characters on line %ld.", kMaxNamedFieldText, line_));
    }
    field.text += static_cast<char>(Take());
  }
  field.text = TrimBlanks(field.text, separator_);
  return Status::Ok();
}

Status CsvRecordReader::Next(std::vector<CsvField>& fields, bool& got) {
  got = false;
  for (;;) {
    fields.clear();
    if (Peek() == kEnd) return Status::Ok();
    recordLine_ = line_;
    for (;;) {
      if (fields.size() == kMaxNamedAttributes) {
        return Fail(Format("holds more than %zu fields on line %ld.", kMaxNamedAttributes, recordLine_));
      }
      fields.emplace_back();
      // Blanks before an opening quote do not count as text.
      std::string lead;
      while (IsBlank(Peek()) && Peek() != separator_) lead += static_cast<char>(Take());
      if (Peek() == '"') {
        if (Status s = ReadQuoted(fields.back()); !s) return s;
      } else {
        // No quote followed, so the blanks are put back as text; ReadPlain trims them together
        // with those at the end.
        fields.back().text = lead;
        if (Status s = ReadPlain(fields.back()); !s) return s;
      }
      // A separator promises another field, so a line ending in one has an empty last field: "a,"
      // gives two.
      if (Peek() != separator_) break;
      Take();
    }
    const int end = Take();
    // In a CR LF pair Take counts the LF, so the pair adds one line, not two.
    if (end == '\r') {
      if (Peek() == '\n') {
        Take();
      } else {
        ++line_;  // a CR alone ends its line
      }
    }
    // A line that is empty or holds only spaces is skipped, but "" alone is a record of one field.
    const bool blank = fields.size() == 1 && !fields[0].quoted && fields[0].text.empty();
    if (!blank) {
      got = true;
      return Status::Ok();
    }
  }
}

}  // namespace velk
