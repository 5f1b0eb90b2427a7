// The window around the command layer: the tabs after real commands, the
// status bar, the keyboard (shortcuts, Alt keys, Escape in a dialog), boxes'
// icons by meaning, the viewer and help fallbacks, dropped and recent files.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QChart>
#include <QComboBox>
#include <QStatusBar>
#include <QTableWidget>
#include <QXYSeries>
#include <QAreaSeries>
#include <QLineSeries>
#include <QScatterSeries>
#include <QValueAxis>
#include <QPixmap>
#include <set>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QMimeData>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <QUrl>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QTimer>
#include <QToolBar>

#include <deque>
#include <filesystem>
#include <functional>

#include "shell/application.h"
#include "shell/command_numbers.h"
#include "shell/qt/box_icon.h"
#include "shell/qt/data_tab.h"
#include "shell/qt/dialogs.h"
#include "shell/qt/feature_view.h"
#include "shell/qt/help_view.h"
#include "shell/qt/qt_user_interface.h"
#include "shell/qt/results_tab.h"
#include "shell/qt/text_file_view.h"
#include "shell/qt/status_text.h"
#include "shell/qt/plot_export.h"
#include "shell/qt/learning_curve_view.h"
#include <QImage>
#include <QFileInfo>
#include <QLegend>
#include <QLegendMarker>
#include "shell/plot/class_colours.h"
#include "shell/plot/example_classes.h"
#include "shell/plot/neighbourhood_shape.h"
#include "tests/support/test_support.h"

namespace velk {
namespace {

using velk::testing::TempDir;

/// Sets an environment variable for one test.
class ScopedEnv {
 public:
  // The old value and whether there was one are read before the variable is overwritten. qgetenv
  // returns an empty array for an unset variable as well as for an empty one, so had_ is needed to
  // tell them apart.
  ScopedEnv(const char* name, const QByteArray& value) : name_(name), old_(qgetenv(name)), had_(qEnvironmentVariableIsSet(name)) {
    qputenv(name, value);
  }
  ~ScopedEnv() {
    // A variable that was not set before is removed again, not left behind empty.
    if (had_) qputenv(name_, old_); else qunsetenv(name_);
  }

 private:
  // Only the pointer is kept, so the name must outlive the object; string literals do.
  const char* name_;
  QByteArray old_;
  bool had_;
};

// Polls every 10 ms for up to five seconds. qWait runs the event loop meanwhile, which lets
// results of started processes and queued signals arrive. The condition is evaluated once more at
// the end, so its state at the deadline decides.
bool WaitFor(const std::function<bool()>& condition) {
  QElapsedTimer timer;
  timer.start();
  while (!condition() && timer.elapsed() < 5000) QTest::qWait(10);
  return condition();
}

/// The window with its services; file dialogs answered from a queue, boxes recorded.
struct Session {
  // The file chooser, message sink, command handler, attachments and failure probe are all in
  // place before the window is shown and Start() runs. The lambdas capture this, so the session
  // must stay where it was constructed.
  explicit Session(const TempDir& dir) : ui(window), app(ui) {
    app.SetStartupSetupPath(dir.File("velk.stp"));
    ui.SetFileChooser([this](FileKind kind, const QString&, const QString&) -> std::optional<std::string> {
      asked.push_back(kind);
      // An empty queue cancels the dialog; the kind has been recorded by then, so a cancelled
      // dialog still counts in asked.
      if (answers.empty()) return std::nullopt;
      std::string a = answers.front();
      answers.pop_front();
      return a;
    });
    ui.SetMessageSink([this](const Message& m) { messages.push_back(m); });
    window.SetCommandHandler([this](int number) { app.DispatchCommand(number); });
    window.AttachWorkbench(app.workbench());
    window.AttachFigures(app.lastFigures());
    ui.ReadColumnsAgainInto(app.workbench());
    // Lets the window ask whether the last command failed, which it cannot tell from the handler,
    // since that returns nothing.
    window.SetFailureProbe([this] { return app.lastCommandFailed(); });
    window.resize(900, 600);
    window.show();
    app.Start();
  }
  // The order of construction matters: ui needs the window and app needs ui.
  MainWindow window;
  QtUserInterface ui;
  Application app;
  std::deque<std::string> answers;
  std::vector<FileKind> asked;
  std::vector<Message> messages;
};

// Supplies a fresh directory with iris.net; tests that need other samples copy them in themselves.
class WorkbenchWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::copy_file(velk::testing::SamplePath("iris.net"), dir.File("iris.net"));
  }
  TempDir dir;
};

TEST_F(WorkbenchWindowTest, TabsAndStatusBarFollowTheCommands) {
  Session s(dir);
  WorkbenchTabs& tabs = s.window.tabs();
  EXPECT_EQ(tabs.widget(0), &s.window.progressView());
  EXPECT_EQ(tabs.currentIndex(), 0);
  // An ampersand marks the Alt key of a tab: "Re&sults" answers to Alt+S and is shown without the
  // sign.
  const QStringList titles = {tabs.tabText(0), tabs.tabText(1), tabs.tabText(2), tabs.tabText(3), tabs.tabText(4)};
  EXPECT_EQ(titles, (QStringList{"Progress", "Data", "Re&sults", "Learning &Curve", "&2-D View"}));
  EXPECT_TRUE(s.window.statusText().startsWith(QStringLiteral("No data set │ VELK-1")));

  // With Show Files off the training log is not handed to a viewer, so no outside program is
  // started.
  s.app.workbench().settings.ShowFiles = 0;
  s.answers = {dir.File("iris.net")};
  // Goes through the window rather than straight to the application, so the tabs and the status
  // bar are brought up to date around the command.
  s.window.Dispatch(kCreateCommand);
  s.window.Dispatch(kTrainCommand);
  EXPECT_TRUE(s.window.statusText().startsWith(QStringLiteral("iris — 150 instances (")));

  tabs.setCurrentWidget(tabs.data());
  InstanceTableModel& model = tabs.data()->model();
  ASSERT_EQ(model.rowCount(), 150);
  int kept = 0;
  // Column 0 holds the state of a row; the comparison adds 1 for each row marked as kept.
  for (int r = 0; r < 150; ++r) kept += model.data(model.index(r, 0)).toString() == QStringLiteral("kept");
  ASSERT_EQ(s.app.resultHistory().TrainingRecordCount, 1u);
  // Kept and removed rows must make up the whole table, so the tab is checked against the training
  // record: kept = 150 - removed.
  EXPECT_EQ(static_cast<std::uint32_t>(kept), 150 - s.app.resultHistory().training[0].removedInstances);

  // Every box is a report too, newest first; a history item selects its
  // entry again instead of adding a copy.
  ResultsTab& results = tabs.results();
  ASSERT_EQ(results.count(), static_cast<int>(s.messages.size()));
  // Entries are numbered from 1 in the order they were added, even though the list shows the
  // newest first.
  EXPECT_EQ(results.title(1), QStringLiteral("Success: Created Instances."));
  EXPECT_TRUE(results.title(2).startsWith(QStringLiteral("Training Results")));
  // One box from Create and two from the training: its results and "Trained on Instances."
  ASSERT_EQ(results.count(), 3);
  s.window.Dispatch(9101);  // "Trained on Instances." came between: a new entry
  EXPECT_EQ(results.count(), 4);
  // Row 3 of four, newest first, is the oldest entry, number 1. Moving away from entry 4 lets the
  // next dispatch show that it selects the entry again.
  results.list().setCurrentRow(3);
  s.window.Dispatch(9101);
  EXPECT_EQ(results.count(), 4);
  EXPECT_EQ(results.selectedEntry(), 4);
}

