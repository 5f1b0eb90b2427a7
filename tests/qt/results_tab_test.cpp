// The results tab: entries newest first, selecting one shows it, copying
// puts it on the clipboard, saving writes its text and reports a failure.
#include "shell/qt/results_tab.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QSignalSpy>

#include "tests/support/test_support.h"

namespace velk {
namespace {

// Adds entries to a results tab and reads them back through its list, its text view, the clipboard
// and a saved file. Entries are numbered from 1 in the order they are added while the list runs
// the other way, so row 0 holds the highest number. Copying and saving both act on the selected
// entry, and a new entry selects itself.
TEST(ResultsTab, ListsNewestFirstAndShowsTheSelectedEntry) {
  ResultsTab tab;
  EXPECT_EQ(tab.AddEntry("Training Results (VELK-2) for iris", "Trained Instances iris"), 1);
  EXPECT_EQ(tab.AddEntry("Success", "Tested Instances."), 2);
  ASSERT_EQ(tab.list().count(), 2);
  EXPECT_TRUE(tab.list().item(0)->text().endsWith(QStringLiteral("Success")));
  EXPECT_EQ(tab.selectedEntry(), 2);
  EXPECT_EQ(tab.textView().toPlainText(), QStringLiteral("Tested Instances."));

  // With two entries, row 1 is the older one, entry 1.
  tab.list().setCurrentRow(1);
  EXPECT_EQ(tab.selectedEntry(), 1);
  EXPECT_EQ(tab.textView().toPlainText(), QStringLiteral("Trained Instances iris"));
  EXPECT_TRUE(tab.SelectEntry(2));
  EXPECT_EQ(tab.textView().toPlainText(), QStringLiteral("Tested Instances."));
  // Entry 3 does not exist, so the call reports false.
  EXPECT_FALSE(tab.SelectEntry(3));

  tab.CopySelected();
  // The caption comes first, then an empty line, then the text.
  EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("Success\n\nTested Instances."));
}

TEST(ResultsTab, SavesTheSelectedTextUnderASuggestedName) {
  velk::testing::TempDir dir;
  ResultsTab tab;
  EXPECT_FALSE(tab.SaveSelected());  // nothing selected
  tab.AddEntry("Accuracy Results (VELK-1) for iris", "Patterns tested: 150\n");
  QString suggested;
  const QString target = QString::fromStdString(dir.File("accuracy.txt"));
  tab.SetSaveChooser([&](const QString& s) -> std::optional<QString> {
    suggested = s;
    return target;
  });
  ASSERT_TRUE(tab.SaveSelected());
  // Spaces become underscores, the brackets are dropped and ".txt" is added.
  EXPECT_EQ(suggested, QStringLiteral("Accuracy_Results_VELK-1_for_iris.txt"));
  EXPECT_EQ(velk::testing::ReadFile(dir.File("accuracy.txt")), "Patterns tested: 150\n");

  QSignalSpy failed(&tab, &ResultsTab::saveFailed);
  // The folder "no" was never created, so the file can not be opened for writing and the signal
  // must follow.
  tab.SetSaveChooser([&](const QString&) { return std::optional<QString>(QString::fromStdString(dir.File("no/x.txt"))); });
  EXPECT_FALSE(tab.SaveSelected());
  EXPECT_EQ(failed.count(), 1);
  tab.SetSaveChooser([](const QString&) { return std::optional<QString>(); });
  EXPECT_FALSE(tab.SaveSelected());
  EXPECT_EQ(failed.count(), 1);  // a cancel is no failure
}

}  // namespace
}  // namespace velk
