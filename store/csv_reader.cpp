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

// Missing values decide nothing, so a column can stay Undecided to the end; its attribute then
// keeps the Numeric that Header gave it.
enum class ColumnKind { Undecided, Numeric, Nominal };

// A spelling of infinity or NaN met while its column was undecided: a name
// when the column turns out to hold names, refused when it holds numbers.
struct PendingValue {
  // The place of the value in the row-by-row array, which holds kMissingValue until BecomeNominal
  // writes the name's index there.
  std::size_t index;  // in data.values
  std::string text;
  long line;
};

// Called in the order Header, Row for each record, Finish. It writes straight into `data` and
// leaves a part-filled set behind on a refusal, so the caller passes one it can throw away. The
// file name and the data are held by reference and must outlive it.
class CsvTyper {
 public:
  CsvTyper(const std::string& fileName, NamedDataSet& data, const CsvColumnKinds* kinds)
      : fileName_(fileName), data_(data), givenKinds_(kinds) {}

  Status Header(const std::vector<CsvField>& fields, long line, long lastLine) {
    headerLine_ = line;
    headerLastLine_ = lastLine;
    for (std::size_t c = 0; c < fields.size(); ++c) {
      const std::string& name = fields[c].text;
      if (name.empty()) return Fail(Format("names no column %zu in its header (line %ld).", c + 1, line));
      // Looks only among the columns already added, so the second of two equal names is the one
      // refused.
      if (data_.Find(name) >= 0) {
        return Fail(Format("names the column \"%s\" twice in its header (line %ld).", name.c_str(), line));
      }
      // Numeric is provisional; Finish changes it for the columns that turned out to hold names.
      data_.attributes.push_back(NamedAttribute{name, AttributeKind::Numeric, {}});
    }
    kinds_.assign(fields.size(), ColumnKind::Undecided);
    pending_.assign(fields.size(), {});
    if (givenKinds_) {
      for (std::size_t c = 0; c < fields.size(); ++c) {
        // given_ gets one entry per column, or stays empty without a schema, which is why Value
        // tests for empty before indexing it. Should the schema list a name twice, the later entry
        // counts.
        given_.push_back(ColumnKind::Undecided);
        for (const auto& [name, kind] : *givenKinds_) {
          if (name == fields[c].text) given_[c] = kind == AttributeKind::Nominal ? ColumnKind::Nominal : ColumnKind::Numeric;
        }
        // A column the schema gives numbers is still typed by its values, so
        // that one of names is reported as such when it is matched.
        if (given_[c] == ColumnKind::Nominal) kinds_[c] = ColumnKind::Nominal;
      }
    }
    return Status::Ok();
  }

  Status Row(const std::vector<CsvField>& fields, long line) {
    const std::size_t columns = data_.attributes.size();
    if (fields.size() != columns) {
      std::string why;
      // A quote the header opens and a later line closes makes a header of
      // a few columns over many lines.
      if (headerLastLine_ > headerLine_) {
        why = Format(" The header spans lines %ld to %ld: a quote in it may not be closed.", headerLine_,
                     headerLastLine_);
      }
      return Fail(Format("holds %zu fields on line %ld; its header names %zu columns.%s", fields.size(), line,
                         columns, why.c_str()));
    }
    // Tested before the row is added: row 1,000,000 is taken and the next one refused.
    if (data_.rows() == kInstanceCapacity) {
      return Fail(Format("holds more than %u examples (line %ld).", kInstanceCapacity, line));
    }
    for (std::size_t c = 0; c < columns; ++c) {
      // Value leaves this untouched for a missing field and for a pending one.
      double value = kMissingValue;
      if (Status s = Value(fields[c], c, line, value); !s) return s;
      // Appended only after Value returns, so that within Value the array's size is the index this
      // field will get. PendingValue relies on that.
      data_.values.push_back(value);
    }
    data_.lines.push_back(line);
    return Status::Ok();
  }

  Status Finish() {
    for (std::size_t c = 0; c < kinds_.size(); ++c) {
      // A column of nothing but infinities and NaNs holds numbers.
      if (kinds_[c] == ColumnKind::Undecided && !pending_[c].empty()) return RefusePending(c);
      // A column the schema calls nominal becomes so here even when all its values are missing.
      if (kinds_[c] == ColumnKind::Nominal) data_.attributes[c].kind = AttributeKind::Nominal;
    }
    return Status::Ok();
  }