// Follows a data set with column names through training and a test, then checks that the names and
// the number of misclassified rows reach the tabs unchanged.
TEST_F(WorkbenchWindowTest, ACsvDataSetShowsItsNamesAndItsTestsMarks) {
  for (const char* name : {"iris-train.csv", "iris-test.csv"}) {
    std::filesystem::copy_file(velk::testing::SamplePath(name), dir.File(name));
  }
  Session s(dir);
  s.window.KeepRecentDataSets(QString::fromStdString(dir.File("recent")));
  s.app.workbench().settings.ShowFiles = 0;
  s.app.workbench().settings.LEARN_MODE = LearnMode::Velk2;
  s.answers = {dir.File("iris-train.csv")};
  s.window.Dispatch(kCreateCommand);
  s.window.Dispatch(kTrainCommand);
  // Assigning replaces the whole queue. The first name answers the dialog for the test file, the
  // second the one for the report.
  s.answers = {dir.File("iris-test.csv"), dir.File("iris-result")};
  s.window.Dispatch(kCheckAccuracyCommand);
  ASSERT_EQ(s.app.resultHistory().AccuracyRecordCount, 1u);
  const std::uint32_t errors = s.app.resultHistory().accuracy[0].misclassified;
  // With no errors the comparison of the marked points at the end would prove nothing.
  ASSERT_GT(errors, 0u);
  // The file opened for the accuracy check does not enter the list; only the created data set
  // does.
  EXPECT_EQ(s.window.recentDataSets(), QStringList{QString::fromStdString(dir.File("iris-train.csv"))});

  WorkbenchTabs& tabs = s.window.tabs();
  tabs.setCurrentWidget(tabs.data());
  // Column 0 is the state, so the first input of the file stands in column 1.
  EXPECT_EQ(tabs.data()->model().headerData(1, Qt::Horizontal).toString(), QStringLiteral("sepal_length"));
  EXPECT_EQ(tabs.data()->classCounts().item(0, 0)->text(), QStringLiteral("Iris-setosa"));
  tabs.setCurrentWidget(&tabs.featureView());
  EXPECT_EQ(tabs.featureView().featureXList().itemText(2), QStringLiteral("petal_length"));
  auto* wrong = tabs.featureView().chart()->findChild<QXYSeries*>(QStringLiteral("misclassified"));
  ASSERT_NE(wrong, nullptr);
  // One marked point per misclassified test row, compared with the figure in the accuracy record.
  EXPECT_EQ(static_cast<std::uint32_t>(wrong->count()), errors);
}

// Uses a bare window whose handler merely notes the numbers, so no command runs and Ctrl+Q does
// not end anything.
TEST_F(WorkbenchWindowTest, ShortcutsAndAltKeysReachTheirCommands) {
  MainWindow window;
  std::vector<int> chosen;
  window.SetCommandHandler([&](int n) { chosen.push_back(n); });
  window.show();
  // Shortcuts are matched for the active window; keys sent before the activation has arrived could
  // be lost, so the test waits for it.
  QApplication::setActiveWindow(&window);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  QTest::keyClick(&window, Qt::Key_O, Qt::ControlModifier);
  QTest::keyClick(&window, Qt::Key_S, Qt::ControlModifier);
  QTest::keyClick(&window, Qt::Key_T, Qt::ControlModifier);
  QTest::keyClick(&window, Qt::Key_F1);
  QTest::keyClick(&window, Qt::Key_Q, Qt::ControlModifier);
  // The order has to match as well: Ctrl+O, Ctrl+S, Ctrl+T, F1, Ctrl+Q.
  EXPECT_EQ(chosen, (std::vector<int>{kCreateCommand, kSaveCommand, kTrainCommand, kSearchHelpCommand, kExitCommand}));
  EXPECT_EQ(window.action(kCreateCommand)->statusTip(), QStringLiteral("Create…"));
  EXPECT_TRUE(window.action(kExtractRulesCommand)->toolTip().contains(QStringLiteral("VELK-2")));

  QTest::keyClick(&window, Qt::Key_P, Qt::AltModifier);
  ASSERT_NE(window.menuBar()->activeAction(), nullptr);
  EXPECT_EQ(window.menuBar()->activeAction()->text(), QStringLiteral("Parameters"));
  // Closes the menu opened by Alt+P, since an open popup would go on taking the keyboard.
  if (QWidget* popup = QApplication::activePopupWidget()) QTest::keyClick(popup, Qt::Key_Escape);
}

