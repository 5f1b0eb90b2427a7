// The CSV reader: the dialects RFC 4180 and common writers produce, column
// typing, and the refusals with their file and line.
#include "store/csv_reader.h"

#include <gtest/gtest.h>

#include <sstream>

#include "store/named_data_writer.h"

namespace velk {
namespace {

NamedDataSet Read(const std::string& text, Status* status = nullptr) {
  std::istringstream in(text);
  NamedDataSet data;
  Status s = ReadCsvFile(in, "f.csv", data);
  if (status) *status = s;
  return data;
}

struct DialectCase {
  const char* name;
  const char* text;
  std::vector<std::string> names;
  // Row 0, as the reader keeps it: numbers, or nominal indices.
  std::vector<double> firstRow;
  std::size_t rows;
  std::vector<std::string> lastColumnValues;
};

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

class CsvDialect : public ::testing::TestWithParam<DialectCase> {};

TEST_P(CsvDialect, ReadsNamesKindsAndValues) {
  const DialectCase& c = GetParam();
  Status status = Status::Ok();
  const NamedDataSet data = Read(c.text, &status);
  ASSERT_TRUE(status.ok()) << status.message().text;
  ASSERT_EQ(data.attributes.size(), c.names.size());
  for (std::size_t a = 0; a < c.names.size(); ++a) EXPECT_EQ(data.attributes[a].name, c.names[a]);
  EXPECT_EQ(data.attributes[0].kind, AttributeKind::Numeric);
  EXPECT_EQ(data.attributes.back().kind, AttributeKind::Nominal);
  EXPECT_EQ(data.attributes.back().values, c.lastColumnValues);
  ASSERT_EQ(data.rows(), c.rows);
  for (std::size_t a = 0; a < c.firstRow.size(); ++a) EXPECT_EQ(data.at(0, a), c.firstRow[a]) << a;
}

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
  EXPECT_EQ(data.attributes[2].values, (std::vector<std::string>{"x", "?"}));
}

TEST(CsvReader, ValuesPassThroughSinglePrecision) {
  const NamedDataSet data = Read("a\n0.1\n");
  EXPECT_EQ(data.at(0, 0), static_cast<double>(0.1f));
}

struct ErrorCase {
  const char* name;
  const char* text;
  const char* message;
};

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
    data.relation = "kept";
    std::istringstream in(c.text);
    const Status status = ReadCsvFile(in, "f.csv", data);
    ASSERT_FALSE(status.ok());
    EXPECT_EQ(status.message().text, c.message);
    EXPECT_EQ(data.relation, "kept");
  }
}

TEST(CsvReader, RefusesHugeFields) {
  const std::string text = "a\n" + std::string(kMaxNamedFieldText + 1, 'x') + "\n";
  Status status = Status::Ok();
  Read(text, &status);
  ASSERT_FALSE(status.ok());
  EXPECT_EQ(status.message().text, "The CSV file \"f.csv\" holds a field longer than 65536 characters on line 2.");
}

TEST(CsvReader, WrittenTextReadsBackTheSame) {
  const NamedDataSet data = Read("\"x,1\";b;\" c\"\n1.5;\"q\"\"uote\";\n;\"two\nlines\";7\n?;\"?\";-0\n");
  std::ostringstream out;
  ASSERT_TRUE(WriteCsv(out, data));
  const NamedDataSet back = Read(out.str());
  EXPECT_EQ(back.attributes, data.attributes);
  ASSERT_EQ(back.values.size(), data.values.size());
  for (std::size_t i = 0; i < data.values.size(); ++i) {
    EXPECT_TRUE((IsMissing(back.values[i]) && IsMissing(data.values[i])) || back.values[i] == data.values[i]) << i;
  }
}

}  // namespace
}  // namespace velk
