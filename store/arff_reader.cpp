// The ARFF reader: one line at a time, each split into tokens (bare words,
// quoted strings, braces, commas) and read by the header's or the data's
// small grammar.
#include "store/arff_reader.h"

#include <algorithm>
#include <fstream>
#include <ios>
#include <new>
#include <vector>

#include "store/capacity.h"
#include "store/field_reader.h"
#include "store/input_file.h"
#include "store/named_value.h"
#include "store/text_format.h"

namespace velk {
namespace {

// Reads ARFF text into a table of doubles with named columns. Read drives the work: NextLine
// fetches a line, Tokenize cuts it up, and the header or row methods consume the tokens through
// Peek, Check and Take. The header has to come first, because rows are checked against the
// attributes it declared and nominal values are stored as positions in their lists. The first
// failure ends the reading, and the caller's data set is replaced only when the whole text was
// accepted.
constexpr int kEnd = std::char_traits<char>::eof();

enum class TokenType { Word, Quoted, OpenBrace, CloseBrace, Comma, End };

// `text` is filled for words and quoted strings only. The two stay distinct because a quoted '?'
// is ordinary text while a bare one means a missing value.
struct ArffToken {
  TokenType type = TokenType::End;
  std::string text;
};

// Changes ASCII letters only, whatever the locale: 'A' (65) becomes 'a' (97).
std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c); });
  return text;
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\f' || c == '\v'; }
// Must match the characters that Tokenize handles before its word branch. One listed here but not
// handled there would give an empty word without advancing, and the loop would never end.
bool EndsWord(char c) { return IsBlank(c) || c == ',' || c == '{' || c == '}' || c == '%' || c == '\'' || c == '"'; }

// Reads one text, once. It keeps references to the stream buffer, the file name and the data set,
// so all three must outlive it.
class ArffReader {
 public:
  ArffReader(std::istream& in, const std::string& fileName, NamedDataSet& data)
      : in_(*in.rdbuf()), fileName_(fileName), data_(data) {}

  Status Read();

 private:
  Status Fail(const std::string& what) const {
    return Status::Fail(Format("The ARFF file \"%s\" %s", fileName_.c_str(), what.c_str()));
  }
  // Adds the line number and the full stop itself, so `what` is a verb phrase without either;
  // messages given straight to Fail bring their own full stop.
  Status FailHere(const char* what) const { return Fail(Format("%s on line %ld.", what, lineNumber_)); }

  // Reads the next physical line into line_; false at the end of the text.
  Status NextLine(bool& got);
  // Splits line_ into tokens_, dropping a comment.
  Status Tokenize();
  // Needs a Tokenize that succeeded: the End token it appends means there is something to look at
  // even on an empty line.
  const ArffToken& Peek() const { return tokens_[at_]; }
  // Stays on the last token instead of passing it, so taking at the end of a line yields End again
  // and the grammar methods need no bounds checks.
  ArffToken Take() { return at_ + 1 < tokens_.size() ? tokens_[at_++] : tokens_[at_]; }
  bool Check(TokenType type) const { return Peek().type == type; }
  Status TakeName(const char* what, std::string& name);
  Status ExpectLineEnd();

  Status Attribute();
  Status NominalValues(NamedAttribute& attribute);
  Status DenseRow();
  Status SparseRow();
  Status StoreValue(std::size_t a, const ArffToken& token, double& value);
  Status StartRow();

  std::streambuf& in_;
  const std::string& fileName_;
  NamedDataSet& data_;
  std::string line_;
  long lineNumber_ = 0;
  std::vector<ArffToken> tokens_;
  std::size_t at_ = 0;
};

Status ArffReader::NextLine(bool& got) {
  line_.clear();
  got = false;
  // Looking before reading keeps a final newline from producing one more, empty line.
  if (in_.sgetc() == kEnd) return Status::Ok();
  got = true;
  ++lineNumber_;
  for (;;) {
    const int c = in_.sbumpc();
    if (c == kEnd || c == '\n') break;
    // Accepts CR, LF and CR LF as line ends; the pair is consumed together so that it counts as
    // one line.
    if (c == '\r') {
      if (in_.sgetc() == '\n') in_.sbumpc();
      break;
    }
    // Tested before appending, so a line of exactly the limit still passes. The limit covers
    // comments too, as they are dropped only later.
    if (line_.size() == kMaxNamedFieldText) {
      return Fail(Format("holds a line longer than %zu characters (line %ld).", kMaxNamedFieldText, lineNumber_));
    }
    line_ += static_cast<char>(c);
  }
  return Status::Ok();
}

