// The table's flag operations and its reshaping.
#include "store/instance_table.h"

#include <gtest/gtest.h>

namespace velk {
namespace {

// Checks the table without any file: resetting, releasing and counting on an empty table, then
// which contents outlast a change of shape or a release of the values.
TEST(InstanceTable, EmptyTableOperationsChangeNothing) {
  InstanceTable table;
  ResetInstanceFlags(table);
  ReleaseInstances(table);
  EXPECT_EQ(table.NumInstances, 0u);
  EXPECT_TRUE(table.activeFlags.empty());
  EXPECT_EQ(CountActive(table), 0u);
}

TEST(InstanceTable, ReshapeKeepsFlagsOfEarlierRowsAndZeroesValues) {
  InstanceTable table;
  table.Reshape(2, 1, 3);
  ResetInstanceFlags(table);
  table.processed(1) = 1;
  table.active(2) = 0;
  table.inputs(2)[1] = 7.0;
  // Going from three rows to two cuts off row 2, the inactive one, so both remaining rows count as
  // active. The wider rows get zeros in their new columns.
  table.Reshape(3, 2, 2);
  EXPECT_EQ(table.NumInputs, 3u);
  EXPECT_EQ(table.processed(1), 1);
  EXPECT_EQ(table.inputs(1)[2], 0.0);
  EXPECT_EQ(table.outputs(1)[1], 0.0);
  EXPECT_EQ(CountActive(table), 2u);
  Instance row = table.row(1);
  EXPECT_EQ(row.inputs.size(), 3u);
  EXPECT_EQ(row.outputs.size(), 2u);
  // A row refers to the table's own storage rather than a copy, so the addresses must match.
  EXPECT_EQ(&row.radii[0], table.radii(1));
}

TEST(InstanceTable, ReleaseKeepsCountsAndFlags) {
  InstanceTable table;
  table.Reshape(2, 1, 2);
  ResetInstanceFlags(table);
  ReleaseInstances(table);
  EXPECT_EQ(table.NumInstances, 2u);
  // The release empties the value blocks while the count stays at 2, so a nonzero count does not
  // prove that values are present.
  EXPECT_TRUE(table.inputValues.empty());
  EXPECT_EQ(table.active(1), 1);
}

}  // namespace
}  // namespace velk
