// Choosing the columns of a named data set: columns left out of the inputs,
// the class named wrongly (the message lists the columns), and the profile
// that flags a likely identifier.
#include <gtest/gtest.h>

#include <algorithm>

#include "store/column_profile.h"
#include "store/csv_reader.h"
#include "store/named_instances.h"
#include "store/named_table.h"
#include "tests/support/test_support.h"

namespace velk {
namespace {

NamedDataSet WithId() {
  NamedDataSet data;
  EXPECT_TRUE(ReadCsvPath(testing::FixturePath("store/data/with_id.csv"), data));
  return data;
}

Status Build(const DataOptions& options, InstanceTable& table, DataSchema& schema) {
  RowAllocation rows;
  std::size_t dropped = 0;
  return BuildNamedTable(WithId(), "with_id.csv", options, rows, table, schema, dropped);
}

TEST(IgnoredColumns, LeaveTheirColumnsOutOfTheInputsAndTheSchema) {
  DataOptions options;
  options.ignore = {"id", "weight"};
  InstanceTable table;
  DataSchema schema;
  ASSERT_TRUE(Build(options, table, schema));
  ASSERT_EQ(schema.inputs.size(), 2u);
  EXPECT_EQ(schema.inputs[0].attribute.name, "colour");
  EXPECT_EQ(schema.inputs[1].attribute.name, "size");
  EXPECT_EQ(table.NumInputs, 3u);  // colour=red, colour=blue, size
  EXPECT_EQ(table.NumInstances, 30u);

  // Without the choice every other column is an input, the identifier too.
  ASSERT_TRUE(Build(DataOptions{}, table, schema));
  EXPECT_EQ(schema.inputs.size(), 4u);
}

TEST(IgnoredColumns, AWrongNameListsTheFilesColumns) {
  const std::string columns = "its columns are \"id\", \"colour\", \"size\", \"weight\", \"class\".";
  InstanceTable table;
  DataSchema schema;
  DataOptions wrongClass;
  wrongClass.className = "species";
  const Status c = Build(wrongClass, table, schema);
  ASSERT_FALSE(c);
  EXPECT_EQ(c.message().text, "The file \"with_id.csv\" has no attribute \"species\" to be the class; " + columns);
  DataOptions wrongIgnore;
  wrongIgnore.ignore = {"ID"};
  const Status i = Build(wrongIgnore, table, schema);
  ASSERT_FALSE(i);
  EXPECT_EQ(i.message().text, "The file \"with_id.csv\" has no column \"ID\" to ignore; " + columns);
}

TEST(ColumnProfile, FlagsAColumnOfDistinctNamesOrWholeNumbersAsALikelyIdentifier) {
  const std::vector<ColumnProfile> p = ProfileColumns(WithId());
  ASSERT_EQ(p.size(), 5u);
  EXPECT_TRUE(p[0].likelyIdentifier);   // id: 101..130
  EXPECT_EQ(p[0].distinct, 30u);
  EXPECT_FALSE(p[1].likelyIdentifier);  // colour: two values
  EXPECT_EQ(p[1].kind, AttributeKind::Nominal);
  EXPECT_FALSE(p[2].likelyIdentifier);  // size: 1..5
  EXPECT_FALSE(p[3].likelyIdentifier);  // weight: fractions, a measurement even when each is its own
  EXPECT_FALSE(p[4].likelyIdentifier);

  // Too few rows to tell.
  NamedDataSet small;
  small.attributes = {NamedAttribute{"n", AttributeKind::Numeric, {}}};
  small.values = {1, 2, 3};
  small.lines = {2, 3, 4};
  EXPECT_FALSE(ProfileColumns(small)[0].likelyIdentifier);
}

TEST(ColumnProfile, CreateKeepsTheColumnsEvenWhenTheClassIsWrong) {
  testing::TempDir dir;
  Workbench wb;
  wb.named.options.className = "species";
  const std::string path = testing::FixturePath("store/data/with_id.csv");
  EXPECT_FALSE(CreateDataSet(wb, path));
  ASSERT_EQ(wb.named.columns.size(), 5u);
  EXPECT_EQ(wb.named.columnsFile, path);
}

}  // namespace
}  // namespace velk
