// The CSV reader: the dialects RFC 4180 and common writers produce, column
// typing, and the refusals with their file and line.
#include "store/csv_reader.h"

#include <gtest/gtest.h>

#include <sstream>

#include "store/named_data_writer.h"

namespace velk {
namespace {

// Parses a text under the fixed name "f.csv", which the expected messages repeat. A caller that
// passes no status does not learn of a refusal directly; it only finds a data set without the rows
// or columns it goes on to check.
NamedDataSet Read(const std::string& text, Status* status = nullptr) {
  std::istringstream in(text);
  NamedDataSet data;
  Status s = ReadCsvFile(in, "f.csv", data);
  if (status) *status = s;
  return data;
}

// One text and the data set it must give. The test expects a numeric first column and a nominal
// last column in every case, so a new case has to keep that shape.
struct DialectCase {
  const char* name;
  const char* text;
  // Names as they stand after unquoting and trimming: the header field "a,1" in quotes gives the
  // name a,1 without them.
  std::vector<std::string> names;
  // Row 0, as the reader keeps it: numbers, or nominal indices.
  std::vector<double> firstRow;
  // Records after the header. Blank lines do not count, so a text with a blank line before each of
  // its two records still has 2 rows.
  std::size_t rows;
  // Distinct values in order of first appearance; two rows of x give the single value x. The
  // nominal cell in firstRow is an index into this list, so its 0 means the first row's own value.
  std::vector<std::string> lastColumnValues;
};

// The byte-order mark is a literal of its own because a hexadecimal escape takes every hexadecimal
// digit that follows: joined to the header, \xBF would swallow the "a". A line end inside quotes
// belongs to the value and keeps its CR LF as two characters, while outside quotes CR, LF and CR
// LF each end a record. In the last case the header holds only semicolons, so the comma in x,y
// stays text.
const DialectCase kDialects[] = {
    {"plain_lf", "a,b,class\n1,2,x\n3,4,y\n", {"a", "b", "class"}, {1, 2, 0}, 2, {"x", "y"}},
    {"crlf", "a,b,class\r\n1,2,x\r\n3,4,y\r\n", {"a", "b", "class"}, {1, 2, 0}, 2, {"x", "y"}},
    {"lone_cr", "a,b,class\r1,2,x\r3,4,y", {"a", "b", "class"}, {1, 2, 0}, 2, {"x", "y"}},
    {"bom", "\xEF\xBB\xBF" "a,b,class\n1,2,x\n", {"a", "b", "class"}, {1, 2, 0}, 1, {"x"}},
    {"semicolon", "a;b;class\n1.5;2;x\n", {"a", "b", "class"}, {1.5, 2, 0}, 1, {"x"}},
    {"tab", "a\tb\tclass\n1\t2\tx y\n", {"a", "b", "class"}, {1, 2, 0}, 1, {"x y"}},
    {"quoted_separator", "\"a,1\",b,class\n1,2,\"x,y\"\n", {"a,1", "b", "class"}, {1, 2, 0}, 1, {"x,y"}},
    {"doubled_quote", "a,b,class\n1,2,\"say \"\"hi\"\"\"\n", {"a", "b", "class"}, {1, 2, 0}, 1, {"say \"hi\""}},
    {"embedded_line_end", "a,b,class\n1,2,\"two\nlines\"\n3,4,\"crlf\r\ninside\"\n", {"a", "b", "class"},
     {1, 2, 0}, 2, {"two\nlines", "crlf\r\ninside"}},
    {"blanks_trimmed", " a , b ,class\n 1 , 2 , x \n", {"a", "b", "class"}, {1, 2, 0}, 1, {"x"}},
    {"blank_lines_and_no_final_line_end", "a,b,class\n\n1,2,x\n\n3,4,x", {"a", "b", "class"}, {1, 2, 0}, 2, {"x"}},
    {"semicolon_beats_decimal_commas", "a;b;class\n1;2;x,y\n", {"a", "b", "class"}, {1, 2, 0}, 1, {"x,y"}},
};

// Carries no state of its own; it exists so that each entry of the table runs and is reported as a
// separate test.
class CsvDialect : public ::testing::TestWithParam<DialectCase> {};

TEST_P(CsvDialect, ReadsNamesKindsAndValues) {
  const DialectCase& c = GetParam();
  Status status = Status::Ok();
  const NamedDataSet data = Read(c.text, &status);
  ASSERT_TRUE(status.ok()) << status.message().text;
  // Has to be an ASSERT, as is the row count further down: the loops after them index by the
  // expected sizes and would read past the end of a shorter result.
  ASSERT_EQ(data.attributes.size(), c.names.size());
  for (std::size_t a = 0; a < c.names.size(); ++a) EXPECT_EQ(data.attributes[a].name, c.names[a]);
  EXPECT_EQ(data.attributes[0].kind, AttributeKind::Numeric);
  EXPECT_EQ(data.attributes.back().kind, AttributeKind::Nominal);
  EXPECT_EQ(data.attributes.back().values, c.lastColumnValues);
  ASSERT_EQ(data.rows(), c.rows);
  // Exact comparison works because the expected numbers, such as 1.5 and 2, have exact
  // single-precision forms.
  for (std::size_t a = 0; a < c.firstRow.size(); ++a) EXPECT_EQ(data.at(0, a), c.firstRow[a]) << a;
}

// The case name becomes part of the test's name, where GoogleTest takes only letters, digits and
// underscores and wants no duplicates.
INSTANTIATE_TEST_SUITE_P(Dialects, CsvDialect, ::testing::ValuesIn(kDialects),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CsvReader, CountsLinesOfRowsAfterEmbeddedLineEnds) {
  const NamedDataSet data = Read("a,b\n\"x\ny\",1\n\nz,2\n");
  ASSERT_EQ(data.rows(), 2u);
  EXPECT_EQ(data.lines[0], 2);
  EXPECT_EQ(data.lines[1], 5);
}

TEST(CsvReader, MissingValuesAreEmptyOrQuestionMarks) {
  const NamedDataSet data = Read("a,b,c\n,?,x\n1,2,\"?\"\n");
  EXPECT_TRUE(IsMissing(data.at(0, 0)));
  EXPECT_TRUE(IsMissing(data.at(0, 1)));
  // The quoted question mark is a value like any other, unlike the bare one in the first row,
  // which is missing.
  EXPECT_EQ(data.attributes[2].values, (std::vector<std::string>{"x", "?"}));
}

TEST(CsvReader, ValuesPassThroughSinglePrecision) {
  const NamedDataSet data = Read("a\n0.1\n");
  // 0.1 has no exact binary form, so the float widened to double differs from the double 0.1;
  // comparing with plain 0.1 would fail.
  EXPECT_EQ(data.at(0, 0), static_cast<double>(0.1f));
}

// A text the reader must refuse, with the whole message it must give. The name only labels a
// failure in the trace.
struct ErrorCase {
  const char* name;
  const char* text;
  const char* message;
  std::size_t length = 0;  ///< of a text holding NUL bytes; 0: up to the first
};

// Texts with NUL bytes, whose length is their array's.
constexpr char kUtf16LittleEndian[] = "\xFF\xFE" "a\0,\0b\0";
// Big-endian, so the zero byte comes before each character, the reverse of the little-endian text
// above.
constexpr char kUtf16WithBom[] = "\xFE\xFF\0a\0,\0b";
// With no mark at the start, only the NUL bytes tell this text from a plain "a,b" header. It is 8
// bytes long; sizeof also counts the literal's own terminator, hence the -1 where the length is
// given.
constexpr char kUtf16WithoutBom[] = "a\0,\0b\0\n\0";

const ErrorCase kErrors[] = {
    {"empty", "", "The CSV file \"f.csv\" has no header row."},
    {"too_few_fields", "a,b,c\n1,2,3\n1,2\n", "The CSV file \"f.csv\" holds 2 fields on line 3; its header names 3 columns."},
    {"too_many_fields", "a,b\n1,2,3\n", "The CSV file \"f.csv\" holds 3 fields on line 2; its header names 2 columns."},
    {"text_in_numbers", "a,b\n1,2\nx,3\n", "The CSV file \"f.csv\" holds \"x\" in column \"a\" on line 3, whose values are numbers."},
    {"number_in_names", "a,b\nx,2\n3,3\n",
     "The CSV file \"f.csv\" holds the number \"3\" in column \"a\" on line 3, whose values are names."},
    {"infinite", "a\n1e39\n", "The CSV file \"f.csv\" holds \"1e39\" in column \"a\" on line 2, which is not a finite number."},
    {"nan", "a\nnan\n", "The CSV file \"f.csv\" holds \"nan\" in column \"a\" on line 2, which is not a finite number."},
    {"unclosed_quote", "a,b\n1,\"open\n2,3\n", "The CSV file \"f.csv\" has a quoted field opened on line 2 that is never closed."},
    {"text_after_quote", "a,b\n1,\"x\"y\n", "The CSV file \"f.csv\" holds text after the closing quote of a field on line 2."},
    {"duplicate_name", "a,b,a\n1,2,3\n", "The CSV file \"f.csv\" names the column \"a\" twice in its header (line 1)."},
    {"empty_name", "a,,c\n1,2,3\n", "The CSV file \"f.csv\" names no column 2 in its header (line 1)."},
};

TEST(CsvReader, RefusesWithFileAndLineAndKeepsTheDataSet) {
  for (const ErrorCase& c : kErrors) {
    SCOPED_TRACE(c.name);
    NamedDataSet data;
    // A marker in the caller's data set: a refused read must leave it there, so a failed load
    // cannot damage data already held.
    data.relation = "kept";
    std::istringstream in(c.text);
    const Status status = ReadCsvFile(in, "f.csv", data);
    ASSERT_FALSE(status.ok());
    EXPECT_EQ(status.message().text, c.message);
    EXPECT_EQ(data.relation, "kept");
  }
}

TEST(CsvReader, RefusesHugeFields) {
  // One character over the limit. The message checked below spells the limit out as 65536, so
  // changing the constant means changing that text too.
  const std::string text = "a\n" + std::string(kMaxNamedFieldText + 1, 'x') + "\n";
  Status status = Status::Ok();
  Read(text, &status);
  ASSERT_FALSE(status.ok());
  EXPECT_EQ(status.message().text, "The CSV file \"f.csv\" holds a field longer than 65536 characters on line 2.");
}

TEST(CsvReader, WrittenTextReadsBackTheSame) {
  // The comma lies inside a quoted name, so the semicolon is still found as the separator. The
  // quoted " c" keeps its leading blank, and the bare ? in the first column is missing while the
  // quoted one in the second is a name.
  const NamedDataSet data = Read("\"x,1\";b;\" c\"\n1.5;\"q\"\"uote\";\n;\"two\nlines\";7\n?;\"?\";-0\n");
  std::ostringstream out;
  ASSERT_TRUE(WriteCsv(out, data));
  const NamedDataSet back = Read(out.str());
  EXPECT_EQ(back.attributes, data.attributes);
  ASSERT_EQ(back.values.size(), data.values.size());
  for (std::size_t i = 0; i < data.values.size(); ++i) {
    // Missing cells are matched through IsMissing, and only the others by equality.
    EXPECT_TRUE((IsMissing(back.values[i]) && IsMissing(data.values[i])) || back.values[i] == data.values[i]) << i;
  }
}

}  // namespace
}  // namespace velk