TEST_F(WorkbenchWindowTest, EscapeEndsAParameterDialogAsOkDoes) {
  Session s(dir);
  // The keys go to the dialog again on every tick while it is still open (a
  // tick can come while it is being shown, before it takes keys); after ten
  // seconds OK is clicked, so a lost Escape fails the test instead of hanging it.
  QTimer timer;
  QElapsedTimer waited;
  waited.start();
  bool escapeLost = false;
  // Capturing by reference is fine here: Dispatch() blocks in this function while the ticks come,
  // and the timer is stopped before the locals go.
  QObject::connect(&timer, &QTimer::timeout, &timer, [&] {
    auto* dialog = qobject_cast<FixedDialog*>(QApplication::activeModalWidget());
    // A tick without a visible dialog does nothing and the next one tries again.
    if (!dialog || !dialog->isVisible()) return;
    auto* alpha = dialog->findChild<QLineEdit*>(QStringLiteral("edit1003"));
    // Selecting everything first makes repeated ticks harmless: the box holds 0.5 again instead of
    // 0.50.5.
    alpha->selectAll();
    QTest::keyClicks(alpha, QStringLiteral("0.5"));
    if (waited.elapsed() < 10000) {
      QTest::keyClick(alpha, Qt::Key_Escape);
    } else {
      escapeLost = true;
      dialog->findChild<QPushButton*>(QStringLiteral("ok"))->click();
    }
  });
  timer.start(5);
  s.window.Dispatch(kLearningCommand);  // Parameters > Learning
  timer.stop();
  EXPECT_FALSE(escapeLost);
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  // The typed value was taken over, which is what tells Escape apart from a cancel here.
  EXPECT_EQ(s.app.workbench().settings.ALPHA, 0.5);
}

// The suggestion joins the base name of the opened file to the extension in the filter's last
// brackets. Without an extension in the filter, as in "Everything (*)", there is no suggestion.
TEST(SuggestedSaveName, TakesTheLastOpenedNameWithTheFiltersExtension) {
  struct Case {
    const char* filter;
    const char* opened;
    const char* suggested;
  };
  // The third case shows that just the last ending is dropped and a dot in the folder name is
  // ignored: /d.x/iris.train.net gives iris.train.rul. With nothing opened, the setup filter still
  // suggests velk.stp, while the output filter suggests nothing.
  const Case cases[] = {
      {"Save Instances(*.SAV) (*.sav)", "/data/iris.net", "iris.sav"},
      {"Output(*.OUT) (*.out)", "/data/iris-test.tes", "iris-test.out"},
      {"Rules(*.RUL) (*.rul)", "/d.x/iris.train.net", "iris.train.rul"},
      {"Setup(*.STP) (*.stp)", "", "velk.stp"},
      {"Output(*.OUT) (*.out)", "", ""},
      {"Everything (*)", "/data/iris.net", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.filter);
    EXPECT_EQ(SuggestedSaveName(QString::fromLatin1(c.filter), QString::fromLatin1(c.opened)),
              QString::fromLatin1(c.suggested));
  }
}

// The caption decides whether an icon is changed. "Success", the two result captions and "VELK
// Resources" turn a warning into information; the remaining captions keep what they were given,
// even "Error" with an information icon.
TEST(BoxIcon, SuccessAndReportsShowInformationFailuresKeepTheWarning) {
  struct Case {
    const char* caption;
    // given is the icon the box is created with, shown the one expected after the change.
    MessageIcon given, shown;
  };
  const Case cases[] = {
      {"Success", MessageIcon::Warning, MessageIcon::Information},
      {"Training Results (VELK-2) for iris", MessageIcon::Warning, MessageIcon::Information},
      {"Accuracy Results (VELK-1) for iris", MessageIcon::Warning, MessageIcon::Information},
      {"VELK Resources", MessageIcon::Warning, MessageIcon::Information},
      {"Failure", MessageIcon::Warning, MessageIcon::Warning},
      {"WARNING", MessageIcon::None, MessageIcon::None},
      {"Error", MessageIcon::Information, MessageIcon::Information},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.caption);
    const Message shown = WithIconByMeaning(Message{"text", c.caption, c.given});
    EXPECT_EQ(shown.icon, c.shown);
    // Text and caption have to pass through untouched.
    EXPECT_EQ(shown.text, "text");
    EXPECT_EQ(shown.caption, c.caption);
  }
}

// Tries the three ways a viewer launch can go: the program does not exist, it starts but ends with
// an error, or it ends well. The first two must lead to the viewer tab, the last must not.
TEST_F(WorkbenchWindowTest, AResultOpensInTheViewerTabWhenNoViewerStarts) {
  struct Viewer {
    const char* name;
    QByteArray visual;
    bool tab;
  };
  // false and true are the standard commands that do nothing but exit with failure or success,
  // which makes the outcome predictable.
  const Viewer viewers[] = {{"cannot_start", "/nonexistent/viewer", true},
                            {"ends_in_failure", "false", true},
                            {"works", "true", false}};
  for (const Viewer& v : viewers) {
    SCOPED_TRACE(v.name);
    // Declared before the session, so the variable is in place while the session runs and is
    // restored after the session has gone.
    ScopedEnv visual("VISUAL", v.visual);
    Session s(dir);
    s.answers = {dir.File("iris.net")};
    s.window.Dispatch(kCreateCommand);
    s.window.Dispatch(kTrainCommand);  // Show Files is on: the log is opened
    // The log is among the results whatever happens.
    EXPECT_EQ(s.window.tabs().results().title(s.window.tabs().results().count()), QStringLiteral("iris.log"));
    if (v.tab) {
      // A launch that fails is noticed only when the event loop runs again, so the tab may appear
      // some time after the command has returned.
      ASSERT_TRUE(WaitFor([&] { return s.window.tabs().viewer() != nullptr; }));
      EXPECT_EQ(s.window.tabs().viewer()->path(), QString::fromStdString(dir.File("iris.log")));
      EXPECT_TRUE(s.window.tabs().viewer()->text().startsWith(QStringLiteral("Calculating Instance Radii")));
      // The tab is not just added but also brought to the front.
      EXPECT_EQ(s.window.tabs().currentIndex(), s.window.tabs().indexOf(s.window.tabs().viewer()));
    } else {
      // That something does not happen cannot be waited for, so a late fallback is given 300 ms to
      // show up.
      QTest::qWait(300);
      EXPECT_EQ(s.window.tabs().viewer(), nullptr);
    }
  }
}

TEST_F(WorkbenchWindowTest, EditWithoutAnEditorSaysSoInTheStatusBar) {
  struct Editor {
    const char* name;
    QByteArray visual;
    const char* says;
  };
  const Editor editors[] = {{"none_set", "", "No editor to start"},
                            {"cannot_start", "/nonexistent/editor", "could not be started"}};
  for (const Editor& e : editors) {
    SCOPED_TRACE(e.name);
    ScopedEnv visual("VISUAL", e.visual);
    Session s(dir);
    s.window.Dispatch(kEditCommand);  // File > Edit
    // The message may appear after the command has returned, hence the wait. Only a part of the
    // sentence is compared.
    EXPECT_TRUE(WaitFor([&] { return s.window.statusBar()->currentMessage().contains(QLatin1String(e.says)); }))
        << s.window.statusBar()->currentMessage().toStdString();
  }
}