 private:
  Status Fail(const std::string& what) const {
    return Status::Fail(Format("The CSV file \"%s\" %s", fileName_.c_str(), what.c_str()));
  }

  Status NotFinite(const std::string& text, std::size_t c, long line) const {
    return Fail(Format("holds \"%s\" in column \"%s\" on line %ld, which is not a finite number.", text.c_str(),
                       data_.attributes[c].name.c_str(), line));
  }

  Status RefusePending(std::size_t c) const {
    // The earliest one is reported. Callers make sure that the list is not empty.
    const PendingValue& first = pending_[c].front();
    return NotFinite(first.text, c, first.line);
  }

  // The index of nominal value `text` of column c, added when new.
  Status NominalIndex(const std::string& text, std::size_t c, long line, double& value) {
    std::vector<std::string>& values = data_.attributes[c].values;
    // Indices follow the order of first sight: red, blue, red gives 0, 1, 0. The search is linear,
    // so its cost grows with the number of different names.
    for (std::size_t v = 0; v < values.size(); ++v) {
      if (values[v] == text) {
        value = static_cast<double>(v);
        return Status::Ok();
      }
    }
    // Comes after the search, so a full column still takes the names it already knows.
    if (values.size() == kMaxNominalValues) {
      return Fail(Format("holds more than %zu different values in column \"%s\" (line %ld).", kMaxNominalValues,
                         data_.attributes[c].name.c_str(), line));
    }
    values.push_back(text);
    value = static_cast<double>(values.size() - 1);
    return Status::Ok();
  }

  // Column c turns out to hold names: the infinities and NaNs met before are
  // its first values.
  Status BecomeNominal(std::size_t c) {
    // A column holding nan and then red has nan pending; when red arrives, nan gets index 0 here
    // and its place in the array is filled, and red then gets 1.
    kinds_[c] = ColumnKind::Nominal;
    for (const PendingValue& p : pending_[c]) {
      double index = 0.0;
      if (Status s = NominalIndex(p.text, c, p.line, index); !s) return s;
      data_.values[p.index] = index;
    }
    pending_[c].clear();
    return Status::Ok();
  }

  // Works in three steps: missing fields leave at once, an undecided column is settled or the
  // value put off, and then the value is checked against the column's kind. `value` is set only
  // when a number or a name's index was found.
  Status Value(const CsvField& field, std::size_t c, long line, double& value) {
    // Only an unquoted field can be missing by its text: "?" in quotes goes on as a name. An empty
    // field is missing even in quotes, by the next line.
    if (!field.quoted && IsMissingText(field.text)) return Status::Ok();
    if (field.quoted && field.text.empty()) return Status::Ok();
    const NamedAttribute& column = data_.attributes[c];
    double number = 0.0;
    const NumberText read = ReadNamedNumber(field.text, number);
    // A quoted field is a name, unless the data set's schema says the column
    // holds numbers.
    const bool givenNumeric = !given_.empty() && given_[c] == ColumnKind::Numeric;
    const bool givenNominal = !given_.empty() && given_[c] == ColumnKind::Nominal;
    // The schema wins over the quotes both ways: a column given as nominal takes every field as a
    // name, and one given as numeric reads quoted fields as numbers.
    const bool text = givenNominal || (field.quoted && !givenNumeric);
    if (kinds_[c] == ColumnKind::Undecided) {
      if (text || read == NumberText::NotANumber) {
        // Also reached by a column the schema gives numbers when its first value is text. The kind
        // is then set here, and the text goes on to be stored as a name below.
        if (Status s = BecomeNominal(c); !s) return s;
      } else if (read == NumberText::NotFinite) {
        // The kind is still open, so the field counts as missing for now; Row is about to append
        // it at this index.
        pending_[c].push_back(PendingValue{data_.values.size(), field.text, line});
        return Status::Ok();
      } else {
        if (!pending_[c].empty()) return RefusePending(c);
        // A number out of range also settles the column, and is then refused just below.
        kinds_[c] = ColumnKind::Numeric;
      }
    }
    if (kinds_[c] == ColumnKind::Numeric) {
      if (read == NumberText::NotFinite || read == NumberText::OutOfRange) return NotFinite(field.text, c, line);
      // Refuses text, and also a quoted number unless the schema gives the column numbers: in a
      // numeric column "7" in quotes is a name.
      if (read != NumberText::Finite || (field.quoted && !givenNumeric)) {
        return Fail(Format("holds \"%s\" in column \"%s\" on line %ld, whose values are numbers.",
                           field.text.c_str(), column.name.c_str(), line));
      }
      value = number;
      return Status::Ok();
    }
    // Infinities and NaNs pass, as they are names here. Finite and out-of-range numbers are
    // refused unless quoted or in a column given as nominal.
    if (!text && (read == NumberText::Finite || read == NumberText::OutOfRange)) {
      return Fail(Format("holds the number \"%s\" in column \"%s\" on line %ld, whose values are names.",
                         field.text.c_str(), column.name.c_str(), line));
    }
    // Only where the separator is not a comma, since a comma in an unquoted field would otherwise
    // have split it. Quotes or a nominal kind in the schema say that the text is meant as a name.
    if (!field.quoted && separator_ != ',' && LooksLikeDecimalComma(field.text) && !givenNominal) {
      return Fail(Format("holds \"%s\" in column \"%s\" on line %ld, which looks like a number with a decimal "
                         "comma. Numbers are read with a decimal point: save the file with '.' decimals (a "
                         "spreadsheet set to a locale with ',' decimals writes them in ';'-separated files), or "
                         "quote the field to take it as a name.",
                         field.text.c_str(), column.name.c_str(), line));
    }
    return NominalIndex(field.text, c, line, value);
  }