Status ArffReader::Tokenize() {
  tokens_.clear();
  at_ = 0;
  std::size_t i = 0;
  while (i < line_.size()) {
    const char c = line_[i];
    if (IsBlank(c)) {
      ++i;
    } else if (c == '%') {
      // A '%' inside quotes never gets here, because the quoted branch consumes its text up to the
      // closing quote.
      break;
    } else if (c == '{' || c == '}' || c == ',') {
      tokens_.push_back({c == '{' ? TokenType::OpenBrace : c == '}' ? TokenType::CloseBrace : TokenType::Comma, {}});
      ++i;
    } else if (c == '\'' || c == '"') {
      ArffToken token{TokenType::Quoted, {}};
      // Only the quote character that opened the text closes it, so "it's" is one token. The loop
      // stops on the closing quote, and the step after it moves past.
      for (++i;; ++i) {
        if (i >= line_.size()) return FailHere("holds a quoted text that is not closed");
        char d = line_[i];
        if (d == c) break;
        // The character after a backslash is taken literally except for n, t and r, so 'a\'b'
        // gives a'b. A backslash that ends the line stays as it is, and the text is then refused
        // as not closed.
        if (d == '\\' && i + 1 < line_.size()) {
          d = line_[++i];
          if (d == 'n') d = '\n';
          if (d == 't') d = '\t';
          if (d == 'r') d = '\r';
        }
        token.text += d;
      }
      ++i;
      tokens_.push_back(std::move(token));
    } else {
      ArffToken token{TokenType::Word, {}};
      while (i < line_.size() && !EndsWord(line_[i])) token.text += line_[i++];
      tokens_.push_back(std::move(token));
    }
  }
  tokens_.push_back({TokenType::End, {}});
  return Status::Ok();
}

// Takes bare and quoted names alike; '' is a token with empty text and is refused separately. On
// failure `name` may already have been overwritten.
Status ArffReader::TakeName(const char* what, std::string& name) {
  if (!Check(TokenType::Word) && !Check(TokenType::Quoted)) return FailHere(Format("has no %s", what).c_str());
  name = Take().text;
  if (name.empty()) return FailHere(Format("has an empty %s", what).c_str());
  return Status::Ok();
}

Status ArffReader::ExpectLineEnd() {
  if (Check(TokenType::End)) return Status::Ok();
  return Fail(Format("holds \"%s\" after the end of its declaration on line %ld.",
                     Peek().type == TokenType::Comma ? "," : Peek().text.c_str(), lineNumber_));
}

// The caller has already seen the opening brace. "{}" leaves the list empty, a case SparseRow
// handles on its own.
Status ArffReader::NominalValues(NamedAttribute& attribute) {
  // values := "{" [ value { "," value } ] "}"
  Take();
  while (!Check(TokenType::CloseBrace)) {
    if (attribute.values.size() == kMaxNominalValues) {
      return FailHere(Format("declares more than %zu values for \"%s\"", kMaxNominalValues, attribute.name.c_str()).c_str());
    }
    std::string value;
    if (Status s = TakeName("nominal value", value); !s) return s;
    // The comparison is exact, so "Yes" and "yes" are two values. A repeat would make the position
    // stored for a value ambiguous.
    if (std::find(attribute.values.begin(), attribute.values.end(), value) != attribute.values.end()) {
      return FailHere(Format("declares the value \"%s\" of \"%s\" twice", value.c_str(), attribute.name.c_str()).c_str());
    }
    attribute.values.push_back(std::move(value));
    if (Check(TokenType::Comma)) {
      Take();
    } else if (!Check(TokenType::CloseBrace)) {
      return FailHere(Format("does not close the values of \"%s\" with \"}\"", attribute.name.c_str()).c_str());
    }
  }
  Take();
  return Status::Ok();
}

