// Every ARFF file Weka ships with its examples: each is read whole, or
// refused for an attribute type this reader does not take (string, date,
// relational), never for what it does take; and each written as CSV reads
// back with the same values of the same kinds.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include <sstream>

#include "store/arff_reader.h"
#include "store/csv_reader.h"
#include "store/named_data_writer.h"

namespace velk {
namespace {

// A value as its text: the nominal value's name, the number, or "?".
std::string ValueText(const NamedDataSet& data, std::size_t row, std::size_t a) {
  const double value = data.at(row, a);
  if (IsMissing(value)) return "?";
  const NamedAttribute& attribute = data.attributes[a];
  if (attribute.kind == AttributeKind::Nominal) return "'" + attribute.values[static_cast<std::size_t>(value)];
  return std::to_string(value);
}

void ExpectSameThroughCsv(const NamedDataSet& data) {
  std::ostringstream out;
  ASSERT_TRUE(WriteCsv(out, data));
  std::istringstream in(out.str());
  NamedDataSet back;
  const Status status = ReadCsvFile(in, "back.csv", back);
  ASSERT_TRUE(status.ok()) << status.message().text;
  ASSERT_EQ(back.attributes.size(), data.attributes.size());
  ASSERT_EQ(back.rows(), data.rows());
  for (std::size_t a = 0; a < data.attributes.size(); ++a) {
    EXPECT_EQ(back.attributes[a].name, data.attributes[a].name);
    for (std::size_t r = 0; r < data.rows(); ++r) {
      ASSERT_EQ(ValueText(back, r, a), ValueText(data, r, a)) << data.attributes[a].name << " row " << r;
    }
  }
}

constexpr const char* kWekaExamples = "/usr/share/doc/weka/examples";

TEST(WekaExamples, ReadsEveryArffFileOrNamesTheTypeItDoesNotTake) {
  std::error_code error;
  if (!std::filesystem::is_directory(kWekaExamples, error)) {
    GTEST_SKIP() << "Weka's examples are not installed (" << kWekaExamples << "); scripts/setup.sh --test adds them.";
  }
  int read = 0, refused = 0;
  for (const auto& entry : std::filesystem::directory_iterator(kWekaExamples)) {
    if (entry.path().extension() != ".arff") continue;
    SCOPED_TRACE(entry.path().string());
    NamedDataSet data;
    const Status status = ReadArffPath(entry.path().string(), data);
    if (status.ok()) {
      ++read;
      EXPECT_FALSE(data.attributes.empty());
      EXPECT_EQ(data.values.size(), data.rows() * data.attributes.size());
      ExpectSameThroughCsv(data);
      continue;
    }
    ++refused;
    const std::string& message = status.message().text;
    const bool typeNotTaken = message.find("the type \"string\"") != std::string::npos ||
                              message.find("the type \"date\"") != std::string::npos ||
                              message.find("the type \"relational\"") != std::string::npos;
    EXPECT_TRUE(typeNotTaken) << message;
  }
  RecordProperty("read", read);
  RecordProperty("refused", refused);
  EXPECT_GT(read, 15) << refused << " refused";
}

}  // namespace
}  // namespace velk
