// Writing and reading the schema file, one keyword a line.
#include "store/schema_file.h"

#include <cmath>
#include <sstream>
#include <vector>

#include "store/c_number.h"
#include "store/field_reader.h"
#include "store/file_names.h"
#include "store/named_data_set.h"
#include "store/text_format.h"

namespace velk {
namespace {

// Longest line the reader takes: two texts of the longest name a data file has.
constexpr std::size_t kMaxSchemaLine = kMaxNamedFieldText * 2 + 64;

// A name as a message shows it: the first 60 characters.
std::string Shown(const std::string& text) { return text.size() <= 63 ? text : text.substr(0, 60) + "..."; }

// Escapes the quote, the backslash and the line breaks so that a text of any content stays on one
// line and ends at its own closing quote; SchemaReader::Next undoes it. A character becomes two at
// most, so a name of N characters takes at most 2N + 2, which is what the doubled name length in
// kMaxSchemaLine leaves room for.
std::string Quoted(const std::string& text) {
  std::string quoted = "\"";
  for (char c : text) {
    switch (c) {
      case '"': quoted += "\\\""; break;
      case '\\': quoted += "\\\\"; break;
      case '\n': quoted += "\\n"; break;
      case '\r': quoted += "\\r"; break;
      case '\t': quoted += "\\t"; break;
      default: quoted += c;
    }
  }
  return quoted + "\"";
}

// "[keyword ]kind name [count]", then a nominal attribute's value lines.
void WriteAttribute(std::ostream& out, const char* keyword, const NamedAttribute& attribute) {
  // An input passes an empty keyword, so its kind is item 0 of the line; the class has its keyword
  // first and its kind at item 1. Attribute takes that position as `at`.
  if (*keyword) out << keyword << ' ';
  if (attribute.kind == AttributeKind::Nominal) {
    out << "nominal " << Quoted(attribute.name) << ' ' << attribute.values.size() << '\n';
    for (const std::string& value : attribute.values) out << "value " << Quoted(value) << '\n';
  } else {
    // The line stays open here, unlike the nominal branch: WriteSchema ends it for the class.
    // Numeric inputs don't come this way, as their line also carries the scaling numbers.
    out << "numeric " << Quoted(attribute.name);
  }
}

// One line split into words and quoted texts.
struct SchemaLine {
  std::vector<std::string> items;
  // Parallel to `items`, one flag for each. It tells a bare keyword from a quoted text with the
  // same spelling.
  std::vector<bool> quoted;
};

// Recursive descent over the lines of one schema: Read asks for the lines in the fixed order
// WriteSchema writes them, Expect and Next split each into items, and Attribute, Count and Real
// check the items. The first failure goes straight up through the returned Status. An object reads
// one schema, since its line number only moves forward.
class SchemaReader {
 public:
  SchemaReader(std::istream& in, const std::string& fileName) : in_(in), fileName_(fileName) {}

  Status Read(DataSchema& schema, std::optional<ModelFingerprint>& model);

 private:
  Status Fail(const std::string& what) const {
    return Status::Fail(Format("The schema file \"%s\" %s on line %ld.", fileName_.c_str(), what.c_str(), line_));
  }
  Status ReadLine(std::string& text, bool& got);
  Status Next(SchemaLine& line);
  Status Rest(std::optional<ModelFingerprint>& model);
  Status Expect(SchemaLine& line, const char* keyword, std::size_t items);
  Status Count(const std::string& text, std::size_t limit, std::size_t& count);
  Status Real(const std::string& text, double& value);
  Status Attribute(SchemaLine& line, std::size_t at, NamedAttribute& attribute, std::size_t& values);
  Status Values(NamedAttribute& attribute, std::size_t values);

