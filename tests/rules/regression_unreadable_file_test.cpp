// A rule file that cannot be read — a folder bearing its name, or a file
// whose reading fails part-way (here a link to /proc/self/mem, whose first
// page gives an I/O error) — must be refused like a missing file: a failure
// naming it and nothing appended, never an exception out of the stream's
// buffer that ends the process.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "rules/rule_import.h"
#include "store/instance_file.h"
#include "tests/support/test_support.h"

namespace velk {
namespace {

using velk::testing::MakeUnreadable;
using velk::testing::TempDir;
using velk::testing::Unreadable;

class RegressionUnreadableFile : public ::testing::TestWithParam<bool> {};

TEST_P(RegressionUnreadableFile, RuleFileIsRefusedAndNothingIsAppended) {
  const bool folder = GetParam();
  TempDir dir;
  if (!MakeUnreadable(dir.File("x.rul"), folder ? Unreadable::Folder : Unreadable::ReadError)) {
    GTEST_SKIP() << "no /proc/self/mem";
  }
  Workbench wb;
  std::istringstream sample("# In 2 Out 1 N 2  1 2 3  4 5 6");
  ASSERT_TRUE(ReadInstanceFile(wb, sample, "sample.net").ok());
  wb.settings.LEARN_MODE = LearnMode::Velk2;
  wb.settings.InstancesBeforeImport = 7;

  const Status status = ImportRules(wb, dir.File("x"));
  ASSERT_FALSE(status.ok());
  EXPECT_NE(status.message().text.find("x.rul"), std::string::npos) << status.message().text;
  EXPECT_EQ(wb.table.NumInstances, 2u);
  EXPECT_EQ(wb.settings.InstancesBeforeImport, 7u);
}

INSTANTIATE_TEST_SUITE_P(Kinds, RegressionUnreadableFile, ::testing::Bool(),
                         [](const auto& info) { return std::string(info.param ? "folder" : "read_error"); });

}  // namespace
}  // namespace velk
