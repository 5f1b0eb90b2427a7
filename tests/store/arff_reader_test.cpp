// The ARFF reader: the forms published data sets use (quoted names, nominal
// sets, comments, sparse rows, "?"), and the refusals with file and line.
#include "store/arff_reader.h"

#include <gtest/gtest.h>

#include <sstream>

#include "store/named_data_writer.h"

namespace velk {
namespace {

// Reads ARFF texts from memory under the fixed name "f.arff", so that error messages can be
// compared whole. One long sample covers the accepted forms and is checked value by value, with
// the input line each row came from. A table of broken texts covers the refusals, each of which
// must leave the caller's data set unchanged. The last test sends the sample, extended with
// awkward values, through WriteArff and back, so reader and writer are held to the same quoting
// rules.
Status Read(const std::string& text, NamedDataSet& data) {
  std::istringstream in(text);
  return ReadArffFile(in, "f.arff", data);
}

constexpr const char* kWeather =
    "% The weather data, a comment line\n"
    "@RELATION 'weather data'\n"
    "\n"
    "@attribute outlook {sunny, overcast, 'light rain'}\n"
    "@Attribute \"temperature (F)\" NUMERIC   % the comment ends the line\n"
    "@attribute humidity real\n"
    "@attribute windy integer\n"
    "@attribute 'play?' {yes,no}\n"
    "@DATA\n"
    "sunny,85,85,0,no\n"
    "'light rain' , 70 , ? , 1 , yes\n"
    "% a comment among the rows\n"
    "{0 overcast, 2 96.5, 4 yes}\n"
    "{}\n"
    "overcast 64 65 1 yes\r\n";

TEST(ArffReader, ReadsThePublishedForms) {
  NamedDataSet data;
  const Status status = Read(kWeather, data);
  ASSERT_TRUE(status.ok()) << status.message().text;
  EXPECT_EQ(data.relation, "weather data");
  ASSERT_EQ(data.attributes.size(), 5u);
  // Quotes are dropped from the stored texts. The order matters, because a row holds a nominal
  // value as its index in this list: 'light rain' is 2.
  EXPECT_EQ(data.attributes[0].values, (std::vector<std::string>{"sunny", "overcast", "light rain"}));
  EXPECT_EQ(data.attributes[1].name, "temperature (F)");
  EXPECT_EQ(data.attributes[1].kind, AttributeKind::Numeric);
  EXPECT_EQ(data.attributes[4].name, "play?");
  ASSERT_EQ(data.rows(), 5u);
  // A sparse row gives 0 to each attribute it does not list, not a missing value. For a nominal
  // attribute 0 means the first value, so "{}" reads as sunny, 0, 0, 0, yes. Only the "?" in the
  // second row is missing.
  const std::vector<std::vector<double>> rows = {
      {0, 85, 85, 0, 1}, {2, 70, kMissingValue, 1, 0}, {1, 0, 96.5, 0, 0}, {0, 0, 0, 0, 0}, {1, 64, 65, 1, 0}};
  for (std::size_t r = 0; r < rows.size(); ++r) {
    for (std::size_t a = 0; a < 5; ++a) {
      SCOPED_TRACE(::testing::Message() << "row " << r << " attribute " << a);
      // Missing values go through IsMissing on both sides, so the test does not depend on whether
      // kMissingValue compares equal to itself.
      if (IsMissing(rows[r][a])) {
        EXPECT_TRUE(IsMissing(data.at(r, a)));
      } else {
        EXPECT_EQ(data.at(r, a), rows[r][a]);
      }
    }
  }
  EXPECT_EQ(data.lines, (std::vector<long>{10, 11, 13, 14, 15}));
}

struct ErrorCase {
  const char* name;
  const char* text;
  const char* message;
};

const ErrorCase kErrors[] = {
    {"no_data", "@relation r\n@attribute a numeric\n", "The ARFF file \"f.arff\" has no @data section."},
    {"string_type", "@relation r\n@attribute a string\n@data\n",
     "The ARFF file \"f.arff\" gives \"a\" the type \"string\"; the types read are numeric, real, integer and {values} on "
     "line 2."},
    {"unknown_value", "@relation r\n@attribute c {x,y}\n@data\nz\n",
     "The ARFF file \"f.arff\" holds \"z\", which is not a value of \"c\" on line 4."},
    {"too_few_values", "@relation r\n@attribute a numeric\n@attribute b numeric\n@data\n1\n",
     "The ARFF file \"f.arff\" holds 1 values; 2 attributes are declared on line 5."},
    {"too_many_values", "@relation r\n@attribute a numeric\n@data\n1,2\n",
     "The ARFF file \"f.arff\" holds more than the 1 values declared on line 4."},
    {"text_for_number", "@relation r\n@attribute a numeric\n@data\nabc\n",
     "The ARFF file \"f.arff\" holds \"abc\" for the numeric attribute \"a\" on line 4."},
    {"infinite", "@relation r\n@attribute a numeric\n@data\ninf\n",
     "The ARFF file \"f.arff\" holds \"inf\" for \"a\", which is not a finite number on line 4."},
    {"sparse_index", "@relation r\n@attribute a numeric\n@data\n{1 2}\n",
     "The ARFF file \"f.arff\" holds \"1\" where an attribute index from 0 to 0 should be on line 4."},
    {"sparse_order", "@relation r\n@attribute a numeric\n@attribute b numeric\n@data\n{1 2, 0 1}\n",
     "The ARFF file \"f.arff\" lists its sparse values out of order on line 5."},
    {"unclosed_quote", "@relation 'r\n", "The ARFF file \"f.arff\" holds a quoted text that is not closed on line 1."},
    {"duplicate_attribute", "@relation r\n@attribute a numeric\n@attribute A numeric\n@attribute a real\n",
     "The ARFF file \"f.arff\" declares the attribute \"a\" twice on line 4."},
    {"stray_text", "@relation r\nhello\n",
     "The ARFF file \"f.arff\" holds text where @relation, @attribute or @data should be on line 2."},
    {"data_first", "@data\n", "The ARFF file \"f.arff\" starts its data before any attribute on line 1."},
};

TEST(ArffReader, RefusesWithFileAndLineAndKeepsTheDataSet) {
  for (const ErrorCase& c : kErrors) {
    SCOPED_TRACE(c.name);
    NamedDataSet data;
    // A mark to recognize the old contents by; several cases fail after a new relation name has
    // already been parsed.
    data.relation = "kept";
    const Status status = Read(c.text, data);
    ASSERT_FALSE(status.ok());
    EXPECT_EQ(status.message().text, c.message);
    EXPECT_EQ(data.relation, "kept");
  }
}

TEST(ArffReader, WrittenTextReadsBackTheSame) {
  NamedDataSet data;
  // The sample ends with a line break, so the added text becomes a sixth row, with an exponent and
  // a negative zero.
  ASSERT_TRUE(Read(std::string(kWeather) + "'light rain',1e-3,-0,7,no\n", data).ok());
  // Holds a quote, a backslash, braces, a comma and a percent sign, each of which has a meaning in
  // ARFF and would break the value apart if written bare.
  data.attributes[0].values.push_back("it's \\ {odd}, 50%");
  // Points the first row's outlook at the new value: the indexes 0 to 2 were taken, so it is 3.
  // The odd text is then written in a data row as well as in the declaration.
  data.values[0] = 3;
  std::ostringstream out;
  ASSERT_TRUE(WriteArff(out, data));
  NamedDataSet back;
  const Status status = Read(out.str(), back);
  ASSERT_TRUE(status.ok()) << status.message().text << "\n" << out.str();
  EXPECT_EQ(back.relation, data.relation);
  EXPECT_EQ(back.attributes, data.attributes);
  ASSERT_EQ(back.values.size(), data.values.size());
  for (std::size_t i = 0; i < data.values.size(); ++i) {
    // Two missing values count as equal. -0 and 0 also compare equal, so the sign of a zero is not
    // checked.
    EXPECT_TRUE((IsMissing(back.values[i]) && IsMissing(data.values[i])) || back.values[i] == data.values[i]) << i;
  }
}

}  // namespace
}  // namespace velk
