// The Qt services: the program's filter texts in Qt's form, the file
// dialogs' options, message boxes' captions and icons, the busy state's
// cursor and held input, the menu services and "Exit".
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <string>

#include "shell/file_selection.h"
#include "shell/qt/qt_user_interface.h"
#include "tests/support/test_support.h"

namespace velk {
namespace {

// Checks the layer between the program and Qt in two ways: helpers that build a filter, dialog or
// box are inspected without showing anything, and the interface object is run against a real
// window. Calls that open a modal dialog block until it closes, so the answer is queued on a timer
// beforehand and runs inside the dialog's own event loop. The wait cursor belongs to the whole
// application, so each test that starts the busy state also ends it.
struct FilterCase {
  const char* name;
  std::string text;
  QString qt;
};

// Descriptions and patterns alternate, and the separator may be another character than "|".
// Semicolons between patterns become spaces, and pairs are joined by ";;". A description without a
// pattern gives nothing. The first eight rows must stay in the order of the program's filter
// numbers, because a later test indexes them.
const FilterCase kFilterCases[] = {
    {"save_instances", "Save Instances(*.SAV)|*.sav|", "Save Instances(*.SAV) (*.sav)"},
    {"instances", "Instances(*.NET)|*.net|", "Instances(*.NET) (*.net)"},
    {"classification", "Classification(*.CLS)|*.cls|", "Classification(*.CLS) (*.cls)"},
    {"test", "Test(*.TES)|*.tes|", "Test(*.TES) (*.tes)"},
    {"rules", "Rules(*.RUL)|*.rul|", "Rules(*.RUL) (*.rul)"},
    {"output", "Output(*.OUT)|*.out|", "Output(*.OUT) (*.out)"},
    {"setup", "Setup(*.STP)|*.stp|", "Setup(*.STP) (*.stp)"},
    {"batch", "Batch Instance Files(*.BAT)|*.bat|", "Batch Instance Files(*.BAT) (*.bat)"},
    {"other_separator", "Text#*.txt#", "Text (*.txt)"},
    {"two_pairs_two_patterns", "Data|*.net;*.tes|All|*|", "Data (*.net *.tes);;All (*)"},
    {"empty", "", ""},
    {"description_only", "Lonely|", ""},
};

class FilterTest : public ::testing::TestWithParam<FilterCase> {};

TEST_P(FilterTest, BecomesQtsForm) { EXPECT_EQ(QtFileFilter(GetParam().text), GetParam().qt); }

INSTANTIATE_TEST_SUITE_P(Texts, FilterTest, ::testing::ValuesIn(kFilterCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FilterTest, EveryFilterOfTheProgramTableConverts) {
  for (int id = 1; id <= 8; ++id) {
    SCOPED_TRACE(id);
    // Filter numbers start at 1 and the rows at 0, so filter 1 is compared with the first row.
    EXPECT_EQ(QtFileFilter(FilterText(id)), kFilterCases[id - 1].qt);
  }
}

TEST(FileDialog, OpenNeedsAnExistingFileSaveConfirmsOverwriting) {
  const QString start = QDir::tempPath();
  auto open = MakeFileDialog(nullptr, FileKind::Open, QStringLiteral("Test(*.TES) (*.tes)"), start);
  EXPECT_EQ(open->acceptMode(), QFileDialog::AcceptOpen);
  EXPECT_EQ(open->fileMode(), QFileDialog::ExistingFile);
  EXPECT_EQ(open->nameFilters(), QStringList{QStringLiteral("Test(*.TES) (*.tes)")});
  // Both sides are resolved to canonical paths, since the temporary folder may be reached through
  // a symbolic link.
  EXPECT_EQ(QDir(open->directory()).canonicalPath(), QDir(start).canonicalPath());
  EXPECT_TRUE(open->defaultSuffix().isEmpty());

  auto save = MakeFileDialog(nullptr, FileKind::Save, QStringLiteral("Output(*.OUT) (*.out)"), start);
  EXPECT_EQ(save->acceptMode(), QFileDialog::AcceptSave);
  EXPECT_EQ(save->fileMode(), QFileDialog::AnyFile);
  // With this option off, Qt asks before an existing file is overwritten.
  EXPECT_FALSE(save->testOption(QFileDialog::DontConfirmOverwrite));
  EXPECT_EQ(save->nameFilters(), QStringList{QStringLiteral("Output(*.OUT) (*.out)")});
  // Without a default suffix the dialog adds no extension to the name that is typed.
  EXPECT_TRUE(save->defaultSuffix().isEmpty());
}

TEST(FileDialog, ChooserGetsTheQtFilterAndTheStartFolder) {
  MainWindow window;
  QtUserInterface ui(window);
  std::vector<std::pair<QString, QString>> asked;
  // The chooser stands in for the dialog and notes what it was asked. Its fixed answer shows that
  // the result is passed on unchanged.
  ui.SetFileChooser([&](FileKind, const QString& filter, const QString& start) -> std::optional<std::string> {
    asked.emplace_back(filter, start);
    return "/data/iris.net";
  });
  EXPECT_EQ(ui.ChooseFile(FileKind::Open, "Instances(*.NET)|*.net|", "/data/"), "/data/iris.net");
  // No folder yet: the current one.
  EXPECT_EQ(ui.ChooseFile(FileKind::Save, "Output(*.OUT)|*.out|", ""), "/data/iris.net");
  // No filter text: no dialog.
  EXPECT_EQ(ui.ChooseFile(FileKind::Open, "", "/data/"), std::nullopt);
  // There were three calls but two questions, so the call with an empty filter returned before
  // reaching the chooser.
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_EQ(asked[0], std::make_pair(QStringLiteral("Instances(*.NET) (*.net)"), QStringLiteral("/data/")));
  EXPECT_EQ(asked[1], std::make_pair(QStringLiteral("Output(*.OUT) (*.out)"), QDir::currentPath()));
}

TEST(FileDialog, TheRealDialogReturnsTheFullPathOrNothing) {
  velk::testing::TempDir dir;
  // The file must exist, because an open dialog accepts existing files only.
  velk::testing::WriteFile(dir.File("iris.net"), "x");
  MainWindow window;
  QtUserInterface ui(window);
  const std::string path = dir.File("iris.net");
  // This is queued before ChooseFile blocks. With zero delay it runs as soon as the dialog's event
  // loop turns.
  QTimer::singleShot(0, [&] {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    dialog->selectFile(QString::fromStdString(path));
    // The cast is needed because accept() is protected in QFileDialog but public in QDialog; being
    // virtual, it still runs the file dialog's version.
    static_cast<QDialog*>(dialog)->accept();  // the dialog checks the name as on "Open"
  });
  EXPECT_EQ(ui.ChooseFile(FileKind::Open, "Instances(*.NET)|*.net|", dir.path().string()), path);
  // Closing the dialog counts as a cancel, so the second call must return no path.
  QTimer::singleShot(0, [&] { QApplication::activeModalWidget()->close(); });
  EXPECT_EQ(ui.ChooseFile(FileKind::Open, "Instances(*.NET)|*.net|", dir.path().string()), std::nullopt);
}

// A message icon of the program and the Qt icon expected for it.
struct BoxCase {
  MessageIcon icon;
  QMessageBox::Icon qt;
};

TEST(MessageBox, HasTheCaptionTextIconAndOneOkButton) {
  const BoxCase cases[] = {{MessageIcon::Warning, QMessageBox::Warning},
                           {MessageIcon::Information, QMessageBox::Information},
                           {MessageIcon::Error, QMessageBox::Critical}};
  for (const BoxCase& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.icon));
    // The tags in the text are deliberate: as plain text they must appear literally and not turn
    // the 2 bold.
    auto box = MakeMessageBox(nullptr, Message{"Created Instances.\n<b>2</b>", "Success", c.icon});
    EXPECT_EQ(box->icon(), c.qt);
    EXPECT_EQ(box->windowTitle(), QStringLiteral("Success"));
    EXPECT_EQ(box->text(), QStringLiteral("Created Instances.\n<b>2</b>"));
    EXPECT_EQ(box->textFormat(), Qt::PlainText);
    EXPECT_EQ(box->standardButtons(), QMessageBox::Ok);
    EXPECT_EQ(box->buttons().size(), 1);
  }
}

TEST(MessageBox, ShowMessageShowsTheBoxUntilOk) {
  MainWindow window;
  QtUserInterface ui(window);
  QString seen;
  QTimer::singleShot(0, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    ASSERT_NE(box, nullptr);
    // The texts are copied before the click, because the click ends the box and lets ShowMessage
    // return.
    seen = box->windowTitle() + QLatin1Char('|') + box->text();
    box->button(QMessageBox::Ok)->click();
  });
  ui.ShowMessage(Message{"Tested Instances.", "Success", MessageIcon::Warning});
  EXPECT_EQ(seen, QStringLiteral("Success|Tested Instances."));
}