namespace velk {
namespace {

// What a value is taken for: quoted fields are names, spellings of infinity
// and NaN are names where names are, hexadecimal is text (as Python's
// float() and Weka take them).
struct ValueCase {
  const char* name;
  const char* text;
  AttributeKind kind;  // of column "a"
  // Distinct values of column "a" in order of first appearance, spelled as in the text; empty when
  // the column is numeric.
  std::vector<std::string> values;
};

const ValueCase kValues[] = {
    {"quoted_number_is_a_name", "a,b\n\"1\",2\n\"2\",3\n", AttributeKind::Nominal, {"1", "2"}},
    {"quoted_after_a_name", "a,b\nx,2\n\"3\",3\n", AttributeKind::Nominal, {"x", "3"}},
    {"nan_and_inf_among_names", "a,b\nnan,1\nNan,2\ninf,3\nInfinity,4\nx,5\n", AttributeKind::Nominal,
     {"nan", "Nan", "inf", "Infinity", "x"}},
    {"names_after_nan", "a,b\n-inf,1\nlow,2\n", AttributeKind::Nominal, {"-inf", "low"}},
    {"hexadecimal_is_text", "a,b\n0x10,1\n0x1p3,2\n", AttributeKind::Nominal, {"0x10", "0x1p3"}},
    {"numbers_stay_numbers", "a,b\n1e5,1\n.5,2\n-0,3\n", AttributeKind::Numeric, {}},
};

TEST(CsvValues, TakesNamesAsWritten) {
  for (const ValueCase& c : kValues) {
    SCOPED_TRACE(c.name);
    Status status = Status::Ok();
    const NamedDataSet data = Read(c.text, &status);
    ASSERT_TRUE(status.ok()) << status.message().text;
    EXPECT_EQ(data.attributes[0].kind, c.kind);
    EXPECT_EQ(data.attributes[0].values, c.values);
  }
}

// Dialects beyond RFC 4180, and files that are not what they seem.
const ErrorCase kDialectErrors[] = {
    {"nan_among_numbers", "a\n1\nnan\n",
     "The CSV file \"f.csv\" holds \"nan\" in column \"a\" on line 3, which is not a finite number."},
    {"inf_before_numbers", "a\ninf\n2\n",
     "The CSV file \"f.csv\" holds \"inf\" in column \"a\" on line 2, which is not a finite number."},
    {"utf16_bom_le", kUtf16LittleEndian,
     "The CSV file \"f.csv\" is a UTF-16 text (it starts with a UTF-16 byte-order mark); save it as UTF-8.",
     sizeof kUtf16LittleEndian - 1},
    {"utf16_bom_be", kUtf16WithBom,
     "The CSV file \"f.csv\" is a UTF-16 text (it starts with a UTF-16 byte-order mark); save it as UTF-8.",
     sizeof kUtf16WithBom - 1},
    {"utf16_without_bom", kUtf16WithoutBom,
     "The CSV file \"f.csv\" holds NUL bytes in its header (line 1), as a UTF-16 text does; save it as UTF-8.",
     sizeof kUtf16WithoutBom - 1},
    {"decimal_comma", "a;b\n1,5;2\n",
     "The CSV file \"f.csv\" holds \"1,5\" in column \"a\" on line 2, which looks like a number with a decimal "
     "comma. Numbers are read with a decimal point: save the file with '.' decimals (a spreadsheet set to a locale "
     "with ',' decimals writes them in ';'-separated files), or quote the field to take it as a name."},
    {"header_quote_never_closed", "a,\"b,c\n1,2,3\n",
     "The CSV file \"f.csv\" has a quote in its header (line 1) that is never closed."},
    {"header_over_lines_then_ragged", "a,\"b\nx\ny\"\n1,2,3\n",
     "The CSV file \"f.csv\" holds 3 fields on line 4; its header names 2 columns. The header spans lines 1 to 3: "
     "a quote in it may not be closed."},
};

TEST(CsvDialects, RefusesNamingTheCause) {
  for (const ErrorCase& c : kDialectErrors) {
    SCOPED_TRACE(c.name);
    NamedDataSet data;
    data.relation = "kept";
    // A string built from the pointer alone ends at the first NUL: the UTF-16 text without a mark
    // would shrink to "a" and look like a plain header.
    const std::string text = c.length != 0 ? std::string(c.text, c.length) : std::string(c.text);
    std::istringstream in(text);
    const Status status = ReadCsvFile(in, "f.csv", data);
    ASSERT_FALSE(status.ok());
    EXPECT_EQ(status.message().text, c.message);
    EXPECT_EQ(data.relation, "kept");
  }
}

TEST(CsvDialects, SniffsTheHeaderAndHonoursASeparatorLine) {
  struct Case {
    const char* name;
    const char* text;
    long firstLine;
  };
  // In the last case the separator line must win: split at commas the header gives "a;b", "c" and
  // "class", the three columns expected, while semicolons would give two.
  const Case cases[] = {
      {"blank_first_line", "\na;b;class\n1;2;x\n", 3},
      {"blank_lines_with_spaces", "  \r\n\r\na;b;class\r\n1;2;x\r\n", 4},
      {"excel_separator_line", "sep=;\na;b;class\n1;2;x\n", 3},
      {"separator_line_names_tab", "sep=\t\na\tb\tclass\n1\t2\tx\n", 3},
      {"separator_line_against_the_header", "sep=,\na;b,c,class\n1,2,x\n", 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Status status = Status::Ok();
    const NamedDataSet data = Read(c.text, &status);
    ASSERT_TRUE(status.ok()) << status.message().text;
    ASSERT_EQ(data.attributes.size(), 3u);
    EXPECT_EQ(data.attributes[2].name, "class");
    ASSERT_EQ(data.rows(), 1u);
    EXPECT_EQ(data.lines[0], c.firstLine);
  }
}

TEST(CsvValues, TheSchemasKindsDecide) {
  // Each kind goes against what the text suggests: grade holds bare numbers yet must become names,
  // and w holds a quoted 2.5 yet must become a number.
  const CsvColumnKinds kinds = {{"grade", AttributeKind::Nominal}, {"w", AttributeKind::Numeric}};
  std::istringstream in("grade,w,other\n1,\"2.5\",3\n2,4,4\n");
  NamedDataSet data;
  ASSERT_TRUE(ReadCsvFile(in, "f.csv", data, &kinds).ok());
  EXPECT_EQ(data.attributes[0].kind, AttributeKind::Nominal);
  EXPECT_EQ(data.attributes[0].values, (std::vector<std::string>{"1", "2"}));
  EXPECT_EQ(data.attributes[1].kind, AttributeKind::Numeric);
  EXPECT_EQ(data.at(0, 1), 2.5);
  // A column the schema does not name is typed by its values.
  std::istringstream mixed("grade,w,other\n1,2,3\n2,4,\"4\"\n");
  // The bare 3 makes "other" a column of numbers, and the quoted "4" is then a name among them.
  EXPECT_FALSE(ReadCsvFile(mixed, "f.csv", data, &kinds).ok());
}

TEST(CsvValues, ExportedNominalNumbersReadBackAsNames) {
  NamedDataSet data;
  data.attributes = {{"grade", AttributeKind::Nominal, {"1", "2", "3"}},
                     {"odd", AttributeKind::Nominal, {"nan", "inf", "0x10"}},
                     {"x", AttributeKind::Numeric, {}},
                     {"class", AttributeKind::Nominal, {"1", "2"}}};
  // Two rows of four cells, with indices in the nominal columns: the second row's 2, 2, 1.5, 1
  // stands for "3", "0x10", 1.5 and "2".
  data.values = {0, 0, 0.5, 0, 2, 2, 1.5, 1};
  data.lines = {2, 3};
  std::ostringstream out;
  ASSERT_TRUE(WriteCsv(out, data));
  // Names that would otherwise be taken for numbers are quoted, nan included. 0x10 needs no quotes
  // because the reader takes hexadecimal as text.
  EXPECT_EQ(out.str(), "grade,odd,x,class\r\n\"1\",\"nan\",0.5,\"1\"\r\n\"3\",0x10,1.5,\"2\"\r\n");
  const NamedDataSet back = Read(out.str());
  EXPECT_EQ(back.attributes[0].kind, AttributeKind::Nominal);
  // Only values that occur in a row survive the trip. No row uses "2", so "3" moves from index 2
  // to index 1; indices from before the export must not be applied to the data read back.
  EXPECT_EQ(back.attributes[0].values, (std::vector<std::string>{"1", "3"}));
  EXPECT_EQ(back.attributes[1].values, (std::vector<std::string>{"nan", "0x10"}));
  // Both class values occur, in their original order, so here the whole attribute is equal.
  EXPECT_EQ(back.attributes[3], data.attributes[3]);
}

}  // namespace
}  // namespace velk
