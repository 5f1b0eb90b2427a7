// A folder that bears the name of an instance or model file must be refused
// like a missing file: a failure naming it and the table as it was, never an
// exception out of the stream's buffer that ends the process.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <sstream>

#include "store/instance_file.h"
#include "store/model_file.h"
#include "tests/support/test_support.h"

namespace velk {
namespace {

using velk::testing::TempDir;

struct FolderCase {
  const char* name;
  const char* extension;
  std::function<Status(Workbench&, const std::string&)> load;
};

const FolderCase kFolderCases[] = {
    {"instance_file", ".net", [](Workbench& wb, const std::string& base) { return CreateInstances(wb, base); }},
    {"model_file", ".sav", [](Workbench& wb, const std::string& base) { return LoadAbstractedInstances(wb, base); }},
};

class RegressionFolderAsFile : public ::testing::TestWithParam<FolderCase> {};

TEST_P(RegressionFolderAsFile, IsRefusedAndTheTableStays) {
  const FolderCase& c = GetParam();
  TempDir dir;
  std::filesystem::create_directory(dir.File(std::string("x") + c.extension));
  Workbench wb;
  std::istringstream sample("# In 2 Out 1 N 2  1 2 3  4 5 6");
  ASSERT_TRUE(ReadInstanceFile(wb, sample, "sample.net").ok());
  const InstanceTable before = wb.table;

  const Status status = c.load(wb, dir.File("x"));
  ASSERT_FALSE(status.ok());
  EXPECT_NE(status.message().text.find(std::string("x") + c.extension), std::string::npos) << status.message().text;
  EXPECT_EQ(wb.table.NumInstances, before.NumInstances);
  EXPECT_EQ(wb.table.inputValues, before.inputValues);
  EXPECT_EQ(wb.table.outputValues, before.outputValues);
}

INSTANTIATE_TEST_SUITE_P(Readers, RegressionFolderAsFile, ::testing::ValuesIn(kFolderCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace velk