  std::istream& in_;
  // A reference, so the caller's string must outlive the reader; ReadSchema uses the reader within
  // a single expression.
  const std::string& fileName_;
  long line_ = 0;
};

// One line, read a character at a time so that a line longer than any the
// writer makes is refused when the limit is reached, never held whole.
Status SchemaReader::ReadLine(std::string& text, bool& got) {
  text.clear();
  got = false;
  // Reading the buffer directly leaves the stream's state flags alone, so the end of the file
  // shows only in `got`: false when no character was left, true for an empty line or a last line
  // without its newline.
  std::streambuf& in = *in_.rdbuf();
  for (;;) {
    const int c = in.sbumpc();
    if (c == std::char_traits<char>::eof()) break;
    got = true;
    if (c == '\n') break;
    // With NUL refused here, the c_str() calls further on see the whole text.
    if (c == '\0') return Fail("holds a NUL character");
    if (text.size() == kMaxSchemaLine) return Fail("holds a line too long");
    text += static_cast<char>(c);
  }
  // Accepts lines ending in CR LF. A carriage return inside a name is not at risk, because Quoted
  // writes it as an escape.
  if (!text.empty() && text.back() == '\r') text.pop_back();
  return Status::Ok();
}

Status SchemaReader::Next(SchemaLine& line) {
  line = SchemaLine();
  std::string text;
  bool got = false;
  ++line_;
  if (Status s = ReadLine(text, got); !s) return s;
  if (!got) return Fail("ends early");
  for (std::size_t i = 0; i < text.size();) {
    if (text[i] == ' ') {
      ++i;
    } else if (text[i] == '"') {
      std::string item;
      for (++i;; ++i) {
        if (i >= text.size()) return Fail("holds a text without its closing quote");
        char c = text[i];
        if (c == '"') break;
        // After a backslash, n, r and t become their control characters and any other character
        // stands for itself: a\"b gives a"b. A backslash as the last character of the line is
        // kept, but then the closing quote is missing and the line is refused.
        if (c == '\\' && i + 1 < text.size()) {
          c = text[++i];
          if (c == 'n') c = '\n';
          if (c == 'r') c = '\r';
          if (c == 't') c = '\t';
        }
        item += c;
      }
      // Steps over the closing quote. No space is required after it, so "a"b gives two items,
      // which the callers' item counts then judge.
      ++i;
      line.items.push_back(std::move(item));
      line.quoted.push_back(true);
    } else {
      std::string item;
      while (i < text.size() && text[i] != ' ') item += text[i++];
      line.items.push_back(std::move(item));
      line.quoted.push_back(false);
    }
  }
  return Status::Ok();
}

Status SchemaReader::Expect(SchemaLine& line, const char* keyword, std::size_t items) {
  if (Status s = Next(line); !s) return s;
  // The test for an empty line must come first, as the other two index item 0.
  if (line.items.empty() || line.quoted[0] || line.items[0] != keyword) {
    return Fail(Format("does not hold \"%s\"", keyword));
  }
  // `items` includes the keyword while the message leaves it out: "scaling a b" is refused as 2
  // items after "scaling".
  if (line.items.size() != items) return Fail(Format("holds %zu items after \"%s\"", line.items.size() - 1, keyword));
  return Status::Ok();
}

Status SchemaReader::Count(const std::string& text, std::size_t limit, std::size_t& count) {
  const std::optional<std::uint32_t> value = ParseUnsigned(text);
  if (!value || *value > limit) return Fail(Format("holds the count \"%s\"", text.c_str()));
  count = *value;
  return Status::Ok();
}

Status SchemaReader::Real(const std::string& text, double& value) {
  char* end = nullptr;
  value = StringToDouble(text.c_str(), &end);
  // The conversion must use up the whole text, so "1.5x" is refused. An empty text needs its own
  // test, because its start and its end are the same place.
  if (text.empty() || end != text.c_str() + text.size() || !std::isfinite(value)) {
    return Fail(Format("holds \"%s\", which is not a finite number", text.c_str()));
  }
  return Status::Ok();
}

// kind name [count]: from item `at` of the line.
Status SchemaReader::Attribute(SchemaLine& line, std::size_t at, NamedAttribute& attribute, std::size_t& values) {
  if (line.items.size() < at + 2 || !line.quoted[at + 1]) return Fail("does not name an attribute");
  attribute.name = line.items[at + 1];
  // Stays 0 for a numeric attribute, so the call of Values that follows reads no lines.
  values = 0;
  if (line.items[at] == "numeric") {
    attribute.kind = AttributeKind::Numeric;
    return Status::Ok();
  }
  if (line.items[at] != "nominal" || line.items.size() < at + 3) return Fail("holds an attribute of no known kind");
  attribute.kind = AttributeKind::Nominal;
  return Count(line.items[at + 2], kMaxNominalValues, values);
}

Status SchemaReader::Values(NamedAttribute& attribute, std::size_t values) {
  SchemaLine line;
  for (std::size_t v = 0; v < values; ++v) {
    if (Status s = Expect(line, "value", 2); !s) return s;
    if (!line.quoted[1]) return Fail("holds a value without quotes");
    // Compares with every earlier value, so the cost grows with the square of the count, which
    // Count has limited to kMaxNominalValues.
    for (const std::string& earlier : attribute.values) {
      if (earlier == line.items[1]) {
        return Fail(Format("holds the value \"%s\" of \"%s\" twice", Shown(earlier).c_str(),
                           Shown(attribute.name).c_str()));
      }
    }
    attribute.values.push_back(line.items[1]);
  }
  return Status::Ok();
}

Status SchemaReader::Read(DataSchema& schema, std::optional<ModelFingerprint>& model) {
  // Everything is gathered here and moved out at the end, so a refused file leaves the caller's
  // schema as it was.
  DataSchema fresh;
  std::string header;
  bool got = false;
  ++line_;
  if (Status s = ReadLine(header, got); !s) return s;
  if (!got) return Fail("is empty");
  if (header != kSchemaHeader) return Fail(Format("does not start with \"%s\"", kSchemaHeader));
  SchemaLine line;
  if (Status s = Expect(line, "relation", 2); !s) return s;
  fresh.relation = line.items[1];
  if (Status s = Expect(line, "scaling", 2); !s) return s;
  if (!ParseScalingWord(line.items[1], fresh.scaling)) return Fail("names no known scaling");
  if (Status s = Expect(line, "outputs", 2); !s) return s;
  if (!ParseEncodingWord(line.items[1], fresh.outputs)) return Fail("names no known output encoding");
  std::size_t values = 0;
  if (Status s = Next(line); !s) return s;
  if (line.items.empty() || line.items[0] != "class") return Fail("does not hold \"class\"");
  if (Status s = Attribute(line, 1, fresh.classAttribute, values); !s) return s;
  // Four items for "class nominal NAME COUNT", three for "class numeric NAME". Attribute checks
  // only that enough items are there, so extra ones are caught here.
  if (line.items.size() != (fresh.classAttribute.kind == AttributeKind::Nominal ? 4u : 3u)) {
    return Fail("holds more than the class");
  }
  if (Status s = Values(fresh.classAttribute, values); !s) return s;
  std::size_t inputs = 0;
  if (Status s = Expect(line, "inputs", 2); !s) return s;
  if (Status s = Count(line.items[1], kMaxNamedAttributes, inputs); !s) return s;
  for (std::size_t i = 0; i < inputs; ++i) {
    SchemaAttribute input;
    if (Status s = Next(line); !s) return s;
    if (Status s = Attribute(line, 0, input.attribute, values); !s) return s;
    if (input.attribute.kind == AttributeKind::Numeric) {
      // The four are the kind, the name, the offset and the factor; a nominal input has three,
      // with its count last.
      if (line.items.size() != 4) return Fail("does not give an offset and a factor");
      if (Status s = Real(line.items[2], input.offset); !s) return s;
      if (Status s = Real(line.items[3], input.factor); !s) return s;
      // Real has already refused infinity and NaN. Minus zero compares equal and is refused too,
      // while other negative factors pass.
      if (input.factor == 0.0) return Fail("holds the factor 0");
    } else if (line.items.size() != 3) {
      return Fail("holds more than a nominal attribute");
    }
    if (Status s = Values(input.attribute, values); !s) return s;
    // Later files are matched to the schema by attribute name, so a name may stand for one
    // attribute only, the class included.
    if (input.attribute.name == fresh.classAttribute.name) {
      return Fail(Format("names the input \"%s\" like the class", Shown(input.attribute.name).c_str()));
    }
    for (const SchemaAttribute& earlier : fresh.inputs) {
      if (earlier.attribute.name == input.attribute.name) {
        return Fail(Format("names the input \"%s\" twice", Shown(input.attribute.name).c_str()));
      }
    }
    fresh.inputs.push_back(std::move(input));
  }
  std::optional<ModelFingerprint> fingerprint;
  if (Status s = Rest(fingerprint); !s) return s;
  schema = std::move(fresh);
  model = fingerprint;
  return Status::Ok();
}

// After the inputs: the fingerprint of the model the schema was saved with
// (absent in files of earlier versions), then nothing but empty lines.
Status SchemaReader::Rest(std::optional<ModelFingerprint>& model) {
  std::string text;
  bool got = false;
  for (;;) {
    ++line_;
    if (Status s = ReadLine(text, got); !s) return s;
    if (!got) return Status::Ok();
    if (text.empty()) continue;
    // `model` being set means a fingerprint line was already read, so a second one is refused like
    // any other extra text.
    if (model || text.compare(0, 6, "model ") != 0) return Fail("holds more than a schema");
    std::istringstream words(text.substr(6));
    std::string method, size, hash, more;
    // Words that are not there leave their strings empty, and ParseFingerprint decides on what it
    // gets.
    words >> method >> size >> hash;
    if (words >> more) return Fail("holds more than the fingerprint of a model");
    model = ParseFingerprint(method, size, hash);
    if (!model) return Fail("does not hold the fingerprint of a model");
  }
}

}  // namespace

std::string SchemaFileName(const std::string& base) { return WithExtension(base, ".schema"); }

bool WriteSchema(std::ostream& out, const DataSchema& schema, const ModelFingerprint* model) {
  out << kSchemaHeader << '\n';
  out << "relation " << Quoted(schema.relation) << '\n';
  out << "scaling " << ScalingWord(schema.scaling) << '\n';
  out << "outputs " << EncodingWord(schema.outputs) << '\n';
  WriteAttribute(out, "class", schema.classAttribute);
  if (schema.classAttribute.kind == AttributeKind::Numeric) out << '\n';
  out << "inputs " << schema.inputs.size() << '\n';
  for (const SchemaAttribute& input : schema.inputs) {
    if (input.attribute.kind == AttributeKind::Nominal) {
      WriteAttribute(out, "", input.attribute);
      continue;
    }
    // 17 significant digits bring a double back exactly. Each number takes at most 24 characters,
    // so with the keyword, quotes and spaces the line needs 60 beyond the escaped name, within the
    // 64 that kMaxSchemaLine allows.
    out << "numeric " << Quoted(input.attribute.name) << ' ' << Format("%.17g %.17g", input.offset, input.factor)
        << '\n';
  }
  if (model) out << "model " << FingerprintText(*model) << '\n';
  // Flushed before the state is tested, so that a write failing only when the buffer is emptied is
  // reported as well.
  out.flush();
  return static_cast<bool>(out);
}

Status ReadSchema(std::istream& in, const std::string& fileName, DataSchema& schema,
                  std::optional<ModelFingerprint>* model) {
  try {
    std::optional<ModelFingerprint> fingerprint;
    Status status = SchemaReader(in, fileName).Read(schema, fingerprint);
    // `model` may be null when the caller has no use for it. It is set on success only, and to an
    // empty optional when the file has no fingerprint.
    if (status && model) *model = fingerprint;
    return status;
  } catch (const std::bad_alloc&) {
    return Status::OutOfMemory(Format("Out of Memory when reading the schema file \"%s\".", fileName.c_str()));
  }
}

}  // namespace velk