/// Counts the presses that reach a widget.
class PressCounter final : public QObject {
 public:
  // Returning false passes the event on, so counting does not change how the widget behaves.
  bool eventFilter(QObject*, QEvent* event) override {
    presses += event->type() == QEvent::MouseButtonPress || event->type() == QEvent::KeyPress;
    return false;
  }
  int presses = 0;
};

TEST(BusyState, ShowsTheWaitCursorAndHoldsTheWindowsInputButNotADialogs) {
  MainWindow window;
  QtUserInterface ui(window);
  PressCounter counter;
  // The counter sits on the widget itself, so input stopped on its way there is not counted.
  window.progressView().installEventFilter(&counter);
  // The dialog is a child of the busy window and still has to receive its clicks.
  QDialog dialog(&window);
  auto* button = new QPushButton(QStringLiteral("OK"), &dialog);
  int clicks = 0;
  QObject::connect(button, &QPushButton::clicked, [&] { ++clicks; });

  ui.BeginBusy();
  // The busy state nests: after two starts, the first EndBusy must leave the cursor and the hold
  // in place, and the second one lifts them.
  ui.BeginBusy();
  ASSERT_NE(QApplication::overrideCursor(), nullptr);
  EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
  QTest::mouseClick(&window.progressView(), Qt::LeftButton);
  QTest::keyClick(&window.progressView(), Qt::Key_A);
  QTest::mouseClick(button, Qt::LeftButton);
  EXPECT_EQ(counter.presses, 0);
  EXPECT_EQ(clicks, 1);
  ui.EndBusy();
  EXPECT_TRUE(ui.busy());
  EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
  ui.EndBusy();
  EXPECT_FALSE(ui.busy());
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  ui.EndBusy();  // one too many does nothing
  QTest::mouseClick(&window.progressView(), Qt::LeftButton);
  // One press is counted in total, so the click and the key made while busy were not delivered
  // later.
  EXPECT_EQ(counter.presses, 1);
}

