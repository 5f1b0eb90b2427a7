// Whole sessions in the real window: commands chosen from the menu, file
// dialogs answered by the test, parameter dialogs operated through their
// widgets, boxes and viewer launches recorded; then start-up and "Exit".
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include <deque>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "shell/application.h"
#include "shell/command_numbers.h"
#include "shell/file_selection.h"
#include "shell/qt/dialogs.h"
#include "shell/qt/qt_user_interface.h"
#include "tests/support/test_support.h"

namespace velk {
namespace {

using velk::testing::FileExists;
using velk::testing::TempDir;

/// Clicks a radio button on its indicator (a click beside its text misses).
void ClickRadio(QRadioButton* button) {
  // ASSERT_NE ends this helper alone, so a missing button records a failure here and the caller's
  // dialog code carries on.
  ASSERT_NE(button, nullptr);
  // Six pixels from the left edge, at half height: a button 20 pixels high is clicked at (6, 10).
  QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(6, button->height() / 2));
}

/// Counts the paints of a widget.
class PaintCounter final : public QObject {
 public:
  bool eventFilter(QObject*, QEvent* event) override {
    // The comparison yields 0 or 1, so other events leave the count unchanged.
    paints += event->type() == QEvent::Paint;
    // Returning false passes the event on; returning true would swallow it, and the watched widget
    // would no longer paint.
    return false;
  }
  int paints = 0;
};

/// One running window with its services' answers scripted.
struct WindowSession {
  // The recorders and the command handler are installed before Start(), so a box or dialog raised
  // during start-up is already caught. The setup path also has to be known by then. The lambdas
  // capture this, which ties them to the object's address: keep a session where it was
  // constructed.
  explicit WindowSession(const std::string& setupPath) : ui(window), app(ui) {
    app.SetStartupSetupPath(setupPath);
    ui.SetFileChooser([this](FileKind kind, const QString& filter, const QString&) -> std::optional<std::string> {
      asked.push_back((kind == FileKind::Open ? "open " : "save ") + filter.toStdString());
      // An empty queue stands for a cancelled dialog. A test therefore queues one answer per
      // expected dialog, in the order the dialogs come up, before it chooses the command.
      if (answers.empty()) return std::nullopt;
      std::optional<std::string> answer = answers.front();
      answers.pop_front();
      return answer;
    });
    ui.SetMessageSink([this](const Message& m) { messages.push_back(m); });
    // A launch without a file is recorded as an empty string, so it still counts as an entry.
    ui.SetViewerSink([this](const std::optional<std::string>& path) { opened.push_back(path.value_or("")); });
    window.SetCommandHandler([this](int number) { app.DispatchCommand(number); });
    window.show();
    app.Start();
  }

  /// Chooses a menu item as the user would.
  void Choose(int number) {
    QAction* action = window.action(number);
    // The failure message carries the command number, because the assertion is shared by every
    // caller.
    ASSERT_NE(action, nullptr) << number;
    ASSERT_TRUE(action->isEnabled());
    // trigger() calls the connected handler directly and comes back when the command has finished,
    // modal dialogs included. Tests can therefore check results on the next line.
    action->trigger();
  }

  // Members are constructed in this order, and the order matters: ui takes the window and app
  // takes ui.
  MainWindow window;
  QtUserInterface ui;
  Application app;
  // Taken from the front. A std::nullopt in the queue cancels one dialog while later ones still
  // get their answers.
  std::deque<std::optional<std::string>> answers;
  std::vector<std::string> asked;
  std::vector<Message> messages;
  std::vector<std::string> opened;
};

/// Operates the next modal dialog through its widgets, then presses OK.
void AnswerNextDialog(std::function<void(FixedDialog&)> operate, QString* seen = nullptr) {
  // The timer belongs to the application, so it goes at the latest with it.
  auto* timer = new QTimer(qApp);
  QElapsedTimer started;
  started.start();
  // Captured by copy, because the function returns long before the first tick. Only the pointer
  // seen is copied, so the caller's string has to live until the dialog has been answered.
  QObject::connect(timer, &QTimer::timeout, timer, [=] {
    // The cast gives null both when no modal widget is up and when the modal widget is of another
    // kind; either way the timer keeps polling.
    auto* dialog = qobject_cast<FixedDialog*>(QApplication::activeModalWidget());
    if (!dialog && started.elapsed() < 5000) return;
    // Stopped before the dialog is operated, so that events handled during the typing cannot bring
    // a second tick in here.
    timer->stop();
    timer->deleteLater();
    // After five seconds without a dialog the timer gives up quietly. seen then stays empty, and
    // the caller's comparison with the dialog's name fails.
    if (!dialog) return;
    if (seen) *seen = dialog->objectName();
    operate(*dialog);
    // Closing the dialog lets the command that opened it continue.
    QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("ok")), Qt::LeftButton);
  });
  // Ticks are delivered by the modal dialog's own event loop. The helper must be called before the
  // command, since the command blocks until the dialog closes.
  timer->start(5);
}

