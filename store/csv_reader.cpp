// Typing the CSV records column by column: the first value present decides a
// column's kind, and every later value must be of that kind.
#include "store/csv_reader.h"

#include <filesystem>
#include <fstream>
#include <ios>
#include <new>
#include <vector>

#include "store/capacity.h"
#include "store/csv_records.h"
#include "store/input_file.h"
#include "store/named_value.h"
#include "store/text_format.h"

namespace velk {
namespace {

// Turns CSV records into a NamedDataSet, working out each column's kind from its values as they
// arrive. ReadCsvFile peeks at the header to choose the separator, then passes the first record to
// CsvTyper::Header and the later ones to Row, which appends one double per field: the number
// itself, or the index of a name in its column's value list. Finish then writes the kinds into the
// attributes. All of this fills a local data set, which replaces the caller's only after the last
// record is accepted.
enum class ColumnKind { Undecided, Numeric, Nominal };

// Call Header once, then Row for each record, then Finish. Both references must outlive the
// object.
class CsvTyper {
 public:
  CsvTyper(const std::string& fileName, NamedDataSet& data) : fileName_(fileName), data_(data) {}

  Status Header(const std::vector<CsvField>& fields, long line) {
    for (std::size_t c = 0; c < fields.size(); ++c) {
      const std::string& name = fields[c].text;
      if (name.empty()) return Fail(Format("names no column %zu in its header (line %ld).", c + 1, line));
      if (data_.Find(name) >= 0) {
        return Fail(Format("names the column \"%s\" twice in its header (line %ld).", name.c_str(), line));
      }
      data_.attributes.push_back(NamedAttribute{name, AttributeKind::Numeric, {}});
    }
    kinds_.assign(fields.size(), ColumnKind::Undecided);
    return Status::Ok();
  }

  Status Row(const std::vector<CsvField>& fields, long line) {
    const std::size_t columns = data_.attributes.size();
    if (fields.size() != columns) {
      return Fail(Format("holds %zu fields on line %ld; its header names %zu columns.", fields.size(), line,
                         columns));
    }
    if (data_.rows() == kInstanceCapacity) {
      return Fail(Format("holds more than %u examples (line %ld).", kInstanceCapacity, line));
    }
    for (std::size_t c = 0; c < columns; ++c) {
      // Value leaves this untouched for a missing field, so the marker is what gets stored.
      double value = kMissingValue;
      if (Status s = Value(fields[c], c, line, value); !s) return s;
      // Values lie row after row: with 3 columns, row 2 (counted from 0) starts at index 6. A
      // refusal midway leaves part of a row here, so the data set must then be dropped.
      data_.values.push_back(value);
    }
    data_.lines.push_back(line);
    return Status::Ok();
  }

  // Header made every column Numeric, so only the Nominal ones change; a column with no value at
  // all stays Numeric.
  void Finish() {
    for (std::size_t c = 0; c < kinds_.size(); ++c) {
      if (kinds_[c] == ColumnKind::Nominal) data_.attributes[c].kind = AttributeKind::Nominal;
    }
  }

 private:
  Status Fail(const std::string& what) const {
    return Status::Fail(Format("The CSV file \"%s\" %s", fileName_.c_str(), what.c_str()));
  }

  Status Value(const CsvField& field, std::size_t c, long line, double& value) {
    if (!field.quoted && IsMissingText(field.text)) return Status::Ok();
    // Quoted text is not put to IsMissingText; it is missing only when empty.
    if (field.quoted && field.text.empty()) return Status::Ok();
    NamedAttribute& column = data_.attributes[c];
    double number = 0.0;
    const NumberText read = ReadNamedNumber(field.text, number);
    // This comes before the kind is looked at, so such text is refused in a column of names too.
    if (read == NumberText::NotFinite) {
      return Fail(Format("holds \"%s\" in column \"%s\" on line %ld, which is not a finite number.",
                         field.text.c_str(), column.name.c_str(), line));
    }
    const bool isNumber = read == NumberText::Finite;
    // The first value present fixes the kind for good: after 5 the text x is refused, and after x
    // the number 5 is. Quotes around a value make no difference.
    if (kinds_[c] == ColumnKind::Undecided) kinds_[c] = isNumber ? ColumnKind::Numeric : ColumnKind::Nominal;
    if (kinds_[c] == ColumnKind::Numeric) {
      if (!isNumber) {
        return Fail(Format("holds \"%s\" in column \"%s\" on line %ld, whose values are numbers.",
                           field.text.c_str(), column.name.c_str(), line));
      }
      value = number;
      return Status::Ok();
    }
    if (isNumber) {
      return Fail(Format("holds the number \"%s\" in column \"%s\" on line %ld, whose values are names.",
                         field.text.c_str(), column.name.c_str(), line));
    }
    std::vector<std::string>& values = column.values;
    // A name is stored as its position in order of first sight: red, blue, red give 0, 1, 0. The
    // comparison is exact, so Red and red are two values.
    for (std::size_t v = 0; v < values.size(); ++v) {
      if (values[v] == field.text) {
        value = static_cast<double>(v);
        return Status::Ok();
      }
    }
    // Checked after the search, so a full list still takes the names it already holds.
    if (values.size() == kMaxNominalValues) {
      return Fail(Format("holds more than %zu different values in column \"%s\" (line %ld).", kMaxNominalValues,
                         column.name.c_str(), line));
    }
    values.push_back(field.text);
    value = static_cast<double>(values.size() - 1);
    return Status::Ok();
  }

  const std::string& fileName_;
  NamedDataSet& data_;
  std::vector<ColumnKind> kinds_;
};

}  // namespace

Status ReadCsvFile(std::istream& in, const std::string& fileName, NamedDataSet& data) {
  try {
    CsvRecordReader records(in, fileName);
    std::string header;
    if (Status s = records.PeekHeaderLine(header); !s) return s;
    records.SetSeparator(SniffSeparator(header));
    NamedDataSet fresh;
    fresh.relation = std::filesystem::path(fileName).stem().string();
    CsvTyper typer(fileName, fresh);
    std::vector<CsvField> fields;
    bool got = false;
    if (Status s = records.Next(fields, got); !s) return s;
    if (!got) return Status::Fail(Format("The CSV file \"%s\" has no header row.", fileName.c_str()));
    if (Status s = typer.Header(fields, records.line()); !s) return s;
    for (;;) {
      if (Status s = records.Next(fields, got); !s) return s;
      if (!got) break;
      if (Status s = typer.Row(fields, records.line()); !s) return s;
    }
    typer.Finish();
    data = std::move(fresh);
    return Status::Ok();
  } catch (const std::bad_alloc&) {
    return Status::OutOfMemory(Format("Out of Memory when reading the CSV file \"%s\".", fileName.c_str()));
  }
}

Status ReadCsvPath(const std::string& path, NamedDataSet& data) {
  std::ifstream in;
  if (!OpenInputFile(in, path)) return Status::Fail(Format("Can not open the CSV file \"%s\".", path.c_str()));
  try {
    // Records are pulled straight from the stream buffer, so a read error it throws arrives here
    // as an exception, not as a stream flag.
    return ReadCsvFile(in, path, data);
  } catch (const std::ios_base::failure&) {
    return Status::Fail(Format("Can not read the CSV file \"%s\".", path.c_str()));
  }
}

}  // namespace velk
