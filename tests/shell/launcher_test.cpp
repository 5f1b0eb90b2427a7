// Programs started from argument vectors, the help page, and the memory figure.
#include "shell/launcher.h"

#include <gtest/gtest.h>

#include "shell/system_memory.h"

namespace velk {
namespace {

using Argv = std::vector<std::string>;

// Checks how the command line for a viewer or editor is put together, whether a program could be
// started, and how the available memory is worked out. Building the arguments, reading the memory
// text and choosing between two figures take all their input as parameters, so their cases are
// fixed. Starting programs, finding the help page and measuring memory depend on the machine that
// runs the tests.
struct ViewerCase {
  const char* name;
  std::optional<std::string> path;
  const char* visual;
  const char* editor;
  Argv argv;
};

// The visual setting goes first, then the editor, where an empty string counts as unset, and
// xdg-open serves only when there is a path. The two blanks in "code  --wait" yield no empty
// argument, and the path is added whole, blanks included.
const ViewerCase kViewers[] = {
    {"default_viewer", "/r/a b.out", nullptr, nullptr, {"xdg-open", "/r/a b.out"}},
    {"visual_split_on_blanks", "/r/x.log", "code  --wait", "vi", {"code", "--wait", "/r/x.log"}},
    {"editor_when_no_visual", "/r/x.log", "", "nano", {"nano", "/r/x.log"}},
    // A name that a shell would run stays one plain argument.
    {"name_is_never_a_command", "/r/$(rm -rf x);.out", nullptr, nullptr, {"xdg-open", "/r/$(rm -rf x);.out"}},
    {"editor_alone", std::nullopt, nullptr, "vi", {"vi"}},
    {"nothing_to_open", std::nullopt, nullptr, nullptr, {}},
};

class ViewerCommandTest : public ::testing::TestWithParam<ViewerCase> {};

TEST_P(ViewerCommandTest, BuildsArgumentVector) {
  const ViewerCase& c = GetParam();
  EXPECT_EQ(ViewerCommand(c.path, c.visual, c.editor), c.argv);
}

INSTANTIATE_TEST_SUITE_P(Table, ViewerCommandTest, ::testing::ValuesIn(kViewers),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(LauncherTest, ReportsWhetherTheProgramStarted) {
  EXPECT_TRUE(LaunchProgram({"true"}));
  EXPECT_FALSE(LaunchProgram({"velk-no-such-program-anywhere"}));
  // An empty vector is what ViewerCommand gives when there is nothing to open, so it must count as
  // not started.
  EXPECT_FALSE(LaunchProgram({}));
}

TEST(LauncherTest, FindsTheShippedHelpPage) {
  const std::optional<std::string> page = FindHelpPage();
  ASSERT_TRUE(page.has_value());
  EXPECT_NE(page->find("help.html"), std::string::npos);
}

TEST(SystemMemoryTest, ReadsMemAvailable) {
  // The kB of this text are units of 1024 bytes, so 2048 kB gives 2097152. Without a MemAvailable
  // line there is no figure, and MemTotal does not stand in for it.
  EXPECT_EQ(MemAvailableBytes("MemTotal: 100 kB\nMemFree: 5 kB\nMemAvailable:   2048 kB\n"), 2048u * 1024u);
  EXPECT_EQ(MemAvailableBytes("MemTotal: 100 kB\n"), std::nullopt);
}

TEST(SystemMemoryTest, TheSmallerFigureWinsAndIsNamed) {
  const auto limited = ChooseAvailableMemory(1000, 500);
  ASSERT_TRUE(limited);
  EXPECT_EQ(limited->bytes, 500u);
  EXPECT_NE(limited->source.find("RLIMIT_AS"), std::string::npos);
  // A missing second figure means no limit, so the first one stands alone. Only when both are
  // missing is there no result.
  const auto kernel = ChooseAvailableMemory(1000, std::nullopt);
  ASSERT_TRUE(kernel);
  EXPECT_EQ(kernel->bytes, 1000u);
  EXPECT_NE(kernel->source.find("MemAvailable"), std::string::npos);
  EXPECT_FALSE(ChooseAvailableMemory(std::nullopt, std::nullopt));
}

TEST(SystemMemoryTest, MeasuresThisProcess) {
  const auto memory = MeasureAvailableMemory();
  ASSERT_TRUE(memory);
  EXPECT_GT(memory->bytes, 0u);
}

}  // namespace
}  // namespace velk