// Replaces the content of a line edit key by key, so whatever the box does with single keystrokes
// applies as it would for a user. The selection makes the first key overwrite the old text; an
// empty text would type nothing and leave the old content.
void Type(FixedDialog& dialog, const char* box, const char* text) {
  auto* edit = dialog.findChild<QLineEdit*>(QString(box));
  ASSERT_NE(edit, nullptr) << box;
  edit->selectAll();
  QTest::keyClicks(edit, QString(text));
}

// Gives each test a fresh directory with its own copies of the samples. Files written beside the
// data, such as iris.log, land there and not among the samples.
class WindowSessionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // copy_file without options throws if the target exists, so this relies on the directory being
    // new.
    std::filesystem::copy_file(velk::testing::SamplePath("iris.net"), dir.File("iris.net"));
    std::filesystem::copy_file(velk::testing::SamplePath("iris.tes"), dir.File("iris.tes"));
  }
  TempDir dir;
};

// One continuous session: the indexes into messages and the history numbers depend on all the
// steps before them, so a step added in the middle shifts the later expectations.
TEST_F(WindowSessionTest, CreateTrainCheckAccuracyThroughTheMenu) {
  WindowSession s(dir.File("velk.stp"));
  PaintCounter paints;
  // The counter is declared after the session and is destroyed first; Qt then drops it from the
  // view's filters by itself.
  s.window.progressView().installEventFilter(&paints);

  s.Choose(kDisplayInfoCommand);
  EXPECT_TRUE(s.window.action(kDisplayInfoCommand)->isChecked());
  EXPECT_EQ(s.app.workbench().settings.DisplayInfo, 1);

  // Queued before the command is chosen, because the dialog is asked while Choose() is still
  // running.
  s.answers.push_back(dir.File("iris.net"));
  s.Choose(kCreateCommand);
  ASSERT_EQ(s.messages.size(), 1u);
  EXPECT_EQ(s.messages[0], (Message{"Created Instances.", "Success", MessageIcon::Warning}));
  EXPECT_EQ(s.asked, (std::vector<std::string>{
                         "open Instances(*.NET) (*.net);;Data with names(*.CSV;*.ARFF) (*.csv *.arff)"}));
  EXPECT_EQ(s.app.workbench().table.NumInstances, 150u);

  // Show Files is on by default: the log opens in the viewer after the box.
  paints.paints = 0;
  s.Choose(kTrainCommand);
  EXPECT_GT(paints.paints, 0);  // drawn while the command ran
  ASSERT_EQ(s.messages.size(), 2u);
  EXPECT_EQ(s.messages[1].caption, "Training Results (VELK-1) for iris");
  // rfind with start position 0 can match at the very beginning or not at all, which makes it a
  // "starts with" test. What follows the first line is left unchecked.
  EXPECT_EQ(s.messages[1].text.rfind("Trained Instances iris in\n", 0), 0u) << s.messages[1].text;
  EXPECT_EQ(s.opened, (std::vector<std::string>{dir.File("iris.log")}));
  EXPECT_TRUE(FileExists(dir.File("iris.log")));
  // 9101 is the number of the history item for the first training; the accuracy check gets 8101 in
  // the same way.
  QAction* trained = s.window.action(9101);
  ASSERT_NE(trained, nullptr);
  EXPECT_EQ(trained->text(), QStringLiteral("iris (VELK-1)"));
  EXPECT_EQ(s.window.historyMenu(HistoryMenu::Instances)->actions().back(), trained);

  s.answers.push_back(dir.File("iris.tes"));
  // Given without an extension: the report is later found as iris-result.out and the matrix as
  // iris-result.matrix.csv.
  s.answers.push_back(dir.File("iris-result"));
  s.Choose(kCheckAccuracyCommand);
  EXPECT_EQ(s.asked.back(), "save Output(*.OUT) (*.out)");
  // One accuracy check shows two boxes, so the count goes from 2 to 4.
  ASSERT_EQ(s.messages.size(), 4u);
  EXPECT_EQ(s.messages[2].caption, "Accuracy Results (VELK-1) for iris");
  EXPECT_NE(s.messages[2].text.find("Patterns tested: 150\n"), std::string::npos) << s.messages[2].text;
  // The confusion matrix and the per-class figures follow the result.
  EXPECT_EQ(s.messages[3].caption, "Class Figures for iris");
  EXPECT_EQ(s.messages[3].text.rfind("Confusion matrix (rows: actual class, columns: predicted class):\n", 0), 0u)
      << s.messages[3].text;
  EXPECT_TRUE(FileExists(dir.File("iris-result.matrix.csv")));
  EXPECT_EQ(s.opened.back(), dir.File("iris-result.out"));
  EXPECT_TRUE(FileExists(dir.File("iris-result.out")));
  ASSERT_NE(s.window.action(8101), nullptr);
  EXPECT_EQ(s.window.action(8101)->text(), QStringLiteral("iris (VELK-1)"));
  EXPECT_EQ(s.window.historyMenu(HistoryMenu::Test)->actions().back(), s.window.action(8101));

  // The history items show their records again.
  s.Choose(9101);
  s.Choose(8101);
  // Two more boxes, 4 + 2 = 6. The accuracy item repeats its result box but not the class figures
  // that came after it.
  ASSERT_EQ(s.messages.size(), 6u);
  EXPECT_EQ(s.messages[4], s.messages[1]);
  EXPECT_EQ(s.messages[5], s.messages[2]);

  // Each command clears the display when it ends and leaves the window idle.
  const QImage picture = s.window.progressView().picture();
  EXPECT_EQ(picture.pixelColor(300, 137), kBackgroundGrey);
  EXPECT_FALSE(s.ui.busy());
  // Qt returns null when its stack of override cursors is empty, so every cursor set during the
  // commands has been restored.
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(WindowSessionTest, ACancelledFileDialogShowsTheFailureBox) {
  WindowSession s(dir.File("velk.stp"));
  // No answer is queued, so the chooser returns std::nullopt, as a cancelled dialog does.
  s.Choose(kCreateCommand);
  ASSERT_EQ(s.messages.size(), 1u);
  EXPECT_EQ(s.messages[0], (Message{"Can not Create Instances.", "Failure", MessageIcon::Warning}));
  EXPECT_FALSE(s.ui.busy());
}

// One run of a parameter dialog. operate works on the open dialog before OK is pressed; check sees
// the settings after the command has returned.
struct ParameterCase {
  // Becomes the suffix of the test's name, so it has to be unique and made of letters, digits and
  // underscores.
  const char* name;
  int command;
  // Compared with the object name of the dialog that came up.
  const char* resource;
  std::function<void(FixedDialog&)> operate;
  std::function<void(const Settings&)> check;
};

// The table is built on the first call and shared afterwards. The batch cases surround the
// accepted range: 0, -3 and 10000 all end as 1, while 9999 is kept.
const std::vector<ParameterCase>& ParameterCases() {
  static const std::vector<ParameterCase> cases = {
      {"learning_fallbacks", kLearningCommand, "SetLearnParamBox",
       [](FixedDialog& d) {
         // Text that is no number ends as 0. The out-of-range -1 and 2 end as 0.05 and 0.001, the
         // same figures the dialog opens with in learning_shows_six_digits.
         Type(d, "edit1003", "no number");
         Type(d, "edit1004", "-1");
         Type(d, "edit1005", "2");
       },
       [](const Settings& s) {
         EXPECT_EQ(s.ALPHA, 0.0);
         EXPECT_EQ(s.DELTA, 0.05);
         EXPECT_EQ(s.EPSILON, 0.001);
       }},
      {"learning_limits_accepted", kLearningCommand, "SetLearnParamBox",
       [](FixedDialog& d) {
         // Both ends of the range from 0 to 1 are valid and must not be replaced by a fallback.
         Type(d, "edit1003", "1");
         Type(d, "edit1004", "0");
         Type(d, "edit1005", "0");
       },
       [](const Settings& s) {
         EXPECT_EQ(s.ALPHA, 1.0);
         EXPECT_EQ(s.DELTA, 0.0);
         EXPECT_EQ(s.EPSILON, 0.0);
       }},
      {"learning_shows_six_digits", kLearningCommand, "SetLearnParamBox",
       [](FixedDialog& d) {
         // Nothing is typed here, so OK reads these formatted texts back; DELTA must survive the
         // trip as exactly 0.05.
         EXPECT_EQ(d.findChild<QLineEdit*>(QStringLiteral("edit1003"))->text(), QStringLiteral("1.0"));
         EXPECT_EQ(d.findChild<QLineEdit*>(QStringLiteral("edit1004"))->text(), QStringLiteral("0.050000"));
         EXPECT_EQ(d.findChild<QLineEdit*>(QStringLiteral("edit1005"))->text(), QStringLiteral("0.001000"));
       },
       [](const Settings& s) { EXPECT_EQ(s.DELTA, 0.05); }},
      {"batch_runs_zero", kBatchRunsCommand, "SetParamBox", [](FixedDialog& d) { Type(d, "edit1003", "0"); },
       [](const Settings& s) { EXPECT_EQ(s.MAX_RUNS, 1); }},
      {"batch_runs_negative", kBatchRunsCommand, "SetParamBox", [](FixedDialog& d) { Type(d, "edit1003", "-3"); },
       [](const Settings& s) { EXPECT_EQ(s.MAX_RUNS, 1); }},
      {"batch_runs_too_many", kBatchRunsCommand, "SetParamBox", [](FixedDialog& d) { Type(d, "edit1003", "10000"); },
       [](const Settings& s) { EXPECT_EQ(s.MAX_RUNS, 1); }},
      {"batch_runs_largest", kBatchRunsCommand, "SetParamBox", [](FixedDialog& d) { Type(d, "edit1003", "9999"); },
       [](const Settings& s) { EXPECT_EQ(s.MAX_RUNS, 9999); }},
      {"distance_measure", kDistanceMeasureCommand, "DMBox",
       [](FixedDialog& d) {
         // Checked first, so that the click below is known to change the choice.
         EXPECT_TRUE(d.findChild<QRadioButton*>(QStringLiteral("radio1001"))->isChecked());
         ClickRadio(d.findChild<QRadioButton*>(QStringLiteral("radio1002")));
       },
       [](const Settings& s) { EXPECT_EQ(Number(s.DistanceMeasure), 1); }},
      {"learn_mode", kLearnModeCommand, "LearnModeBox",
       [](FixedDialog& d) { ClickRadio(d.findChild<QRadioButton*>(QStringLiteral("radio1003"))); },
       [](const Settings& s) { EXPECT_EQ(Number(s.LEARN_MODE), 1); }},
      {"about", kAboutCommand, "AboutBox", [](FixedDialog&) {}, [](const Settings&) {}},
      {"contact", kQuestionsCommand, "ContactUs", [](FixedDialog&) {}, [](const Settings&) {}},
  };
  return cases;
}

class ParameterDialogTest : public ::testing::TestWithParam<ParameterCase> {
 protected:
  TempDir dir;
};

TEST_P(ParameterDialogTest, TheMenuRunsTheDialogAndTheCommandKeepsWhatIsValid) {
  const ParameterCase& c = GetParam();
  WindowSession s(dir.File("velk.stp"));
  QString seen;
  // Has to come before Choose(), which does not return while the dialog is open.
  AnswerNextDialog(c.operate, &seen);
  s.Choose(c.command);
  EXPECT_EQ(seen, QString(c.resource));
  c.check(s.app.workbench().settings);
  // Values that are not accepted are replaced without a box.
  EXPECT_TRUE(s.messages.empty());
}

// Names each instance after its case instead of a bare index.
INSTANTIATE_TEST_SUITE_P(Commands, ParameterDialogTest, ::testing::ValuesIn(ParameterCases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(WindowSessionTest, TheContextMenuOpensAbout) {
  WindowSession s(dir.File("velk.stp"));
  QString seen;
  AnswerNextDialog([](FixedDialog&) {}, &seen);
  // Triggers the action found by its object name; the context menu itself is not popped up.
  s.window.findChild<QAction*>(QStringLiteral("contextAction40001"))->trigger();
  EXPECT_EQ(seen, QStringLiteral("AboutBox"));
}

TEST_F(WindowSessionTest, ExitSavesTheSetupTheCloseBoxDoesNot) {
  const std::string setup = dir.File("velk.stp");
  {
    WindowSession s(setup);
    s.Choose(kDisplayInfoCommand);
    s.Choose(kShowFilesCommand);
    // close() returns true when the window accepted the close event.
    EXPECT_TRUE(s.window.close());
    EXPECT_FALSE(FileExists(setup));
  }
  {
    WindowSession s(setup);
    // The switches set in the first session are gone, since nothing was saved.
    EXPECT_FALSE(s.window.action(kDisplayInfoCommand)->isChecked());
    EXPECT_TRUE(s.window.action(kShowFilesCommand)->isChecked());
    s.Choose(kDisplayInfoCommand);
    s.Choose(kShowFilesCommand);
    s.Choose(kExitCommand);
    EXPECT_TRUE(s.ui.quitRequested());
    EXPECT_FALSE(s.window.isVisible());
    EXPECT_TRUE(FileExists(setup));
  }
  // The next start-up has the saved switches in force, check marks included.
  WindowSession s(setup);
  EXPECT_EQ(s.app.workbench().settings.DisplayInfo, 1);
  EXPECT_EQ(s.app.workbench().settings.ShowFiles, 0);
  EXPECT_TRUE(s.window.action(kDisplayInfoCommand)->isChecked());
  EXPECT_FALSE(s.window.action(kShowFilesCommand)->isChecked());
}

// The file dialogs of Create and Check Accuracy offer CSV and ARFF files, and
// what is chosen there is read by its names; the class is chosen in the Data
// menu's dialog.
TEST_F(WindowSessionTest, OpensCsvAndArffFilesFromItsDialogs) {
  for (const char* name : {"iris.csv", "iris.arff"}) {
    std::filesystem::copy_file(velk::testing::SamplePath(name), dir.File(name));
  }
  WindowSession s(dir.File("velk.stp"));
  s.answers.push_back(dir.File("iris.csv"));
  s.Choose(kCreateCommand);
  ASSERT_EQ(s.app.workbench().table.NumInstances, 150u);
  // Asserted because the next line dereferences the optional.
  ASSERT_TRUE(s.app.workbench().named.schema.has_value());
  // Inputs are counted from 0, so 2 is the third column.
  EXPECT_EQ(s.app.workbench().named.schema->InputName(2), "petal_length");
  s.Choose(kTrainCommand);
  s.answers.push_back(dir.File("iris.arff"));
  // This name already ends in .out. The predictions file replaces that ending and becomes
  // result.predictions.csv.
  s.answers.push_back(dir.File("result.out"));
  s.Choose(kCheckAccuracyCommand);
  EXPECT_TRUE(FileExists(dir.File("result.out")));
  EXPECT_TRUE(FileExists(dir.File("result.predictions.csv")));
  ASSERT_GE(s.asked.size(), 2u);
  // Create asked question 0 and training asked none, so question 1 is the test file of the
  // accuracy check.
  EXPECT_EQ(s.asked[1], "open Test(*.TES) (*.tes);;Data with names(*.CSV;*.ARFF) (*.csv *.arff)");

  // Builds the real dialog without showing it. Qt splits the filter text at ";;", so the two kinds
  // become two separate entries.
  auto dialog = MakeFileDialog(nullptr, FileKind::Open, QtFileFilter(FilterText(kFilterInstancesOrNamed)),
                               QString::fromStdString(dir.path().string()));
  EXPECT_EQ(dialog->nameFilters(), (QStringList{QStringLiteral("Instances(*.NET) (*.net)"),
                                                QStringLiteral("Data with names(*.CSV;*.ARFF) (*.csv *.arff)")}));

  AnswerNextDialog([](FixedDialog& d) { Type(d, "edit1003", "sepal_width"); });
  s.Choose(kClassAttributeCommand);
  EXPECT_EQ(s.app.workbench().named.options.className, "sepal_width");
}

}  // namespace
}  // namespace velk
