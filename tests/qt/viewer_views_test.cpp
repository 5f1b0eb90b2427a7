// The window's own viewers: result files in the viewer tab, the help page in
// the help view, and what each shows when its file cannot be read.
#include <gtest/gtest.h>

#include "shell/launcher.h"
#include "shell/qt/help_view.h"
#include "shell/qt/text_file_view.h"
#include "tests/support/test_support.h"

namespace velk {
namespace {

TEST(TextFileView, ShowsTheFileAndSaysSoWhenItCannotBeRead) {
  velk::testing::TempDir dir;
  velk::testing::WriteFile(dir.File("iris.log"), "Calculating Instance Radii ...End.\n");
  TextFileView view;
  EXPECT_TRUE(view.ShowFile(QString::fromStdString(dir.File("iris.log"))));
  EXPECT_EQ(view.text(), QStringLiteral("Calculating Instance Radii ...End.\n"));
  velk::testing::WriteFile(dir.File("iris.log"), "Savings: 10.000000 Percent\n");
  EXPECT_TRUE(view.Reload());
  EXPECT_EQ(view.text(), QStringLiteral("Savings: 10.000000 Percent\n"));
  EXPECT_FALSE(view.ShowFile(QString::fromStdString(dir.File("missing.out"))));
  EXPECT_TRUE(view.text().contains(QStringLiteral("can not be read")));
}

TEST(HelpView, ShowsTheShippedHelpPage) {
  const std::optional<std::string> page = FindHelpPage();
  ASSERT_TRUE(page);
  HelpView view;
  EXPECT_TRUE(view.ShowPage(QString::fromStdString(*page)));
  EXPECT_FALSE(view.toPlainText().isEmpty());
  EXPECT_FALSE(view.ShowPage(QStringLiteral("/nonexistent/help.html")));
}

}  // namespace
}  // namespace velk