 public:
  // Matters only for the decimal comma check; the fields arrive already split.
  void SetSeparator(char separator) { separator_ = separator; }

 private:
  const std::string& fileName_;
  NamedDataSet& data_;
  const CsvColumnKinds* givenKinds_;
  std::vector<ColumnKind> kinds_;
  std::vector<ColumnKind> given_;  // from givenKinds_, Undecided where it names none
  // One list per column, emptied when the column becomes nominal.
  std::vector<std::vector<PendingValue>> pending_;
  char separator_ = ',';
  // First and last line of the header. They differ when a quoted name contains line breaks, and
  // Row then adds a hint to its field count message.
  long headerLine_ = 1;
  long headerLastLine_ = 1;
};

}  // namespace

Status ReadCsvFile(std::istream& in, const std::string& fileName, NamedDataSet& data, const CsvColumnKinds* kinds) {
  try {
    CsvRecordReader records(in, fileName);
    std::string header;
    // Must come before the separator is chosen, because a "sep=X" line is found and taken out
    // here. The header itself stays to be read again by Next.
    if (Status s = records.PeekHeaderLine(header); !s) return s;
    const char separator = records.givenSeparator() ? records.givenSeparator() : SniffSeparator(header);
    records.SetSeparator(separator);
    // Everything is built here and moved into `data` at the very end, so a refusal or a lack of
    // memory leaves the caller's data as it was.
    NamedDataSet fresh;
    // The file's name without folder and last extension: "sets/iris.csv" gives "iris".
    fresh.relation = std::filesystem::path(fileName).stem().string();
    CsvTyper typer(fileName, fresh, kinds);
    typer.SetSeparator(separator);
    std::vector<CsvField> fields;
    bool got = false;
    if (Status s = records.Next(fields, got); !s) return s;
    if (!got) return Status::Fail(Format("The CSV file \"%s\" has no header row.", fileName.c_str()));
    // nextLine is the line after the header, so one less is the header's last line.
    if (Status s = typer.Header(fields, records.line(), records.nextLine() - 1); !s) return s;
    for (;;) {
      // The same vector is refilled for every record; `got` stays false at the end of the file.
      if (Status s = records.Next(fields, got); !s) return s;
      if (!got) break;
      if (Status s = typer.Row(fields, records.line()); !s) return s;
    }
    if (Status s = typer.Finish(); !s) return s;
    data = std::move(fresh);
    return Status::Ok();
  } catch (const std::bad_alloc&) {
    return Status::OutOfMemory(Format("Out of Memory when reading the CSV file \"%s\".", fileName.c_str()));
  }
}

Status ReadCsvPath(const std::string& path, NamedDataSet& data, const CsvColumnKinds* kinds) {
  // The path serves both to open the file and to name it in the messages, and its stem becomes the
  // relation's name.
  return ReadInputFile(path, "CSV file", [&](std::istream& in) { return ReadCsvFile(in, path, data, kinds); });
}

}  // namespace velk