TEST(BusyState, TheWindowClosesOnlyThroughExitWhileBusy) {
  MainWindow window;
  QtUserInterface ui(window);
  window.show();
  ui.BeginBusy();
  // A refused close returns false and leaves the window visible.
  EXPECT_FALSE(window.close());
  EXPECT_TRUE(window.isVisible());
  // Quit has to get past the hold that has just refused an ordinary close.
  ui.Quit();
  EXPECT_FALSE(window.isVisible());
  // This takes the wait cursor off again, which would otherwise stay on for the tests that follow.
  ui.EndBusy();
}

TEST(BusyState, BoxesShownWhileBusyHaveTheArrow) {
  MainWindow window;
  QtUserInterface ui(window);
  ui.BeginBusy();
  // The start value is neither arrow nor wait cursor, so the check fails if the timer's code never
  // ran.
  Qt::CursorShape during = Qt::BlankCursor;
  QTimer::singleShot(0, [&] {
    during = QApplication::overrideCursor()->shape();
    qobject_cast<QMessageBox*>(QApplication::activeModalWidget())->button(QMessageBox::Ok)->click();
  });
  ui.ShowMessage(Message{"Trained", "Training Results (VELK-1) for iris", MessageIcon::Warning});
  EXPECT_EQ(during, Qt::ArrowCursor);
  // The arrow lasts as long as the box; after it the wait cursor must be back, as the busy state
  // has not ended.
  EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
  ui.EndBusy();
}

TEST(MenuServices, CheckMarksHistoryItemsDisplayAndQuit) {
  MainWindow window;
  QtUserInterface ui(window);
  ui.SetMenuCheck(MenuCheck::DisplayInfo, true);
  ui.SetMenuCheck(MenuCheck::ShowFiles, false);
  EXPECT_TRUE(window.action(kDisplayInfoCommand)->isChecked());
  EXPECT_FALSE(window.action(kShowFilesCommand)->isChecked());
  ui.AppendHistoryItem(HistoryMenu::Test, 8101, "iris (VELK-1)");
  ASSERT_NE(window.action(8101), nullptr);
  EXPECT_EQ(window.action(8101)->text(), QStringLiteral("iris (VELK-1)"));
  // The cast turns the view's address into one of its base class, so both sides point to the same
  // part of the object.
  EXPECT_EQ(&ui.display(), static_cast<ProgressDisplay*>(&window.progressView()));
  // The window is shown first, or its being hidden after Quit would prove nothing.
  window.show();
  ui.Quit();
  EXPECT_TRUE(ui.quitRequested());
  EXPECT_FALSE(window.isVisible());
}

}  // namespace
}  // namespace velk