// Builds the attribute locally and appends it only when the whole line is valid. Its place in the
// list is the column number that rows use.
Status ArffReader::Attribute() {
  // attribute := "@attribute" name ( numeric | real | integer | values )
  NamedAttribute attribute;
  if (Status s = TakeName("attribute name", attribute.name); !s) return s;
  if (data_.Find(attribute.name) >= 0) {
    return FailHere(Format("declares the attribute \"%s\" twice", attribute.name.c_str()).c_str());
  }
  if (data_.attributes.size() == kMaxNamedAttributes) {
    return FailHere(Format("declares more than %zu attributes", kMaxNamedAttributes).c_str());
  }
  if (Check(TokenType::OpenBrace)) {
    attribute.kind = AttributeKind::Nominal;
    if (Status s = NominalValues(attribute); !s) return s;
  } else if (Check(TokenType::Word)) {
    // The three type names have the same effect: `kind` keeps its default, and an integer column
    // gets no check for whole numbers here. A quoted type name falls through to the refusal below.
    const std::string type = Lower(Take().text);
    if (type != "numeric" && type != "real" && type != "integer") {
      return FailHere(Format("gives \"%s\" the type \"%s\"; the types read are numeric, real, integer and "
                             "{values}",
                             attribute.name.c_str(), type.c_str())
                          .c_str());
    }
  } else {
    return FailHere(Format("gives the attribute \"%s\" no type", attribute.name.c_str()).c_str());
  }
  if (Status s = ExpectLineEnd(); !s) return s;
  data_.attributes.push_back(std::move(attribute));
  return Status::Ok();
}

// Turns one token into the double kept for column `a`. Missing is tested first, so it is allowed
// for both kinds of attribute.
Status ArffReader::StoreValue(std::size_t a, const ArffToken& token, double& value) {
  const NamedAttribute& attribute = data_.attributes[a];
  if (token.type == TokenType::Word && token.text == "?") {
    value = kMissingValue;
    return Status::Ok();
  }
  if (token.type != TokenType::Word && token.type != TokenType::Quoted) {
    return FailHere(Format("has no value for \"%s\"", attribute.name.c_str()).c_str());
  }
  if (attribute.kind == AttributeKind::Nominal) {
    const auto found = std::find(attribute.values.begin(), attribute.values.end(), token.text);
    if (found == attribute.values.end()) {
      return FailHere(Format("holds \"%s\", which is not a value of \"%s\"", token.text.c_str(), attribute.name.c_str())
                          .c_str());
    }
    // With the values {red, green, blue}, "blue" is stored as 2.0. The order of declaration
    // therefore decides the numbers.
    value = static_cast<double>(found - attribute.values.begin());
    return Status::Ok();
  }
  switch (ReadNamedNumber(token.text, value)) {
    case NumberText::Finite: return Status::Ok();
    case NumberText::NotFinite:
    case NumberText::OutOfRange:
      return FailHere(Format("holds \"%s\" for \"%s\", which is not a finite number", token.text.c_str(),
                             attribute.name.c_str())
                          .c_str());
    case NumberText::NotANumber: break;
  }
  return FailHere(Format("holds \"%s\" for the numeric attribute \"%s\"", token.text.c_str(), attribute.name.c_str())
                      .c_str());
}

// Runs before a row's values are added, and records the line the row came from, since blank and
// comment lines make row and line numbers differ.
Status ArffReader::StartRow() {
  if (data_.rows() == kInstanceCapacity) {
    return FailHere(Format("holds more than %u examples", kInstanceCapacity).c_str());
  }
  data_.lines.push_back(lineNumber_);
  return Status::Ok();
}

Status ArffReader::DenseRow() {
  // dense_row := value { [","] value }
  if (Status s = StartRow(); !s) return s;
  const std::size_t count = data_.attributes.size();
  for (std::size_t a = 0; a < count; ++a) {
    // Commas are optional between values, so "1 2,3" reads as three. Only one is skipped: in
    // "1,,3" the second reaches StoreValue, which refuses it as no value.
    if (a > 0 && Check(TokenType::Comma)) Take();
    if (Check(TokenType::End)) {
      return FailHere(Format("holds %zu values; %zu attributes are declared", a, count).c_str());
    }
    double value = 0.0;
    if (Status s = StoreValue(a, Take(), value); !s) return s;
    data_.values.push_back(value);
  }
  // A trailing comma counts as more too, since only End is accepted here.
  if (!Check(TokenType::End)) return FailHere(Format("holds more than the %zu values declared", count).c_str());
  return Status::Ok();
}

