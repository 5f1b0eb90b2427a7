// Reducing a chosen path to a base path that names exactly the chosen file.
#include "shell/file_selection.h"

#include <gtest/gtest.h>

#include "scripted_interface.h"

namespace velk {
namespace {

// Checks how a path picked in a file dialog becomes a folder and a base path without extension,
// and how that folder carries over to the next dialog. A table covers the splitting alone. The
// dialog tests use a scripted interface that hands out the queued files and logs each request,
// with name and lastDirectory passed in and updated by the call.
struct SplitCase {
  const char* name;
  const char* path;
  const char* directory;
  const char* base;
};

// Only a dot inside the last path component can start an extension, and not when it is that
// component's first character. In "/a.b/c" the last dot comes before the last slash, so nothing is
// cut. The directory keeps its closing slash and is empty for a bare file name.
const SplitCase kSplits[] = {
    {"plain", "/data/IRIS.NET", "/data/", "/data/IRIS"},
    {"only_last_extension_goes", "/data/IRIS.DATA.NET", "/data/", "/data/IRIS.DATA"},
    {"dot_in_folder_kept", "/d/MY.DATA/IRIS.NET", "/d/MY.DATA/", "/d/MY.DATA/IRIS"},
    {"no_extension", "/out/RESULT", "/out/", "/out/RESULT"},
    {"other_extension_dropped", "/out/RESULT.TXT", "/out/", "/out/RESULT"},
    {"relative", "data/iris.net", "data/", "data/iris"},
    {"bare_file", "iris.net", "", "iris"},
    {"hidden_file_keeps_its_dot", "/h/.velk", "/h/", "/h/.velk"},
    {"folder_dot_file_without_extension", "/a.b/c", "/a.b/", "/a.b/c"},
};

class SplitChosenPathTest : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitChosenPathTest, KeepsFolderAndDropsLastExtension) {
  const ChosenPath chosen = SplitChosenPath(GetParam().path);
  EXPECT_EQ(chosen.directory, GetParam().directory);
  EXPECT_EQ(chosen.base, GetParam().base);
}

INSTANTIATE_TEST_SUITE_P(Table, SplitChosenPathTest, ::testing::ValuesIn(kSplits),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FileSelectionTest, FilterTexts) {
  EXPECT_EQ(FilterText(1), "Save Instances(*.SAV)|*.sav|");
  EXPECT_EQ(FilterText(2), "Instances(*.NET)|*.net|");
  EXPECT_EQ(FilterText(3), "Classification(*.CLS)|*.cls|");
  EXPECT_EQ(FilterText(4), "Test(*.TES)|*.tes|");
  EXPECT_EQ(FilterText(5), "Rules(*.RUL)|*.rul|");
  EXPECT_EQ(FilterText(6), "Output(*.OUT)|*.out|");
  EXPECT_EQ(FilterText(7), "Setup(*.STP)|*.stp|");
  EXPECT_EQ(FilterText(8), "Batch Instance Files(*.BAT)|*.bat|");
  // 0 and 9 lie just outside the filters 1 to 8 and give an empty text instead of a failure.
  EXPECT_EQ(FilterText(0), "");
  EXPECT_EQ(FilterText(9), "");
}

TEST(FileSelectionTest, LastDirectoryStartsTheNextDialogAndIsReplacedWhole) {
  testing::ScriptedInterface ui;
  ui.files = {"/d/A/B/first.net", "/d/X/second.out"};
  std::string name;
  std::string lastDirectory;
  ASSERT_TRUE(ChooseFileToOpen(ui, name, kFilterInstances, lastDirectory));
  ASSERT_TRUE(ChooseFileToSave(ui, name, kFilterOutput, lastDirectory));
  EXPECT_EQ(name, "/d/X/second");
  EXPECT_EQ(lastDirectory, "/d/X/");
  // The first dialog starts with no folder, the second in the folder of the first file. The final
  // "/d/X/" is shorter than "/d/A/B/", so leftovers of the old value would show.
  EXPECT_EQ(ui.calls, (std::vector<std::string>{"Open Instances(*.NET)|*.net| in ''",
                                                "Save Output(*.OUT)|*.out| in '/d/A/B/'"}));
}

TEST(FileSelectionTest, CancelChangesNothing) {
  testing::ScriptedInterface ui;
  // An empty optional stands for a cancelled dialog. Both strings hold text beforehand so that a
  // write to either would be seen.
  ui.files = {std::nullopt};
  std::string name = "kept";
  std::string lastDirectory = "/kept/";
  EXPECT_FALSE(ChooseFileToOpen(ui, name, kFilterSave, lastDirectory));
  EXPECT_EQ(name, "kept");
  EXPECT_EQ(lastDirectory, "/kept/");
}

TEST(FileSelectionTest, MissingFilterShowsNoDialog) {
  testing::ScriptedInterface ui;
  // A file is queued, so the false result comes from filter 9 and not from a lack of answers.
  ui.files = {"/x/y.net"};
  std::string name;
  std::string lastDirectory;
  EXPECT_FALSE(ChooseFileToOpen(ui, name, 9, lastDirectory));
  EXPECT_TRUE(ui.calls.empty());
}

}  // namespace
}  // namespace velk