TEST_F(WorkbenchWindowTest, HelpOpensInTheHelpViewWithoutABrowser) {
  // An empty directory as the whole search path means that no browser can be found by name. It is
  // declared first so that it outlives the changed variable.
  TempDir emptyPath;
  ScopedEnv path("PATH", QByteArray::fromStdString(emptyPath.path().string()));
  Session s(dir);
  s.window.Dispatch(kSearchHelpCommand);  // Help > Search for ...
  // help() stays null until the help view has been opened, so the pointer itself is the signal.
  ASSERT_TRUE(WaitFor([&] { return s.window.tabs().help() != nullptr; }));
  EXPECT_FALSE(s.window.tabs().help()->toPlainText().isEmpty());
  // The view must hold the real help text and not a notice that it is missing.
  EXPECT_FALSE(s.window.tabs().help()->toPlainText().contains(QStringLiteral("not installed")));
}

// Three sessions share one directory: the first opens a file directly and fills the recent list,
// the second takes drops, and the third finds the list of the first on disk. An empty asked shows
// in each of them that no file dialog was used.
TEST_F(WorkbenchWindowTest, ADroppedOrRecentDataFileOpensWithoutTheDialog) {
  // The folder config does not exist in the fresh directory, so the list can be found again only
  // if the folder is created along with it.
  const QString recentFile = QString::fromStdString(dir.File("config/recent"));
  {
    Session s(dir);
    s.window.KeepRecentDataSets(recentFile);
    s.app.workbench().settings.ShowFiles = 0;
    EXPECT_FALSE(s.ui.OpenDataFile(QString::fromStdString(dir.File("notes.txt"))));
    EXPECT_TRUE(s.ui.OpenDataFile(QString::fromStdString(dir.File("iris.net"))));
    EXPECT_TRUE(s.asked.empty());
    EXPECT_EQ(s.app.workbench().table.NumInstances, 150u);
    ASSERT_EQ(s.messages.size(), 1u);
    EXPECT_EQ(s.messages[0].text, "Created Instances.");
    EXPECT_EQ(s.window.recentDataSets(), QStringList{QString::fromStdString(dir.File("iris.net"))});
  }
  // A file dropped on the window opens the same way; other files are refused.
  {
    Session dropped(dir);
    dropped.app.workbench().settings.ShowFiles = 0;
    // Plays a drag as Qt delivers it: the enter event first, and the drop only if the window
    // accepted the enter. The result says whether the file was accepted. sendEvent is synchronous,
    // so the local mime data outlives both events.
    auto drop = [&](const QString& path) {
      QMimeData data;
      data.setUrls({QUrl::fromLocalFile(path)});
      QDragEnterEvent enter(QPoint(50, 50), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
      QApplication::sendEvent(&dropped.window, &enter);
      if (!enter.isAccepted()) return false;
      QDropEvent event(QPointF(50, 50), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
      QApplication::sendEvent(&dropped.window, &event);
      return true;
    };
    EXPECT_FALSE(drop(QString::fromStdString(dir.File("notes.txt"))));
    EXPECT_TRUE(drop(QString::fromStdString(dir.File("iris.net"))));
    EXPECT_EQ(dropped.app.workbench().table.NumInstances, 150u);
    EXPECT_TRUE(dropped.asked.empty());
  }
  // The next window lists it, and choosing it opens it.
  Session again(dir);
  again.window.KeepRecentDataSets(recentFile);
  // Asserted because front() on an empty list is undefined.
  ASSERT_EQ(again.window.recentDataSets().size(), 1);
  // Sends the signal that choosing a recent file gives, without opening the menu.
  emit again.window.openFileRequested(again.window.recentDataSets().front());
  EXPECT_EQ(again.app.workbench().table.NumInstances, 150u);
  EXPECT_TRUE(again.asked.empty());
}

/// Presses OK on the next parameter dialog.
void PressOkOnNextDialog() {
  // Polls every 5 ms until a parameter dialog is up. Call it directly before the command that
  // opens the dialog, because a timer left over would press OK on some later one.
  auto* timer = new QTimer(qApp);
  QObject::connect(timer, &QTimer::timeout, timer, [timer] {
    auto* dialog = qobject_cast<FixedDialog*>(QApplication::activeModalWidget());
    if (!dialog) return;
    // Stopped before the click, so that no second tick can reach the closing dialog.
    timer->stop();
    timer->deleteLater();
    dialog->findChild<QPushButton*>(QStringLiteral("ok"))->click();
  });
  timer->start(5);
}

// Stops a random test in the middle, once with the button and once with Escape, and compares the
// table and the files with their state before it started. Both rounds use the same directory, so
// what could be left from the first is reset at the start of the second.
TEST_F(WorkbenchWindowTest, StopEndsALongRandomTestAndPutsTheTableAndFilesBack) {
  enum class Way { Button, Escape };
  for (Way way : {Way::Button, Way::Escape}) {
    SCOPED_TRACE(way == Way::Button ? "button" : "escape");
    Session s(dir);
    s.app.workbench().settings.ShowFiles = 0;
    s.answers = {dir.File("iris.net")};
    s.window.Dispatch(kCreateCommand);
    s.window.Dispatch(kTrainCommand);
    // A full copy, since the command works on the application's own table.
    const InstanceTable before = s.app.workbench().table;
    // Stands for the result of an earlier run under the same name; the stopped run must leave it
    // as it is.
    velk::testing::WriteFile(dir.File("run.out"), "an earlier complete report\n");
    // remove() does not mind a missing file, so this works in the first round too.
    std::filesystem::remove(dir.File("run.pac"));

    s.app.workbench().settings.MAX_RUNS = 3000;  // far longer than the test waits
    // The data file comes first, then the name for the output.
    s.answers = {dir.File("iris.net"), dir.File("run")};
    PressOkOnNextDialog();
    int ticks = 0;
    bool stopWasOffered = false;
    auto* press = new QTimer(&s.window);  // goes with the session, whatever happens
    // Captured by reference, which holds because Dispatch() below does not return before the work
    // has ended.
    QObject::connect(press, &QTimer::timeout, press, [&] {
      QAction& stop = s.window.stopAction();
      // Stop is enabled only while work is going on, so ticks before that are not counted.
      if (!stop.isEnabled()) return;
      // The window keeps turning its event loop while the work runs.
      if (++ticks < 3) return;
      stopWasOffered = true;
      // Stopped first, so that Stop is pressed a single time.
      press->stop();
      press->deleteLater();
      if (way == Way::Button) {
        // The click goes to the tool button that stands for the action, not to the action itself.
        QTest::mouseClick(s.window.toolBar().widgetForAction(&stop), Qt::LeftButton);
      } else {
        QTest::keyClick(&s.window, Qt::Key_Escape);
      }
    });
    press->start(10);
    s.window.Dispatch(kRandomTestingCommand);  // Batch > Random Testing

    // Guards against a run that ended by itself before the third tick, in which case nothing would
    // have been stopped.
    EXPECT_TRUE(stopWasOffered);
    EXPECT_FALSE(s.window.stopAction().isEnabled());
    ASSERT_FALSE(s.messages.empty());
    EXPECT_EQ(s.messages.back().caption, "Stopped");
    const InstanceTable& after = s.app.workbench().table;
    // The count, the inputs, the radii and the active flags are compared one by one: a random test
    // splits and trains the table, so any of them could have been left changed.
    EXPECT_EQ(after.NumInstances, before.NumInstances);
    EXPECT_EQ(after.inputValues, before.inputValues);
    EXPECT_EQ(after.radiusValues, before.radiusValues);
    EXPECT_EQ(after.activeFlags, before.activeFlags);
    EXPECT_EQ(velk::testing::ReadFile(dir.File("run.out")), "an earlier complete report\n");
    EXPECT_FALSE(velk::testing::FileExists(dir.File("run.pac")));
    // The files of the single partitions must be gone as well.
    EXPECT_FALSE(velk::testing::FileExists(dir.File("p0.tes")));
    // The data tab shows the table again.
    s.window.tabs().setCurrentWidget(s.window.tabs().data());
    EXPECT_EQ(s.window.tabs().data()->model().rowCount(), 150);
  }
}

}  // namespace
}  // namespace velk

