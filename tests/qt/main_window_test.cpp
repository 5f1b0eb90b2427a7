// The main window: its title, size and background, the menu built from the
// menu data with every command's action and number, the check items, the
// history items after the separators, and the context menu's "About".
#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include <string>
#include <vector>

#include "shell/command_numbers.h"
#include "shell/qt/main_window.h"

namespace velk {
namespace {

/// The menu as one line per popup: "Title: item=number, -, >Sub: ...".
QString Describe(const QMenu* menu) {
  // Walks the actions in menu order. A submenu is described by calling this function again and is
  // set in square brackets; a checkable item gets a "v" after its number. An action without a
  // number reads as 0, since that is what toInt gives for empty data.
  QStringList items;
  for (QAction* a : menu->actions()) {
    if (a->isSeparator()) {
      items << QStringLiteral("-");
    } else if (a->menu()) {
      items << QStringLiteral("[") + Describe(a->menu()) + QStringLiteral("]");
    } else {
      items << QStringLiteral("%1=%2%3").arg(a->text()).arg(a->data().toInt()).arg(a->isCheckable() ? "v" : "");
    }
  }
  return menu->title() + QStringLiteral(": ") + items.join(QStringLiteral(", "));
}

TEST(MainWindow, MenuHasEveryPopupItemNumberCheckItemAndSeparatorInOrder) {
  MainWindow window;
  QStringList popups;
  // Describe reads through the pointer at once, so each entry of the menu bar has to be a popup
  // and not a plain action.
  for (QAction* a : window.menuBar()->actions()) popups << Describe(a->menu());
  const QStringList expected = {
      "File: Edit=40024, Export Plot…=0, -, Exit=40002",
      "Instances: Create=40012, Load=40003, Save=40004, Train=40005, -, -",
      "Test: Check Accuracy=40006, Classify=40007, Cross-Validate...=40027, Tune...=40301, Use Tuned Setting...=40306, Cross-Validate Tuned...=40303, Tuning Grid...=40302, -, -",
      "Batch: Random Testing=40013, Training=40026, [Jobs: Random Testing Jobs=40201, Training Jobs=40202, "
      "Cross-Validation Jobs=40203, Run a Job=40204, Merge Jobs=40205, Job Size=40206]",
      "Rules: Extract=40008, Import=40021",
      "Data: Export=40101, Class ...=40102, Class Outputs=40103, Missing Values=40104, Input Scaling=40105",
      "Parameters: Learning=40010, Num. Batch Runs=40014, Fold Seed=40028, Learn Mode=40009, Distance Measure=40019, "
      "Display Info=40020v, Show Files=40025v, [Setup: Load=40022, Save=40023], Resources=40017, "
      "Threads=40030, [Fallback: Nearest Instance=40304, Vote of the Nearest...=40305]",
      "Help: Search for ...=40015, Memory Resources=40016, Questions and Comments ...=40018, "
      "About VELK ...=40001",
  };
  EXPECT_EQ(popups, expected);
  // By default QMenu hides separators that stand at the end or next to each other. The Instances
  // menu ends in two of them until history items arrive, so collapsing has to be off for both to
  // show.
  EXPECT_FALSE(window.historyMenu(HistoryMenu::Instances)->separatorsCollapsible());
}

TEST(MainWindow, EveryCommandHasANamedEnabledActionThatDispatchesItsNumber) {
  MainWindow window;
  std::vector<int> dispatched;
  window.SetCommandHandler([&](int n) { dispatched.push_back(n); });
  std::vector<int> numbers;
  // Goes through the numbers one by one and triggers each action. Comparing the two lists
  // afterwards shows that each trigger reached the handler exactly once, with its own number.
  for (int n = kAboutCommand; n <= kBatchTrainingCommand; ++n) {
    if (n == 40011) continue;  // no command carries this number
    SCOPED_TRACE(n);
    QAction* a = window.action(n);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->objectName(), QStringLiteral("action%1").arg(n));
    EXPECT_TRUE(a->isEnabled());
    a->trigger();
    numbers.push_back(n);
  }
  EXPECT_EQ(dispatched, numbers);
  EXPECT_EQ(window.action(40011), nullptr);
}

// Qt flips a checkable action whenever it is triggered. The window has to cancel that, so that the
// mark moves through SetCheck alone; the handler is empty to rule out any other cause. Both
// directions are tried: a click on an unchecked item and on a checked one.
TEST(MainWindow, CheckMarksFollowOnlyTheCommandsNotTheClick) {
  MainWindow window;
  window.SetCommandHandler([](int) {});
  QAction* displayInfo = window.action(kDisplayInfoCommand);
  QAction* showFiles = window.action(kShowFilesCommand);
  displayInfo->trigger();
  EXPECT_FALSE(displayInfo->isChecked());
  window.SetCheck(MenuCheck::DisplayInfo, true);
  EXPECT_TRUE(displayInfo->isChecked());
  EXPECT_FALSE(showFiles->isChecked());
  window.SetCheck(MenuCheck::ShowFiles, true);
  showFiles->trigger();
  EXPECT_TRUE(showFiles->isChecked());
  window.SetCheck(MenuCheck::ShowFiles, false);
  EXPECT_FALSE(showFiles->isChecked());
  EXPECT_TRUE(displayInfo->isChecked());
}

TEST(MainWindow, HistoryItemsFollowTheSeparatorsAndDispatchTheirNumbers) {
  MainWindow window;
  std::vector<int> dispatched;
  window.SetCommandHandler([&](int n) { dispatched.push_back(n); });
  // The items are added to the two menus in turn, to show that each menu keeps its own order:
  // Instances gets 9101 and then 9102.
  window.AppendHistoryItem(HistoryMenu::Instances, 9101, QStringLiteral("iris (VELK-1)"));
  window.AppendHistoryItem(HistoryMenu::Test, 8101, QStringLiteral("iris (VELK-2)"));
  // Qt takes a single & in a menu text as the mark of a shortcut letter. The window doubles it, so
  // the action holds "R&&D" and the menu shows R&D.
  window.AppendHistoryItem(HistoryMenu::Instances, 9102, QStringLiteral("R&D (VELK-2)"));
  EXPECT_EQ(Describe(window.historyMenu(HistoryMenu::Instances)),
            "Instances: Create=40012, Load=40003, Save=40004, Train=40005, -, -, iris (VELK-1)=9101, "
            "R&&D (VELK-2)=9102");
  EXPECT_EQ(Describe(window.historyMenu(HistoryMenu::Test)),
            "Test: Check Accuracy=40006, Classify=40007, Cross-Validate...=40027, Tune...=40301, Use Tuned Setting...=40306, Cross-Validate Tuned...=40303, Tuning Grid...=40302, -, -, iris (VELK-2)=8101");
  // Items added later are found by number just like the fixed commands.
  window.action(9102)->trigger();
  window.action(8101)->trigger();
  EXPECT_EQ(dispatched, (std::vector<int>{9102, 8101}));
}

TEST(MainWindow, ContextMenuAboutRunsTheAboutCommand) {
  MainWindow window;
  std::vector<int> dispatched;
  window.SetCommandHandler([&](int n) { dispatched.push_back(n); });
  // The context menu has an action of its own, with a name of its own. Looking up the number gives
  // the menu bar's action instead, as the last check confirms, so this one is found by name.
  auto* about = window.findChild<QAction*>(QStringLiteral("contextAction40001"));
  ASSERT_NE(about, nullptr);
  EXPECT_EQ(about->text(), QStringLiteral("About VELK ..."));
  about->trigger();
  EXPECT_EQ(dispatched, (std::vector<int>{kAboutCommand}));
  EXPECT_NE(window.action(kAboutCommand), about);
}

TEST(MainWindow, ACommandArrivingWhileOneRunsIsDropped) {
  MainWindow window;
  std::vector<int> dispatched;
  window.SetCommandHandler([&](int n) {
    dispatched.push_back(n);
    // Runs while the handler is still busy with the training command, as a click during a long run
    // would.
    if (n == kTrainCommand) window.action(kCheckAccuracyCommand)->trigger();
  });
  window.action(kTrainCommand)->trigger();
  window.action(kClassifyCommand)->trigger();
  // The inner command is dropped and not queued, since it never appears. The classify command
  // does, so the window accepts commands again once the handler has returned.
  EXPECT_EQ(dispatched, (std::vector<int>{kTrainCommand, kClassifyCommand}));
}

TEST(MainWindow, IsTitledGreyAndStartsAt640By490) {
  MainWindow window;
  EXPECT_EQ(window.windowTitle(), QStringLiteral("Velkarion"));
  EXPECT_EQ(window.geometry(), QRect(0, 0, 640, 490));
  EXPECT_EQ(window.progressView().palette().color(QPalette::Window), QColor(128, 128, 128));
  // The palette covers only the widget's own background. The picture drawn on it is filled
  // separately, so its first pixel is checked as well.
  EXPECT_EQ(window.progressView().picture().pixelColor(0, 0), QColor(128, 128, 128));
  EXPECT_EQ(window.centralWidget(), &window.progressView());
}

}  // namespace
}  // namespace velk
