// A test or classification file that cannot be read — a folder bearing its
// name, or a file whose reading fails part-way (here a link to
// /proc/self/mem, whose first page gives an I/O error) — must be refused like
// a missing file: a failure naming it, never an exception out of the
// stream's buffer that ends the process.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <sstream>

#include "learn/accuracy_check.h"
#include "learn/classification_run.h"
#include "store/instance_file.h"
#include "tests/support/test_support.h"

namespace velk {
namespace {

using velk::testing::MakeUnreadable;
using velk::testing::TempDir;
using velk::testing::Unreadable;

struct ReaderCase {
  const char* name;
  const char* extension;
  std::function<Status(Workbench&, const std::string&, const std::string&)> run;
};

const ReaderCase kReaderCases[] = {
    {"test_file", ".tes",
     [](Workbench& wb, const std::string& in, const std::string& out) {
       TestFigures figures;
       return TestInstances(wb, in, out, figures);
     }},
    {"classification_file", ".cls",
     [](Workbench& wb, const std::string& in, const std::string& out) { return ClassifyInstances(wb, in, out); }},
};

class RegressionUnreadableFile : public ::testing::TestWithParam<std::tuple<ReaderCase, Unreadable>> {};

TEST_P(RegressionUnreadableFile, IsRefused) {
  const auto& [c, kind] = GetParam();
  TempDir dir;
  const std::string file = dir.File(std::string("x") + c.extension);
  if (!MakeUnreadable(file, kind)) GTEST_SKIP() << "no /proc/self/mem";
  Workbench wb;
  std::istringstream sample("# In 2 Out 1 N 2  1 2 3  4 5 6");
  ASSERT_TRUE(ReadInstanceFile(wb, sample, "sample.net").ok());

  const Status status = c.run(wb, dir.File("x"), dir.File("report"));
  ASSERT_FALSE(status.ok());
  EXPECT_NE(status.message().text.find(std::string("x") + c.extension), std::string::npos) << status.message().text;
}

INSTANTIATE_TEST_SUITE_P(Readers, RegressionUnreadableFile,
                         ::testing::Combine(::testing::ValuesIn(kReaderCases),
                                            ::testing::Values(Unreadable::Folder, Unreadable::ReadError)),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param).name) +
                                  (std::get<1>(info.param) == Unreadable::Folder ? "_folder" : "_read_error");
                         });

}  // namespace
}  // namespace velk
