// Batch lists whose names lead to something that is not an instance file: a
// folder named like the list or like a data set, a name holding a NUL (which
// a path would cut short, so that the list's own folder is opened), and a
// list or data set whose reading fails part-way (a link to /proc/self/mem,
// whose first page gives an I/O error).
// Each is refused with a failure, nothing is trained and nothing written
// beside the list, and the process goes on.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>

#include "experiments/batch_training.h"
#include "store/instance_file.h"
#include "tests/support/test_support.h"

namespace velk {
namespace {

using velk::testing::TempDir;
using velk::testing::WriteFile;

struct ListCase {
  const char* name;
  std::string list;  // "": the list is a folder; "mem": a link to /proc/self/mem
};

const ListCase kListCases[] = {
    {"list_is_a_folder", ""},
    {"list_read_error", "mem"},
    {"data_set_is_a_folder", "1\nfolder\n"},
    {"data_set_read_error", "1\nmem\n"},
    {"name_holds_a_nul", std::string("1\n\0x\n", 5)},
    {"name_is_only_a_nul", std::string("1\n\0\n", 4)},
};

class RegressionBatchList : public ::testing::TestWithParam<ListCase> {};

TEST_P(RegressionBatchList, IsRefusedAndTrainsNothing) {
  const ListCase& c = GetParam();
  TempDir dir;
  if (!std::filesystem::exists("/proc/self/mem")) GTEST_SKIP() << "no /proc/self/mem";
  std::filesystem::create_directory(dir.File("folder.net"));
  std::filesystem::create_symlink("/proc/self/mem", dir.File("mem.net"));
  if (c.list.empty()) {
    std::filesystem::create_directory(dir.File("runs.bat"));
  } else if (c.list == "mem") {
    std::filesystem::create_symlink("/proc/self/mem", dir.File("runs.bat"));
  } else {
    WriteFile(dir.File("runs.bat"), c.list);
  }
  Workbench wb;
  std::istringstream sample("# In 2 Out 1 N 2  1 2 3  4 5 6");
  ASSERT_TRUE(ReadInstanceFile(wb, sample, "sample.net").ok());
  const InstanceTable before = wb.table;

  std::string listName = dir.File("runs");
  const Status status = BatchTrain(wb, listName, dir.File("result"));
  EXPECT_FALSE(status.ok());
  EXPECT_EQ(wb.table.NumInstances, before.NumInstances);
  EXPECT_EQ(wb.table.inputValues, before.inputValues);
  // Nothing trained, so no log or model beside the list or in its folder.
  for (const auto& entry : std::filesystem::recursive_directory_iterator(dir.path())) {
    const std::string file = entry.path().filename().string();
    EXPECT_FALSE(file.ends_with(".log") || file.ends_with(".sav")) << file;
  }
}

INSTANTIATE_TEST_SUITE_P(Lists, RegressionBatchList, ::testing::ValuesIn(kListCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace velk