namespace velk {
namespace {

/// A session with iris-train.csv created and trained in `mode`.
struct CsvSession {
  // The settings are written after the session has started and before the first command, so both
  // Create and Train run under them. Show Files is off to keep the log away from outside viewers.
  explicit CsvSession(const TempDir& dir, LearnMode mode = LearnMode::Velk2) : s(dir) {
    // Overwriting allows a second session in the same directory.
    std::filesystem::copy_file(velk::testing::SamplePath("iris-train.csv"), dir.File("iris-train.csv"),
                               std::filesystem::copy_options::overwrite_existing);
    s.app.workbench().settings.ShowFiles = 0;
    s.app.workbench().settings.LEARN_MODE = mode;
    s.answers = {dir.File("iris-train.csv")};
    s.window.Dispatch(kCreateCommand);
    s.window.Dispatch(kTrainCommand);
  }
  Session s;
};

TEST_F(WorkbenchWindowTest, TheDataTabShowsTheFilesUnitsAndLabelsAndSortsAnyColumn) {
  CsvSession c(dir);
  WorkbenchTabs& tabs = c.s.window.tabs();
  tabs.setCurrentWidget(tabs.data());
  InstanceTableModel& model = tabs.data()->model();
  // sepal_length,sepal_width,petal_length,petal_width,class: the file's first row.
  ASSERT_EQ(model.columnCount(), 6);
  EXPECT_EQ(model.headerData(5, Qt::Horizontal).toString(), QStringLiteral("class"));
  EXPECT_EQ(model.data(model.index(0, 1)).toString(), QStringLiteral("4.7"));
  EXPECT_EQ(model.data(model.index(0, 3)).toString(), QStringLiteral("1.3"));
  EXPECT_EQ(model.data(model.index(0, 5)).toString(), QStringLiteral("Iris-setosa"));

  // Descending by petal length, the file's row numbers in the header; then by class.
  tabs.data()->tableView().sortByColumn(3, Qt::DescendingOrder);
  const int rows = model.rowCount();
  // Larger than any length in the file, so the first row passes.
  double previous = 1e9;
  for (int r = 0; r < rows; ++r) {
    const double v = model.data(model.index(r, 3)).toDouble();
    // Equal neighbours are allowed, since lengths repeat.
    ASSERT_LE(v, previous) << r;
    previous = v;
  }
  // The vertical header keeps the row number of the file. Row 1 has a petal length of 1.3, far
  // from the longest, so it cannot stand on top now.
  EXPECT_NE(model.headerData(0, Qt::Vertical).toInt(), 1);
  tabs.data()->tableView().sortByColumn(5, Qt::AscendingOrder);
  EXPECT_EQ(model.data(model.index(0, 5)).toString(), QStringLiteral("Iris-setosa"));
  EXPECT_EQ(model.data(model.index(rows - 1, 5)).toString(), QStringLiteral("Iris-virginica"));

  // Statistics in the file's units, inputs only: the class is counted, not averaged.
  QTableWidget& stats = tabs.data()->statistics();
  // One row per input; the class has none.
  ASSERT_EQ(stats.rowCount(), 4);
  EXPECT_EQ(stats.horizontalHeaderItem(4)->text(), QStringLiteral("SD"));
  EXPECT_EQ(stats.item(2, 1)->text(), QStringLiteral("1"));    // petal_length minimum
  EXPECT_EQ(stats.item(2, 2)->text(), QStringLiteral("6.9"));  // and maximum
  EXPECT_GT(stats.item(2, 4)->text().toDouble(), 1.0);
  EXPECT_EQ(stats.item(2, 5)->text(), QStringLiteral("0"));
  // This cell carries a picture in its decoration role, so an empty pixmap is what has to be ruled
  // out.
  EXPECT_FALSE(stats.item(2, 6)->data(Qt::DecorationRole).value<QPixmap>().isNull());
  EXPECT_EQ(tabs.data()->classCounts().rowCount(), 3);
}

// Checks the model while it is detached: it must answer from what it holds itself and not from the
// live table, which a command may be rebuilding at that moment.
TEST_F(WorkbenchWindowTest, TheDataTabKeepsItsRowsWhileACommandWorks) {
  CsvSession c(dir);
  WorkbenchTabs& tabs = c.s.window.tabs();
  tabs.setCurrentWidget(tabs.data());
  InstanceTableModel& model = tabs.data()->model();
  // Remembered before detaching, for both comparisons below.
  const QString first = model.data(model.index(0, 1)).toString();
  tabs.Detach();  // as a command does before it works
  EXPECT_TRUE(model.frozen());
  EXPECT_EQ(model.data(model.index(0, 1)).toString(), first);
  EXPECT_GT(model.rowCount(), 0);
  // Leaves the live table with no rows at all. A model still reading from it would have nothing to
  // return for row 0.
  c.s.app.workbench().table.Reshape(4, 1, 0);  // the worker may change the table meanwhile
  EXPECT_EQ(model.data(model.index(0, 1)).toString(), first);
}

TEST_F(WorkbenchWindowTest, TheTwoDViewIsInTheFilesUnitsWithOneColourPerClassAndTips) {
  CsvSession c(dir);
  const Workbench& wb = c.s.app.workbench();
  WorkbenchTabs& tabs = c.s.window.tabs();
  tabs.setCurrentWidget(&tabs.featureView());
  FeatureView& view = tabs.featureView();
  // Choices count the inputs from 0: 2 is petal_length and 3 is petal_width.
  view.featureXList().setCurrentIndex(2);
  view.featureYList().setCurrentIndex(3);
  auto* x = qobject_cast<QValueAxis*>(view.chart()->axes(Qt::Horizontal).constFirst());
  ASSERT_NE(x, nullptr);
  EXPECT_LE(x->min(), 1.0);  // petal length runs 1..6.9 cm, not 0..1
  EXPECT_GE(x->max(), 6.9);

  // The colour follows the class's value, not the order the rows come in.
  FeaturePlane plane = FeaturePlaneOf(wb, 2, 3);
  const ExampleClasses classes = ClassesOf(wb.table, plane.className, plane.classIndex);
  for (std::size_t k = 0; k < classes.labels.size(); ++k) {
    const auto& values = wb.named.schema->classAttribute.values;
    // The position of the label in the schema's list of class values is the expected colour key. A
    // label that is not in the list would give the size of the list, and the comparison would
    // fail.
    const auto value = std::find(values.begin(), values.end(), classes.labels[k]) - values.begin();
    EXPECT_EQ(classes.colourKeys[k], static_cast<std::uint32_t>(value));
    // Series are named by their place k among the classes found, which need not be the colour key.
    auto* series = view.chart()->findChild<QScatterSeries*>(QStringLiteral("class%1").arg(k));
    ASSERT_NE(series, nullptr);
    EXPECT_EQ(series->color(), ClassColour(classes.colourKeys[k]));
  }

  // A point's tip: its row, values in cm, class and the exemplar covering it.
  auto* setosa = view.chart()->findChild<QScatterSeries*>(QStringLiteral("class0"));
  // The first point of the class0 series belongs to the first row of the file, whose sepal_length
  // is 4.7.
  const QString tip = view.TipAt(*setosa, setosa->points().constFirst());
  EXPECT_TRUE(tip.startsWith(QStringLiteral("row 1\nsepal_length = 4.7\n"))) << tip.toStdString();
  EXPECT_TRUE(tip.contains(QStringLiteral("class Iris-setosa"))) << tip.toStdString();
  EXPECT_TRUE(tip.contains(QStringLiteral("covered by exemplar row"))) << tip.toStdString();

  // Boxes unbounded on a shown feature are dashed outlines without a fill.
  int unbounded = 0;
  for (std::uint32_t k = 0; k < wb.table.NumInstances; ++k) {
    const std::optional<NeighbourhoodShape> shape = NeighbourhoodInPlane(wb.table, k, 2, 3, LearnMode::Velk2, Metric::CityBlock);
    // The test for an empty shape comes before the members are read. Removed rows, rows without a
    // shape and boxes bounded in both directions are passed over.
    if (!wb.table.active(k) || !shape || !(shape->unboundedX || shape->unboundedY)) continue;
    auto* outline = view.chart()->findChild<QLineSeries*>(QStringLiteral("neighbourhood%1").arg(k));
    ASSERT_NE(outline, nullptr) << k;
    EXPECT_EQ(outline->pen().style(), Qt::DashLine);
    // A box without an end in some direction must not be filled, so its area series is absent
    // altogether.
    EXPECT_EQ(view.chart()->findChild<QAreaSeries*>(QStringLiteral("neighbourhoodFill%1").arg(k)), nullptr);
    ++unbounded;
  }
  // Without at least one such box the loop would have checked nothing.
  EXPECT_GT(unbounded, 0);
}

// Reads a file with an identifier column, then changes the class and leaves the identifier out
// through the tab's own controls, and checks that the data set is read again with these choices.
TEST_F(WorkbenchWindowTest, TheDataTabChoosesTheClassAndTheColumnsToIgnoreFromTheFile) {
  std::filesystem::copy_file(velk::testing::FixturePath("store/data/with_id.csv"), dir.File("with_id.csv"));
  Session s(dir);
  s.app.workbench().settings.ShowFiles = 0;
  s.answers = {dir.File("with_id.csv")};
  s.window.Dispatch(kCreateCommand);
  WorkbenchTabs& tabs = s.window.tabs();
  tabs.setCurrentWidget(tabs.data());
  DataTab& data = *tabs.data();
  ASSERT_EQ(s.app.workbench().table.NumInputs, 5u);  // the id became an input
  // Asserted before single items are fetched, because item() returns null beyond the end.
  ASSERT_EQ(data.ignoreChoice().count(), 5);
  EXPECT_TRUE(data.ignoreChoice().item(0)->text().contains(QStringLiteral("likely an identifier")));
  EXPECT_FALSE(data.ignoreChoice().item(3)->text().contains(QStringLiteral("identifier")));
  EXPECT_EQ(data.classChoice().currentText(), QStringLiteral("class"));

  data.ignoreChoice().item(0)->setCheckState(Qt::Checked);
  data.classChoice().setCurrentIndex(1);  // colour becomes the class
  // click() runs the connected code directly, so the new schema can be checked straight away.
  data.applyColumns().click();
  const Workbench& wb = s.app.workbench();
  // The ignored column is kept by its name, not by its position in the list.
  EXPECT_EQ(wb.named.options.ignore, std::vector<std::string>{"id"});
  ASSERT_TRUE(wb.named.schema);
  EXPECT_EQ(wb.named.schema->classAttribute.name, "colour");
  EXPECT_EQ(wb.table.NumInputs, 4u);  // size, weight, class=a, class=b
  // After reading again, the controls show the new choices instead of falling back to the first
  // state.
  EXPECT_EQ(data.classChoice().currentText(), QStringLiteral("colour"));
  EXPECT_EQ(data.ignoreChoice().item(0)->checkState(), Qt::Checked);
}

// Gathers what the window shows during the work into local variables and checks them after the
// command, when the texts on screen have already changed again.
TEST_F(WorkbenchWindowTest, StopSaysStoppingAtOnceAndTheTabsStayReachableWhileWorkRuns) {
  Session s(dir);
  s.app.workbench().settings.ShowFiles = 0;
  s.answers = {dir.File("iris.net")};
  s.window.Dispatch(kCreateCommand);
  s.app.workbench().settings.MAX_RUNS = 3000;  // far longer than the test waits
  s.answers = {dir.File("iris.net"), dir.File("run")};
  PressOkOnNextDialog();
  QString working, stopping, buttonText;
  // No tab has this index, so the check fails if the timer never got to click.
  int tabWhileWorking = -1;
  int ticks = 0;
  auto* press = new QTimer(&s.window);
  QObject::connect(press, &QTimer::timeout, press, [&] {
    QAction& stop = s.window.stopAction();
    // The count goes up only while Stop is enabled, because || skips the increment otherwise; the
    // third such tick acts.
    if (!stop.isEnabled() || ++ticks < 3) return;
    press->stop();
    press->deleteLater();
    // Read before the clicks, which replace the text.
    working = s.window.statusBar()->currentMessage();
    QTabBar& bar = s.window.tabs().tabBar();
    QTest::mouseClick(&bar, Qt::LeftButton, {}, bar.tabRect(2).center());
    tabWhileWorking = s.window.tabs().currentIndex();
    QTest::mouseClick(s.window.toolBar().widgetForAction(&stop), Qt::LeftButton);
    // Read in the same call as the click, so the answer must have been given at once and not at
    // the worker's next check.
    stopping = s.window.statusBar()->currentMessage();  // before the work has ended
    buttonText = stop.text();
  });
  press->start(10);
  s.window.Dispatch(kRandomTestingCommand);  // Batch > Random Testing

  EXPECT_TRUE(working.startsWith(QStringLiteral("Working… "))) << working.toStdString();
  EXPECT_TRUE(working.contains(QStringLiteral("elapsed"))) << working.toStdString();
  EXPECT_EQ(tabWhileWorking, 2);
  EXPECT_TRUE(stopping.startsWith(QStringLiteral("Stopping…"))) << stopping.toStdString();
  EXPECT_EQ(buttonText, QStringLiteral("Stopping…"));
  // The button has its usual text again for the next command.
  EXPECT_EQ(s.window.stopAction().text(), QStringLiteral("Stop"));
  ASSERT_FALSE(s.messages.empty());
  EXPECT_EQ(s.messages.back().caption, "Stopped");
}

// Goes through the three answers in one session. unsavedModel() and TableIsTrained() tell after
// each step whether the trained model is still there.
TEST_F(WorkbenchWindowTest, ReplacingAnUnsavedTrainedModelAsksToSaveDiscardOrCancel) {
  Session s(dir);
  s.app.workbench().settings.ShowFiles = 0;
  // Answers for the question about the model; those for the file dialogs wait in s.answers.
  std::vector<MainWindow::UnsavedAnswer> answers;
  int asked = 0;
  s.window.SetUnsavedModelQuestion([&] {
    ++asked;
    // front() needs a queued answer, so each step has to supply one before a command that asks.
    const MainWindow::UnsavedAnswer a = answers.front();
    answers.erase(answers.begin());
    return a;
  });
  s.answers = {dir.File("iris.net")};
  s.window.Dispatch(kCreateCommand);
  EXPECT_FALSE(s.window.unsavedModel());
  s.window.Dispatch(kTrainCommand);
  ASSERT_TRUE(s.window.unsavedModel());

  // Cancel: the drop, the recent file or the menu's Create does not run.
  answers = {MainWindow::UnsavedAnswer::Cancel};
  const std::size_t dialogsBefore = s.asked.size();
  // True although the file is not loaded: the result says that the file is of a kind the window
  // opens, not that the command went through.
  EXPECT_TRUE(s.ui.OpenDataFile(QString::fromStdString(dir.File("iris.net"))));
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(s.asked.size(), dialogsBefore);
  EXPECT_TRUE(TableIsTrained(s.app.workbench().table));

  // Save: the save dialog, then the command; a cancelled save keeps the model.
  answers = {MainWindow::UnsavedAnswer::Save};
  s.answers = {};  // the save dialog is cancelled
  // No OK is prepared here, because the cancelled save keeps the random test from reaching its
  // parameter dialog.
  s.window.Dispatch(kRandomTestingCommand);
  EXPECT_TRUE(s.window.unsavedModel());
  EXPECT_TRUE(TableIsTrained(s.app.workbench().table));
  answers = {MainWindow::UnsavedAnswer::Save};
  // The first name goes to the save dialog, the second to the Create that follows it.
  s.answers = {dir.File("model"), dir.File("iris.net")};
  s.window.Dispatch(kCreateCommand);
  EXPECT_TRUE(velk::testing::FileExists(dir.File("model.sav")));
  EXPECT_FALSE(s.window.unsavedModel());
  // Create has replaced the model with fresh, untrained data.
  EXPECT_FALSE(TableIsTrained(s.app.workbench().table));

  // Discard: no save, the command runs. A random test then leaves its last
  // partition loaded, and the status bar says so.
  s.window.Dispatch(kTrainCommand);
  answers = {MainWindow::UnsavedAnswer::Discard};
  s.app.workbench().settings.MAX_RUNS = 1;
  s.answers = {dir.File("iris.net"), dir.File("run")};
  PressOkOnNextDialog();
  s.window.Dispatch(kRandomTestingCommand);
  // One Cancel, two Saves and one Discard make four questions; a Create or Train without an
  // unsaved model asks none.
  EXPECT_EQ(asked, 4);
  EXPECT_FALSE(s.window.unsavedModel());
  // A training partition is only a part of the 150 rows.
  EXPECT_NE(s.app.workbench().table.NumInstances, 150u);
  EXPECT_TRUE(s.window.statusBar()->currentMessage().startsWith(
      QStringLiteral("Loaded now: the random test's last training partition — iris, ")))
      << s.window.statusBar()->currentMessage().toStdString();
}

// Draws the learning curve from a single run, checks its legend and axis, and then writes the
// chart out in both formats.
TEST_F(WorkbenchWindowTest, PlotsExportAsPngAndSvgAndACurveOfOneRunNamesOnlyWhatIsDrawn) {
  Session s(dir);
  s.app.workbench().settings.ShowFiles = 0;
  s.answers = {dir.File("iris.net")};
  s.window.Dispatch(kCreateCommand);
  s.app.workbench().settings.MAX_RUNS = 1;
  s.answers = {dir.File("iris.net"), dir.File("run")};
  PressOkOnNextDialog();
  s.window.Dispatch(kRandomTestingCommand);
  WorkbenchTabs& tabs = s.window.tabs();
  tabs.setCurrentWidget(&tabs.curve());
  QChart* curve = tabs.curve().chart();
  QStringList legend;
  for (QLegendMarker* m : curve->legend()->markers()) {
    // Hidden markers belong to series that are not drawn, and a user does not see them.
    if (m->isVisible()) legend << m->label();
  }
  EXPECT_EQ(legend, QStringList{QStringLiteral("mean")});  // one run: no spread, min or max drawn
  auto* y = qobject_cast<QValueAxis*>(curve->axes(Qt::Vertical).constFirst());
  // With the axis ending at exactly 100 a point there would be cut in half by the edge.
  EXPECT_GT(y->max(), 100.0);  // a point at 100 % is drawn whole

  for (const char* name : {"curve.png", "curve.svg"}) {
    const QString path = QString::fromStdString(dir.File(name));
    // The function stands in for the save dialog, so the ending of the returned path is what
    // differs between the PNG and the SVG.
    ASSERT_TRUE(ExportWithDialog(*tabs.shownChartView(), [&] { return std::optional<QString>(path); })) << name;
    // More than 1000 bytes rules out an empty file or a bare header.
    EXPECT_GT(QFileInfo(path).size(), 1000) << name;
  }
  EXPECT_TRUE(velk::testing::ReadFile(dir.File("curve.svg")).find("<svg") != std::string::npos);
  // The picture is as large as the view on screen, and a file that could not be read would have a
  // null size.
  EXPECT_EQ(QImage(QString::fromStdString(dir.File("curve.png"))).size(), tabs.curve().chartView().size());

  tabs.setCurrentWidget(&tabs.featureView());
  // The chart offered for export changes with the current tab.
  ASSERT_EQ(tabs.shownChartView(), &tabs.featureView().chartView());
  EXPECT_EQ(tabs.featureView().chartView().contextMenuPolicy(), Qt::CustomContextMenu);
}

TEST(WorkingText, TellsTheTimeTakenAndLeftAndThatStopWasHeard) {
  struct Case {
    // elapsed is in seconds, shown without its fraction: 12.4 becomes 0:12, and 3725 = 3600 + 2 ·
    // 60 + 5 becomes 1:02:05. A fraction of -1 means that the progress is not known, so neither a
    // percentage nor a time left is given.
    double elapsed, fraction;
    bool stopping;
    const char* text;
  } cases[] = {
      {12.4, -1, false, "Working… 0:12 elapsed. Stop or Escape ends it."},
      {12, 0.25, false, "Working… 25 % — 0:12 elapsed, about 0:36 left. Stop or Escape ends it."},
      {0.4, 0.25, false, "Working… 25 % — 0:00 elapsed. Stop or Escape ends it."},
      {3725, 0.5, false, "Working… 50 % — 1:02:05 elapsed, about 1:02:05 left. Stop or Escape ends it."},
      {5, 0.5, true, "Stopping… 50 % — 0:05 elapsed; the work ends at its next check."},
  };
  // The time left follows from the share done: 12 s for 25 % leaves 12 · 0.75 / 0.25 = 36 s. After
  // only 0.4 s no estimate is shown, and none once the work is stopping.
  for (const Case& c : cases) EXPECT_EQ(WorkingText(c.elapsed, c.fraction, c.stopping), c.text);
}

// Gives the chart far more rows than it may draw and checks which ones it picks: all kept
// exemplars, then others up to the limit.
TEST(FeaturePlaneChart, ALargeTableShowsItsKeptExemplarsAndASampleSayingSo) {
  InstanceTable table;
  // Two inputs, one output and 20000 rows.
  table.Reshape(2, 1, 20000);
  ResetInstanceFlags(table);
  for (std::uint32_t k = 0; k < table.NumInstances; ++k) {
    table.inputs(k)[0] = k;
    table.inputs(k)[1] = k % 7;
    table.outputs(k)[0] = k % 2;
    // Rows 3, 103 and so on up to 19903. They are all odd and so all have output 1, which means
    // that the points of the other class can come from the sample alone.
    table.active(k) = k % 100 == 3;  // 200 kept
  }
  FeaturePlane plane;
  plane.table = &table;
  // The 200 kept rows leave room for at most 800 others.
  plane.maxPoints = 1000;
  auto chart = MakeFeaturePlaneChart(plane);
  std::set<quint32> shown;
  for (int c = 0; c < 2; ++c) {
    auto* s = chart->findChild<QXYSeries*>(QStringLiteral("class%1").arg(c));
    ASSERT_NE(s, nullptr);
    // The series carries the table row of its points in this property. The set counts a row once,
    // even if it were listed in both series.
    for (quint32 row : s->property("rows").value<QList<quint32>>()) shown.insert(row);
  }
  EXPECT_LE(shown.size(), 1000u);
  // The lower bound makes sure that the room is really used and the chart does not stop at the 200
  // kept rows.
  EXPECT_GT(shown.size(), 900u);
  for (std::uint32_t k = 3; k < table.NumInstances; k += 100) EXPECT_EQ(shown.count(k), 1u) << k;
  EXPECT_TRUE(chart->title().contains(QStringLiteral("of 20000 rows shown (the kept exemplars and a sample)")))
      << chart->title().toStdString();
}

}  // namespace
}  // namespace velk
