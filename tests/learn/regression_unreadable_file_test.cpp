// A folder that bears the name of a test or classification file must be
// refused like a missing file: a failure naming it, never an exception out of
// the stream's buffer that ends the process.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <sstream>

#include "learn/accuracy_test.h"
#include "learn/classification_run.h"
#include "store/instance_file.h"
#include "tests/support/test_support.h"

namespace velk {
namespace {

using velk::testing::TempDir;

struct FolderCase {
  const char* name;
  const char* extension;
  std::function<Status(Workbench&, const std::string&, const std::string&)> run;
};

const FolderCase kFolderCases[] = {
    {"test_file", ".tes",
     [](Workbench& wb, const std::string& in, const std::string& out) { return TestInstances(wb, in, out); }},
    {"classification_file", ".cls",
     [](Workbench& wb, const std::string& in, const std::string& out) { return ClassifyInstances(wb, in, out); }},
};

class RegressionFolderAsFile : public ::testing::TestWithParam<FolderCase> {};

TEST_P(RegressionFolderAsFile, IsRefused) {
  const FolderCase& c = GetParam();
  TempDir dir;
  std::filesystem::create_directory(dir.File(std::string("x") + c.extension));
  Workbench wb;
  std::istringstream sample("# In 2 Out 1 N 2  1 2 3  4 5 6");
  ASSERT_TRUE(ReadInstanceFile(wb, sample, "sample.net").ok());

  const Status status = c.run(wb, dir.File("x"), dir.File("report"));
  ASSERT_FALSE(status.ok());
  EXPECT_NE(status.message().text.find(std::string("x") + c.extension), std::string::npos) << status.message().text;
}

INSTANTIATE_TEST_SUITE_P(Readers, RegressionFolderAsFile, ::testing::ValuesIn(kFolderCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace velk