Status ArffReader::SparseRow() {
  // sparse_row := "{" [ index value { "," index value } ] "}"
  if (Status s = StartRow(); !s) return s;
  Take();
  const std::size_t count = data_.attributes.size();
  // Rows lie one after another in a single vector. With 4 attributes and 2 rows before this one,
  // `first` is 8 and index 3 goes to slot 11.
  const std::size_t first = data_.values.size();
  // An absent value is 0: a nominal attribute's first value, or missing
  // when it declares none.
  data_.values.resize(first + count, 0.0);
  for (std::size_t a = 0; a < count; ++a) {
    const NamedAttribute& attribute = data_.attributes[a];
    // With no values declared, position 0 would name nothing.
    if (attribute.kind == AttributeKind::Nominal && attribute.values.empty()) data_.values[first + a] = kMissingValue;
  }
  // Starting at -1 lets index 0 come first. Indices must then rise strictly, which also refuses a
  // repeated one such as "{2 1, 2 5}".
  long last = -1;
  while (!Check(TokenType::CloseBrace)) {
    const ArffToken index = Take();
    const std::optional<std::uint32_t> a = index.type == TokenType::Word ? ParseUnsigned(index.text) : std::nullopt;
    // `count` is at least 1, because Read refuses @data without attributes; the `count - 1` in the
    // message relies on that.
    if (!a || *a >= count) {
      return FailHere(Format("holds \"%s\" where an attribute index from 0 to %zu should be", index.text.c_str(),
                             count - 1)
                          .c_str());
    }
    if (static_cast<long>(*a) <= last) return FailHere("lists its sparse values out of order");
    last = static_cast<long>(*a);
    // Writes straight into the row's slot. The reference holds because the vector was resized
    // beforehand and StoreValue does not grow it.
    if (Status s = StoreValue(*a, Take(), data_.values[first + *a]); !s) return s;
    if (Check(TokenType::Comma)) {
      Take();
    } else if (!Check(TokenType::CloseBrace)) {
      return FailHere("does not close its sparse row with \"}\"");
    }
  }
  Take();
  if (!Check(TokenType::End)) return FailHere("holds text after its sparse row");
  return Status::Ok();
}

Status ArffReader::Read() {
  // arff := { "@relation" name | attribute } "@data" { row }
  bool inData = false;
  for (;;) {
    bool got = false;
    if (Status s = NextLine(got); !s) return s;
    if (!got) break;
    if (Status s = Tokenize(); !s) return s;
    if (Check(TokenType::End)) continue;
    if (inData) {
      // Chosen line by line, so dense and sparse rows may be mixed in one file.
      Status s = Check(TokenType::OpenBrace) ? SparseRow() : DenseRow();
      if (!s) return s;
      continue;
    }
    // Quoted text gives an empty keyword, so '@data' in quotes does not start the data.
    const std::string keyword = Check(TokenType::Word) ? Lower(Peek().text) : std::string();
    if (keyword == "@relation") {
      Take();
      if (Status s = TakeName("relation name", data_.relation); !s) return s;
      if (Status s = ExpectLineEnd(); !s) return s;
    } else if (keyword == "@attribute") {
      Take();
      if (Status s = Attribute(); !s) return s;
    } else if (keyword == "@data") {
      Take();
      if (Status s = ExpectLineEnd(); !s) return s;
      if (data_.attributes.empty()) return FailHere("starts its data before any attribute");
      // Never reset, so the columns are fixed from here on and a later @attribute line is read as
      // a row.
      inData = true;
    } else {
      return FailHere("holds text where @relation, @attribute or @data should be");
    }
  }
  // A @data section without rows is accepted; only its absence is refused.
  if (!inData) return Fail("has no @data section.");
  return Status::Ok();
}

}  // namespace

Status ReadArffFile(std::istream& in, const std::string& fileName, NamedDataSet& data) {
  try {
    // Filling a local set keeps `data` untouched when reading fails or memory runs out halfway.
    NamedDataSet fresh;
    if (Status s = ArffReader(in, fileName, fresh).Read(); !s) return s;
    data = std::move(fresh);
    return Status::Ok();
  } catch (const std::bad_alloc&) {
    return Status::OutOfMemory(Format("Out of Memory when reading the ARFF file \"%s\".", fileName.c_str()));
  }
}

Status ReadArffPath(const std::string& path, NamedDataSet& data) {
  return ReadInputFile(path, "ARFF file", [&](std::istream& in) { return ReadArffFile(in, path, data); });
}

}  // namespace velk
