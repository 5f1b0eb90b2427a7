// The results in the window: tests and cross-validations as tables (the
// matrix with shaded cells, the per-class figures, the folds), entries
// named apart, a random test's runs and sizes, File > Export Plot…, the one
// dialog of a cross-validation, the results folder every result's save
// dialog suggests and the progress the status bar tells whatever the
// display shows.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolBar>

#include <deque>
#include <functional>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <set>

#include "learn/confusion_matrix.h"
#include "shell/application.h"
#include "shell/command_numbers.h"
#include "shell/qt/feature_view.h"
#include "shell/qt/learning_curve_view.h"
#include "shell/qt/plot_export.h"
#include "shell/qt/fold_run_dialog.h"
#include "shell/qt/qt_user_interface.h"
#include "shell/qt/result_figures_feed.h"
#include "shell/qt/result_tables.h"
#include "shell/qt/result_tables_view.h"
#include "shell/qt/results_folder.h"
#include "shell/qt/results_tab.h"
#include "shell/qt/dialogs.h"
#include "shell/qt/work_gauge.h"
#include "tests/support/test_support.h"

namespace velk {
namespace {

using velk::testing::TempDir;

/// The window with its services and the figures feed; file dialogs
/// answered from a queue, boxes recorded.
struct Window {
  // The order of the steps matters: choosers, sink, handler and workbench are attached before
  // Start(), so nothing the start asks or reports meets an unconnected window, and the settings
  // are changed after it.
  explicit Window(const TempDir& dir) : ui(window), app(ui), feed(app, window) {
    app.SetStartupSetupPath(dir.File("velk.stp"));
    // Kind, title and filter are ignored, so answers have to be queued in the order the command
    // asks for them, for example iris.tes to open and then test.out to save. An empty queue
    // answers like a cancelled dialog.
    ui.SetFileChooser([this](FileKind, const QString&, const QString&) -> std::optional<std::string> {
      // Counted before the queue is looked at, so a dialog that gets no answer counts too. The
      // cross-validation test compares this number before and after to show that no file dialog
      // came up.
      ++fileDialogs;
      if (answers.empty()) return std::nullopt;
      std::string a = answers.front();
      answers.pop_front();
      return a;
    });
    ui.SetMessageSink([this](const Message& m) { messages.push_back(m); });
    // Commands go through the feed rather than straight to the application, so a dispatched
    // command runs the way it does in the window and its figures can reach the Results tab.
    window.SetCommandHandler([this](int number) { feed.Dispatch(number); });
    window.AttachWorkbench(app.workbench());
    window.AttachFigures(app.lastFigures());
    window.SetFailureProbe([this] { return app.lastCommandFailed(); });
    window.resize(900, 600);
    window.show();
    app.Start();
    // Set after Start(), so that whatever the start does to the settings, tests begin with both at
    // 0. The status bar test checks at its end that DisplayInfo is still 0.
    app.workbench().settings.ShowFiles = 0;
    app.workbench().settings.DisplayInfo = 0;
  }
  // Members are built in the order they are declared: ui takes window, app takes ui, and feed
  // takes app and window. Moving one above what it is built from would hand over an object that
  // does not exist yet. Destruction runs the other way round.
  MainWindow window;
  QtUserInterface ui;
  Application app;
  ResultFiguresFeed feed;
  std::deque<std::string> answers;
  int fileDialogs = 0;
  std::vector<Message> messages;
};

// Gives each test its own folder with copies of the iris files, so results written beside the data
// never touch the samples. The folder is a fixture member while a Window is local to the test
// body, so the folder outlives the window that uses it.
class WindowResultsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::copy_file(velk::testing::SamplePath("iris.net"), dir.File("iris.net"));
    std::filesystem::copy_file(velk::testing::SamplePath("iris.tes"), dir.File("iris.tes"));
  }
  /// Creates iris and trains it in `mode`, then checks it on iris.tes.
  void TrainAndTest(Window& w, LearnMode mode) {
    // Assigning the whole queue, rather than appending, drops answers an earlier command left
    // behind, which would otherwise be taken as the reply to the next dialog.
    w.answers = {dir.File("iris.net")};
    w.window.Dispatch(kCreateCommand);
    // Set between the two commands so that training runs in the wanted mode. A second call on the
    // same window creates the table anew and writes test.out again.
    w.app.workbench().settings.LEARN_MODE = mode;
    w.window.Dispatch(kTrainCommand);
    w.answers = {dir.File("iris.tes"), dir.File("test.out")};
    w.window.Dispatch(kCheckAccuracyCommand);
    // A fatal assertion leaves this helper but not the test that called it, which goes on to its
    // own checks.
    ASSERT_FALSE(w.app.lastCommandFailed());
  }
  TempDir dir;
};

// Compares cells as the text a user reads, so counts come back as "8" and figures with their
// rounding. The model must not be null; tests assert that first where it comes from a table view.
QString Cell(const QAbstractItemModel* model, int row, int column, int role = Qt::DisplayRole) {
  return model->data(model->index(row, column), role).toString();
}

TEST(ResultTables, MatrixCellsAreShadedByTheirShareOfTheRowAndClassFiguresComeFromTheMatrix) {
  ShownFigures f;
  f.matrix.labels = {"setosa", "versicolor"};
  f.matrix.classes = {{0}, {1}};
  // Rows are the true classes and columns the predicted ones, so both rows add up to 10 examples,
  // and the second column holds the 2 + 5 = 7 predicted as versicolor.
  f.matrix.counts = {{8, 2, 0}, {0, 5, 5}};  // the last column: unclassified
  f.perClass = ComputeClassFigures(f.matrix);
  const auto matrix = MatrixModel(f);
  ASSERT_EQ(matrix->rowCount(), 2);
  ASSERT_EQ(matrix->columnCount(), 3);
  EXPECT_EQ(matrix->headerData(2, Qt::Horizontal).toString(), QStringLiteral("unclassified"));
  EXPECT_EQ(matrix->headerData(1, Qt::Vertical).toString(), QStringLiteral("versicolor"));
  EXPECT_EQ(Cell(matrix.get(), 0, 0), QStringLiteral("8"));
  EXPECT_EQ(Cell(matrix.get(), 1, 2), QStringLiteral("5"));
  const auto shade = [&](int r, int c) { return matrix->data(matrix->index(r, c), Qt::BackgroundRole).value<QBrush>().color(); };
  // The shade depends on the share of the row and on whether the cell is on the diagonal: 8 of 10
  // gives 0.8 as correct, 2 of 10 gives 0.2 as wrong. An unclassified example counts as wrong,
  // hence 5 of 10 with false in the last column.
  EXPECT_EQ(shade(0, 0), CellShade(0.8, true));
  EXPECT_EQ(shade(0, 1), CellShade(0.2, false));
  EXPECT_EQ(shade(0, 2), QColor(Qt::white));  // nothing there
  EXPECT_EQ(shade(1, 2), CellShade(0.5, false));
  // Correct in blue, wrong in red, darker with a larger share.
  EXPECT_GT(CellShade(0.5, true).blue(), CellShade(0.5, true).red());
  EXPECT_GT(CellShade(0.5, false).red(), CellShade(0.5, false).blue());
  EXPECT_LT(CellShade(0.9, true).lightness(), CellShade(0.1, true).lightness());
  EXPECT_NE(CellShade(0.01, false), QColor(Qt::white));  // one example shows
  EXPECT_TRUE(Cell(matrix.get(), 0, 1, Qt::ToolTipRole).contains(QStringLiteral("2 of 10")));

  const auto classes = ClassFiguresModel(f);
  // Computed by the same function as f.perClass, so the loop below checks columns, order and
  // rounding. The figures themselves are pinned by the literal values after it, such as 5 / 7 =
  // 0.714.
  const PerClassFigures expected = ComputeClassFigures(f.matrix);
  ASSERT_EQ(classes->rowCount(), 3);  // two classes and their mean
  for (int r = 0; r < 2; ++r) {
    const ClassFigures& k = expected.classes[static_cast<std::size_t>(r)];
    EXPECT_EQ(Cell(classes.get(), r, 0), QString::fromStdString(k.label));
    EXPECT_EQ(Cell(classes.get(), r, 1), QString::number(k.precision, 'f', 3));
    EXPECT_EQ(Cell(classes.get(), r, 2), QString::number(k.recall, 'f', 3));
    EXPECT_EQ(Cell(classes.get(), r, 3), QString::number(k.f1, 'f', 3));
    EXPECT_EQ(Cell(classes.get(), r, 4), QString::number(k.support));
  }
  EXPECT_EQ(Cell(classes.get(), 1, 1), QStringLiteral("0.714"));  // 5 of the 7 predicted versicolor
  EXPECT_EQ(Cell(classes.get(), 2, 3), QString::number(expected.macroF1, 'f', 3));
  // The support column of the mean row holds the sum, 10 + 10, and not a mean like the columns
  // before it.
  EXPECT_EQ(Cell(classes.get(), 2, 4), QStringLiteral("20"));

  f.kind = ShownFigures::Kind::CrossValidation;
  // Two folds of 10 with 3 and 4 wrong, thus 70 and 60 percent. The closing row adds the tested
  // examples to 20, gives 65 percent, which is both the mean of the folds and 13 of 20, and
  // averages 6 and 8 to 7.0.
  f.folds = {{1, 10, 3, 70.0, 6, {}}, {2, 10, 4, 60.0, 8, {}}};
  const auto folds = FoldsModel(f);
  ASSERT_EQ(folds->rowCount(), 3);
  EXPECT_EQ(Cell(folds.get(), 1, 3), QStringLiteral("60.00 %"));
  EXPECT_EQ(Cell(folds.get(), 2, 0), QStringLiteral("all"));
  EXPECT_EQ(Cell(folds.get(), 2, 1), QStringLiteral("20"));
  EXPECT_EQ(Cell(folds.get(), 2, 3), QStringLiteral("65.00 %"));
  EXPECT_EQ(Cell(folds.get(), 2, 4), QStringLiteral("7.0 (mean)"));
}

TEST_F(WindowResultsTest, EveryTestIsNamedApartAndShownInTablesItsHistoryItemShowsItsOwn) {
  Window w(dir);
  TrainAndTest(w, LearnMode::Velk1);
  TrainAndTest(w, LearnMode::Velk2);
  ResultsTab& results = w.window.tabs().results();
  std::vector<QString> names;
  std::vector<double> accuracies;
  // Entries are numbered from 1, so the loop runs up to and including count(). Creating and
  // training can leave entries of their own, which the title filter skips, and the names are
  // collected in entry order, the VELK-1 test first.
  for (int entry = 1; entry <= results.count(); ++entry) {
    if (!results.title(entry).startsWith(QStringLiteral("Accuracy Results"))) continue;
    const ShownFigures* f = results.figures(entry);
    ASSERT_NE(f, nullptr) << results.title(entry).toStdString();
    names.push_back(EntryName(*f));
    accuracies.push_back(f->accuracy);
    EXPECT_EQ(f->data, "iris");
    EXPECT_EQ(f->tested, 150u);
    EXPECT_EQ(f->matrix.labels.size(), 3u);
  }
  ASSERT_EQ(names.size(), 2u);
  EXPECT_NE(names[0], names[1]);
  EXPECT_TRUE(names[0].contains(QStringLiteral("  iris · Test · VELK-1 · "))) << names[0].toStdString();
  EXPECT_TRUE(names[1].contains(QStringLiteral("  iris · Test · VELK-2 · "))) << names[1].toStdString();
  EXPECT_TRUE(names[1].endsWith(QStringLiteral(" · ") + QString::number(accuracies[1], 'f', 2) + QStringLiteral(" %")));
  // The name opens with the time of day in eight characters, so cutting exactly those off and
  // parsing them proves that the entry is stamped.
  EXPECT_TRUE(QTime::fromString(names[1].left(8), QStringLiteral("HH:mm:ss")).isValid()) << names[1].toStdString();
  // The list shows the names; the newest test is selected with its tables.
  std::set<QString> listed;
  // Collected in a set because the test cares that both names are listed, not in which order or
  // between which other rows.
  for (int row = 0; row < results.list().count(); ++row) listed.insert(results.list().item(row)->text());
  EXPECT_TRUE(listed.count(names[0]) && listed.count(names[1]));
  ResultTablesView& tables = results.tables();
  EXPECT_FALSE(tables.isHidden());
  QAbstractItemModel* matrix = tables.matrixTable().model();
  ASSERT_NE(matrix, nullptr);
  EXPECT_EQ(matrix->rowCount(), 3);
  // One column more than there are classes, for the unclassified examples. With it the cells have
  // to add up to the 150 tested instances, since each lands in exactly one cell.
  EXPECT_EQ(matrix->columnCount(), 4);
  int counted = 0;
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 4; ++c) counted += matrix->data(matrix->index(r, c)).toInt();
  }
  EXPECT_EQ(counted, 150);
  // Three classes and the row of their mean. The fold page stays hidden because a plain test has
  // no folds.
  EXPECT_EQ(tables.classTable().model()->rowCount(), 4);
  EXPECT_FALSE(tables.pages().isTabVisible(tables.pages().indexOf(&tables.foldTable())));
  // The text box keeps the report as it was.
  EXPECT_TRUE(results.textView().toPlainText().startsWith(QStringLiteral("Tested Instances iris in")));

  // The menu items keep their fixed texts and tell the rest in their tips.
  QAction* first = w.window.action(8101);
  QAction* second = w.window.action(8102);
  // Asserted before the pointers are used; a missing menu item would otherwise crash the test
  // instead of failing it.
  ASSERT_TRUE(first && second);
  EXPECT_EQ(first->text(), QStringLiteral("iris (VELK-1)"));
  EXPECT_EQ(first->toolTip(), names[0]);
  EXPECT_EQ(second->toolTip(), names[1]);
  // The second test is selected up to here, so dispatching the first item's number has to move the
  // selection back for the check below to hold.
  w.window.Dispatch(8101);
  const ShownFigures* again = results.figures(results.selectedEntry());
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(EntryName(*again), names[0]);
}

TEST_F(WindowResultsTest, CrossValidateAsksOnceForTheLoadedTableAndPutsItsFilesInAResultsFolder) {
  Window w(dir);
  w.answers = {dir.File("iris.net")};
  w.window.Dispatch(kCreateCommand);
  // Taken after Create, which used up one file dialog itself, so that later comparisons see just
  // what the cross-validations add.
  const int dialogsBefore = w.fileDialogs;
  FoldRunRequest seen;
  QString title;
  // Stands in for the dialog: it notes the title and the suggested values, then changes nothing
  // but the folds. The paths the command goes on to use are therefore the suggested ones.
  w.ui.SetFoldRunChooser([&](const QString& t, const FoldRunRequest& defaults) -> std::optional<FoldRunRequest> {
    title = t;
    seen = defaults;
    FoldRunRequest answer = defaults;
    answer.folds = QStringLiteral("5");
    return answer;
  });
  w.window.Dispatch(kCrossValidateCommand);
  EXPECT_EQ(title, QStringLiteral("Cross-Validate"));
  EXPECT_EQ(seen.dataFile, QString::fromStdString(dir.File("iris.net")));
  // The base has no extension; the command appends its own endings, so results/iris becomes
  // results/iris.cv.out for the whole and results/iris.fold5.out for the fifth fold.
  EXPECT_EQ(seen.resultBase, QString::fromStdString(dir.File("results/iris")));
  EXPECT_EQ(seen.folds, QStringLiteral("10"));
  EXPECT_EQ(w.fileDialogs, dialogsBefore);  // no file dialog after the one dialog
  ASSERT_FALSE(w.app.lastCommandFailed());
  EXPECT_TRUE(std::filesystem::exists(dir.File("results/iris.cv.out")));
  EXPECT_TRUE(std::filesystem::exists(dir.File("results/iris.fold5.out")));
  EXPECT_FALSE(std::filesystem::exists(dir.File("iris.cv.out")));

  ResultsTab& results = w.window.tabs().results();
  const ShownFigures* f = results.figures(results.selectedEntry());
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->kind, ShownFigures::Kind::CrossValidation);
  EXPECT_TRUE(EntryName(*f).contains(QStringLiteral("  iris · Cross-validation · VELK-1 · ")));
  QTableView& folds = results.tables().foldTable();
  EXPECT_TRUE(results.tables().pages().isTabVisible(results.tables().pages().indexOf(&folds)));
  ASSERT_EQ(folds.model()->rowCount(), 6);  // five folds and all of them
  // The last row sums the tested instances over the folds. As every instance is tested in one
  // fold, five folds of iris come to 150 again.
  EXPECT_EQ(Cell(folds.model(), 5, 1), QStringLiteral("150"));

  // A results folder that can not be made: said, and nothing runs.
  std::filesystem::create_directory(dir.File("taken"));
  { std::ofstream(dir.File("taken/results")) << "a file\n"; }
  // The plain file just written holds the name "results", so no folder of that name can be made
  // beside this copy of the data.
  std::filesystem::copy_file(dir.File("iris.net"), dir.File("taken/iris.net"));
  w.ui.SetFoldRunChooser([&](const QString&, const FoldRunRequest&) -> std::optional<FoldRunRequest> {
    return FoldRunRequest{QString::fromStdString(dir.File("taken/iris.net")),
                          QString::fromStdString(dir.File("taken/results/iris")), QStringLiteral("5")};
  });
  w.messages.clear();
  w.window.Dispatch(kCrossValidateCommand);
  // Asserted as exactly one message, since the lines below index it and a second one would mean
  // the command went on after the folder failed.
  ASSERT_EQ(w.messages.size(), 1u);
  EXPECT_NE(w.messages[0].text.find("Can not create the results folder"), std::string::npos) << w.messages[0].text;
  EXPECT_NE(w.messages[0].text.find("taken/results"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(dir.File("taken/results/iris.cv.out")));

  // Cancelled: nothing runs, nothing is asked after.
  w.ui.SetFoldRunChooser([](const QString&, const FoldRunRequest&) { return std::optional<FoldRunRequest>(); });
  w.messages.clear();
  w.window.Dispatch(kCrossValidateCommand);
  // Cancelling is no failure to report: there is no message, and the count of file dialogs is
  // still the one taken after Create.
  EXPECT_TRUE(w.messages.empty());
  EXPECT_EQ(w.fileDialogs, dialogsBefore);
}

TEST_F(WindowResultsTest, TheLoadedTablesFileIsTheNamedFileItWasReadFromOrItsInstanceFile) {
  { std::ofstream(dir.File("wine.csv")) << "a,class\n1,x\n"; }
  Workbench wb;
  // The data set name is a path without its extension. wine.csv fits it and exists, so it is taken
  // as the file of the loaded table.
  wb.DataSetName = dir.File("wine");
  wb.named.columnsFile = dir.File("wine.csv");
  EXPECT_EQ(LoadedDataFile(wb, {}), QString::fromStdString(dir.File("wine.csv")));
  wb.named.columnsFile = dir.File("other.csv");  // read before another table was loaded
  wb.DataSetName = dir.File("iris");
  // The remembered other.csv does not carry the name iris, so it is passed over and the instance
  // file, the name plus .net, is found instead.
  EXPECT_EQ(LoadedDataFile(wb, {}), QString::fromStdString(dir.File("iris.net")));
  wb.DataSetName = dir.File("gone");
  // No file belongs to "gone", so the second argument, the file opened last, steps in. It is
  // accepted only if it is a data set: wine.csv is, while iris.tes below gives an empty text.
  EXPECT_EQ(LoadedDataFile(wb, QString::fromStdString(dir.File("wine.csv"))), QString::fromStdString(dir.File("wine.csv")));
  EXPECT_EQ(LoadedDataFile(wb, QString::fromStdString(dir.File("iris.tes"))), QString());  // not a data set
  // With nothing loaded and nothing opened both paths stay empty, but the number of folds still
  // has its default.
  const FoldRunRequest none = DefaultFoldRunRequest(Workbench(), {});
  EXPECT_TRUE(none.dataFile.isEmpty() && none.resultBase.isEmpty());
  EXPECT_EQ(none.folds, QStringLiteral("10"));
}

TEST_F(WindowResultsTest, TheDialogFollowsTheDataSetAndStaysOpenOnAProblem) {
  std::filesystem::create_directory(dir.File("more"));
  std::filesystem::copy_file(dir.File("iris.net"), dir.File("more/wine.net"));
  FoldRunDialog dialog(nullptr, QStringLiteral("Cross-Validate"),
                       {QString::fromStdString(dir.File("iris.net")), QString::fromStdString(dir.File("results/iris")),
                        QStringLiteral("10")});
  // Changing the data set rewrites the result base even though one was given at the start:
  // more/wine.net leads to the folder results beside it and the name wine without its extension.
  dialog.dataEdit().setText(QString::fromStdString(dir.File("more/wine.net")));
  EXPECT_EQ(dialog.resultEdit().text(), QString::fromStdString(dir.File("more/results/wine")));
  dialog.dataEdit().setText(QString::fromStdString(dir.File("none.net")));
  // Shown without exec(), so the test keeps control and can call accept() itself. The dialog has
  // to be visible first, or the check that it stayed open would prove nothing.
  dialog.show();
  dialog.accept();
  EXPECT_TRUE(dialog.isVisible());
  EXPECT_TRUE(dialog.problem().contains(QStringLiteral("does not exist"))) << dialog.problem().toStdString();
  // Naming an existing file again also brings the result base back in line, and the same dialog
  // can then be accepted after the failed attempt.
  dialog.dataEdit().setText(QString::fromStdString(dir.File("more/wine.net")));
  dialog.accept();
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_TRUE(std::filesystem::is_directory(dir.File("more/results")));  // made when used
  EXPECT_EQ(dialog.request().resultBase, QString::fromStdString(dir.File("more/results/wine")));
}

TEST_F(WindowResultsTest, FileMenuExportsTheShownPlotAsPngAndSvg) {
  Window w(dir);
  QMenu* file = w.window.findChild<QMenu*>(QStringLiteral("menuFile"));
  ASSERT_NE(file, nullptr);
  EXPECT_TRUE(file->actions().contains(&w.window.exportPlotAction()));
  EXPECT_EQ(w.window.exportPlotAction().shortcut(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_E));
  w.answers = {dir.File("iris.net")};
  w.window.Dispatch(kCreateCommand);
  WorkbenchTabs& tabs = w.window.tabs();
  tabs.setCurrentWidget(&tabs.results());
  // Lets pending events run after the switch of tabs, so that the action's enabled state is read
  // once it has settled. The same holds for the switch to the feature view.
  QApplication::processEvents();
  EXPECT_FALSE(w.window.exportPlotAction().isEnabled());  // no plot shown
  tabs.setCurrentWidget(&tabs.featureView());
  QApplication::processEvents();
  ASSERT_TRUE(w.window.exportPlotAction().isEnabled());
  for (const char* name : {"view.png", "view.svg"}) {
    const QString path = QString::fromStdString(dir.File(name));
    // Captures the path by value because the chooser stays installed after this turn of the loop,
    // when the local path is gone. The ending of the name decides which format is written.
    w.window.SetPictureChooser([path] { return std::optional<QString>(path); });
    w.window.exportPlotAction().trigger();
    // The size guards against a file that was created but holds next to nothing; the checks after
    // the loop then look at the contents of both formats.
    EXPECT_GT(QFileInfo(path).size(), 1000) << name;
  }
  EXPECT_NE(velk::testing::ReadFile(dir.File("view.svg")).find("<svg"), std::string::npos);
  EXPECT_FALSE(QImage(QString::fromStdString(dir.File("view.png"))).isNull());
}

TEST(WorkGauge, AnExperimentsCountOutlastsTheTrainingsInsideItAndUnknownTotalsNameTheStep) {
  // A clock that moves only where the test adds to it. The gauge reads it through the reference in
  // the lambda, so every duration below is exact and no real waiting is needed.
  auto now = std::chrono::steady_clock::time_point{};
  WorkGauge gauge([&] { return now; });
  EXPECT_TRUE(gauge.Read().name.empty());
  gauge.Reset();
  now += std::chrono::seconds(2);
  gauge.Advance(Work::Radii, 50, 200);
  now += std::chrono::seconds(2);
  WorkGauge::Reading r = gauge.Read();
  EXPECT_EQ(r.name, "Training radii");
  EXPECT_DOUBLE_EQ(r.fraction, 0.25);
  // Four seconds have passed since Reset(), but the radii were first counted after two of them, so
  // the work itself has lasted 2. The fraction is 50 of 200.
  EXPECT_DOUBLE_EQ(r.workSeconds, 2.0);  // timed from its first count
  // A total of 0 stands for unknown. The fraction then turns negative, which means none, and the
  // count moves into the name as the number of the pass.
  gauge.Advance(Work::Pruning, 3, 0);
  r = gauge.Read();
  EXPECT_EQ(r.name, "Pruning pass 3");
  EXPECT_LT(r.fraction, 0);
  gauge.Advance(Work::RandomTest, 1, 4);
  // Training inside the random test would read 10 of 20, or 0.5. The experiment's own 1 of 4 has
  // to stay, or the display would jump back and forth with every inner training.
  gauge.Advance(Work::Radii, 10, 20);
  r = gauge.Read();
  EXPECT_EQ(r.name, "Random test runs");
  EXPECT_DOUBLE_EQ(r.fraction, 0.25);
  EXPECT_DOUBLE_EQ(r.workSeconds, 4.0);  // an experiment from the command's start
  gauge.Reset();
  EXPECT_TRUE(gauge.Read().name.empty());

  // The bar is the fraction to fall back on when the reading has none, and -1 means there is none
  // either. Elapsed counts the whole command, while the seconds in the reading count the current
  // work.
  struct Case {
    WorkGauge::Reading reading;
    double bar, elapsed;
    bool stopping;
    const char* text;
  };
  const Case cases[] = {
      {{"Training radii", 0.25, 4}, -1, 10, false,
       "Working… Training radii 25 % — 0:10 elapsed, about 0:12 left. Stop or Escape ends it."},
      {{"Pruning pass 2", -1, 3}, -1, 3, false, "Working… Pruning pass 2, 0:03 elapsed. Stop or Escape ends it."},
      {{"", -1, 0}, 0.5, 4, false, "Working… 50 % — 0:04 elapsed, about 0:04 left. Stop or Escape ends it."},
      {{"Testing", 0.5, 4}, -1, 4, true, "Stopping… Testing 50 % — 0:04 elapsed; the work ends at its next check."},
  };
  // The time left comes from the work's own pace: a quarter done in 4 seconds leaves 4 * 0.75 /
  // 0.25 = 12, though 10 seconds have elapsed in all. With only a bar the elapsed time sets the
  // pace, so half in 4 seconds leaves 4. Without any fraction there is neither percent nor time
  // left.
  for (const Case& c : cases) EXPECT_EQ(GaugeText(c.reading, c.bar, c.elapsed, c.stopping), c.text);
  EXPECT_EQ(GaugeText({"Testing", 0.5, 4}, -1, 4, false, /*stoppable=*/false),
            "Working… Testing 50 % — 0:04 elapsed, about 0:04 left.");

  // The listener hears the first count, then once an interval, and a work's last step.
  int heard = 0;
  // Traced with the clock: count 1 is heard, count 2 comes at the same instant and is not, count 3
  // comes 300 ms later, past the 250 ms, and is heard. Count 10 of 10 is heard at once as the last
  // step, which makes three.
  gauge.SetListener([&] { ++heard; }, std::chrono::milliseconds(250));
  gauge.Advance(Work::Testing, 1, 10);
  gauge.Advance(Work::Testing, 2, 10);
  EXPECT_EQ(heard, 1);
  now += std::chrono::milliseconds(300);
  gauge.Advance(Work::Testing, 3, 10);
  gauge.Advance(Work::Testing, 10, 10);
  EXPECT_EQ(heard, 3);
}

TEST_F(WindowResultsTest, TheStatusBarTellsPercentAndTimeLeftWithTheDisplayOff) {
  Window w(dir);
  w.answers = {dir.File("iris.net")};
  w.window.Dispatch(kCreateCommand);
  w.window.Dispatch(kTrainCommand);
  // A test runs on the window's thread: told as it counts, without Stop.
  QStringList told;
  QObject::connect(w.window.statusBar(), &QStatusBar::messageChanged, w.window.statusBar(),
                   [&](const QString& message) { told << message; });
  w.answers = {dir.File("iris.tes"), dir.File("test.out")};
  w.window.Dispatch(kCheckAccuracyCommand);
  // Fatal because the next lines read the first message, and front() on an empty list is
  // undefined. Later entries can be empty, since clearing the bar is signalled as a change too.
  ASSERT_FALSE(told.isEmpty());
  EXPECT_TRUE(told.front().startsWith(QStringLiteral("Working… Testing "))) << told.front().toStdString();
  EXPECT_TRUE(told.front().contains(QStringLiteral(" % — "))) << told.front().toStdString();
  EXPECT_FALSE(told.front().contains(QStringLiteral("Stop"))) << told.front().toStdString();
  EXPECT_TRUE(w.window.statusBar()->currentMessage().isEmpty());  // gone with the command
  w.app.workbench().settings.MAX_RUNS = 9999;  // far longer than the test waits: long enough to tell a pace
  w.answers = {dir.File("iris.net"), dir.File("run")};
  // The dialog runs its own event loop inside Dispatch(), so nothing after that call could press
  // OK. This timer polls every 5 ms until a modal window is up and does it from within.
  auto* ok = new QTimer(qApp);
  QObject::connect(ok, &QTimer::timeout, ok, [ok] {
    auto* dialog = QApplication::activeModalWidget();
    if (!dialog) return;
    // Stopped before the click, so no further tick presses a button in a later dialog.
    // deleteLater() puts off the deletion until this handler, which belongs to the timer, has
    // returned.
    ok->stop();
    ok->deleteLater();
    if (auto* button = dialog->findChild<QPushButton*>(QStringLiteral("ok"))) button->click();
  });
  ok->start(5);
  QString seen;
  auto* watch = new QTimer(&w.window);
  QElapsedTimer waited;
  waited.start();
  QObject::connect(watch, &QTimer::timeout, watch, [&] {
    QAction& stop = w.window.stopAction();
    // Until Stop is enabled the work has not begun, and the status bar has nothing to tell yet.
    if (!stop.isEnabled()) return;
    seen = w.window.statusBar()->currentMessage();
    // Waits for a message that already names the time left, which takes a few counts to estimate.
    // After 30 seconds it stops the run regardless, so a missing estimate fails the checks below
    // instead of hanging the test.
    if (!seen.contains(QStringLiteral("left")) && waited.elapsed() < 30000) return;
    watch->stop();
    // Ends the run of 9999 early. The message was copied to seen beforehand, because it is cleared
    // along with the command.
    stop.trigger();
  });
  watch->start(50);
  // Both timers have to be running by now: the dialog and the work are served while this call is
  // still under way, and it returns once the run has been stopped.
  w.window.Dispatch(kRandomTestingCommand);  // Batch > Random Testing
  EXPECT_EQ(w.app.workbench().settings.DisplayInfo, 0u);
  // Names the runs and not the trainings inside them, the same rule the gauge test checks with its
  // own clock.
  EXPECT_TRUE(seen.startsWith(QStringLiteral("Working… Random test runs "))) << seen.toStdString();
  EXPECT_TRUE(seen.contains(QStringLiteral(" % — "))) << seen.toStdString();
  EXPECT_TRUE(seen.contains(QStringLiteral("elapsed, about "))) << seen.toStdString();
  EXPECT_TRUE(seen.contains(QStringLiteral(" left."))) << seen.toStdString();
}

TEST(ResultsFolder, TheSuggestionLiesInAResultsFolderBesideTheDataNamedByTheFileOpened) {
  struct Case {
    const char* data;
    const char* opened;
    const char* extension;
    const char* suggested;
  };
  // The folder comes from the data, or from the opened file if there is no data. The name comes
  // from the opened file unless that is a setup, or else from the data. A folder already called
  // results is used as it is.
  const Case cases[] = {
      {"/d/iris.net", "/t/iris-test.tes", ".out", "/d/results/iris-test.out"},  // beside the data, named by the test
      {"/d/iris.net", "", ".rul", "/d/results/iris.rul"},                      // nothing opened: the data's name
      {"/d/iris.net", "/d/velk.stp", ".out", "/d/results/iris.out"},           // a setup names no result
      {"", "/l/sets.bat", ".out", "/l/results/sets.out"},                      // no data set: beside the list
      {"/d/results/iris.net", "", ".out", "/d/results/iris.out"},              // no results/results
      {"", "", ".out", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.data) + " " + c.opened);
    EXPECT_EQ(SuggestedResultFile(QString::fromLatin1(c.data), QString::fromLatin1(c.opened),
                                  QString::fromLatin1(c.extension)),
              QString::fromLatin1(c.suggested));
  }
  // The extension is read from the filter text of the save dialog. Only output and rules count as
  // results here; the filters for instances, setups and named data give an empty text.
  EXPECT_EQ(ResultFileExtension(QStringLiteral("Output(*.OUT) (*.out)")), QStringLiteral(".out"));
  EXPECT_EQ(ResultFileExtension(QStringLiteral("Rules(*.RUL) (*.rul)")), QStringLiteral(".rul"));
  for (const char* other : {"Save Instances(*.SAV) (*.sav)", "Setup(*.STP) (*.stp)", "Data with names(*.CSV *.ARFF) (*.csv *.arff)"}) {
    EXPECT_TRUE(ResultFileExtension(QString::fromLatin1(other)).isEmpty()) << other;
  }
}

/// Answers the real dialogs while a command runs: an open dialog with
/// `open`, a save dialog by noting what it suggests and then `acceptSave`
/// (accepted) or cancelling it, a fixed dialog with OK.
struct RealDialogs {
  RealDialogs() {
    // Polls because a modal dialog blocks the command that opened it. A tick without a visible
    // modal window does nothing and the next one tries again. The handler holds on to this object,
    // so it must stay where it was built.
    QObject::connect(&timer, &QTimer::timeout, &timer, [this] {
      QWidget* modal = QApplication::activeModalWidget();
      if (!modal || !modal->isVisible()) return;
      if (auto* files = qobject_cast<QFileDialog*>(modal)) {
        if (files->acceptMode() == QFileDialog::AcceptOpen) {
          openedIn.push_back(files->directory().absolutePath());
          files->selectFile(open);
          // accept() is protected in QFileDialog but public in QDialog. The call is virtual, so
          // the cast changes the access and still runs the file dialog's own checks.
          static_cast<QDialog*>(files)->accept();  // checked as on "Open"
          return;
        }
        suggested.push_back(files->selectedFiles().value(0));
        // Runs before acceptSave is read, so the hook can change both the chosen file and the
        // answer for this very dialog. The last part of the save dialog test relies on that.
        if (beforeSave) beforeSave(*files);
        if (acceptSave) {
          static_cast<QDialog*>(files)->accept();
        } else {
          files->reject();
        }
      } else if (auto* ok = modal->findChild<QPushButton*>(QStringLiteral("ok"))) {
        ok->click();
      }
    });
    timer.start(5);
  }
  QTimer timer;
  QString open;
  bool acceptSave = false;
  std::function<void(QFileDialog&)> beforeSave;  ///< after the suggestion is noted
  std::vector<QString> suggested, openedIn;
};

TEST_F(WindowResultsTest, EveryResultSaveDialogSuggestsTheResultsFolderBesideTheDataAndMakesItOnlyWhenAccepted) {
  // Check Accuracy, Classify, Extract Rules, Random Testing and Batch
  // Training; then the Results tab's "Save As…" and Export Plot.
  const std::string data = dir.File("data");
  std::filesystem::create_directory(data);
  // Moved rather than copied, so the data lies in a subfolder of its own and a results folder made
  // in the wrong place would be noticed.
  for (const char* name : {"iris.net", "iris.tes"}) std::filesystem::rename(dir.File(name), data + "/" + name);
  std::filesystem::copy_file(data + "/iris.tes", data + "/iris-test.tes");
  std::filesystem::copy_file(data + "/iris.tes", data + "/iris-test.cls");
  { std::ofstream(data + "/sets.bat") << "iris\n"; }
  Window w(dir);
  w.answers = {data + "/iris.net"};
  w.window.Dispatch(kCreateCommand);
  w.app.workbench().settings.LEARN_MODE = LearnMode::Velk2;  // rules are extracted from boxes
  w.window.Dispatch(kTrainCommand);
  ASSERT_FALSE(w.app.lastCommandFailed());
  // Taking the chooser away brings back the real file dialogs. The helper on the next line starts
  // its timer at once, so it is ready before a command can open one.
  w.ui.SetFileChooser(nullptr);  // the real dialogs from here on
  RealDialogs dialogs;
  const QString results = QString::fromStdString(data + "/results/");
  struct Case {
    int command;
    const char* opened;  ///< in data/, or nothing to open
    const char* suggested;
  };
  const Case cases[] = {
      {kCheckAccuracyCommand, "iris-test.tes", "iris-test.out"},
      {kClassifyCommand, "iris-test.cls", "iris-test.out"},
      {kExtractRulesCommand, "", "iris.rul"},
      {kRandomTestingCommand, "iris.net", "iris.out"},
      {kBatchTrainingCommand, "sets.bat", "sets.out"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    dialogs.suggested.clear();
    // For Extract Rules this is just the data folder and goes unused, as that command opens no
    // file before it suggests where to save.
    dialogs.open = QString::fromStdString(data + "/" + c.opened);
    w.window.Dispatch(c.command);
    // Save dialogs are cancelled in this loop, as acceptSave is still false. Exactly one must have
    // come up per command, and the assertion also guards the index below.
    ASSERT_EQ(dialogs.suggested.size(), 1u);
    EXPECT_EQ(dialogs.suggested[0], results + QLatin1String(c.suggested));
    EXPECT_FALSE(std::filesystem::exists(data + "/results"));  // cancelled: no folder left behind
  }

  // Accepted: the folder is made and the result lands in it; the next open
  // dialog starts beside the data again.
  w.answers = {data + "/iris.net"};
  // Only for creating the table again. It does not test for an empty queue, so there must be an
  // answer for every file the next two commands ask for: one, the data set.
  w.ui.SetFileChooser([&w](FileKind, const QString&, const QString&) -> std::optional<std::string> {
    std::string a = w.answers.front();
    w.answers.pop_front();
    return a;
  });
  w.window.Dispatch(kCreateCommand);  // the random test and the batch above replaced the table
  w.window.Dispatch(kTrainCommand);
  w.ui.SetFileChooser(nullptr);
  dialogs.acceptSave = true;
  dialogs.open = QString::fromStdString(data + "/iris-test.tes");
  w.window.Dispatch(kCheckAccuracyCommand);
  ASSERT_FALSE(w.app.lastCommandFailed());
  EXPECT_TRUE(std::filesystem::exists(data + "/results/iris-test.out"));
  EXPECT_FALSE(std::filesystem::exists(data + "/iris-test.out"));
  dialogs.openedIn.clear();
  // This run is cancelled at its save dialog; what counts is where its open dialog began. It has
  // to be the data's folder, although the last file was saved in results below it.
  dialogs.acceptSave = false;
  w.window.Dispatch(kCheckAccuracyCommand);
  ASSERT_EQ(dialogs.openedIn.size(), 1u);
  EXPECT_EQ(dialogs.openedIn[0].toStdString(), data);

  // Saving an entry's text and exporting a plot suggest the same folder.
  ResultsTab& tab = w.window.tabs().results();
  dialogs.suggested.clear();
  // Returns false because the dialog is cancelled, as acceptSave was set back above. The
  // suggestion is noted before that.
  EXPECT_FALSE(tab.SaveSelected());
  EXPECT_FALSE(ExportWithDialog(w.window.tabs().curve().chartView(), nullptr));
  ASSERT_EQ(dialogs.suggested.size(), 2u);
  EXPECT_TRUE(dialogs.suggested[0].startsWith(results) && dialogs.suggested[0].endsWith(QStringLiteral(".txt")))
      << dialogs.suggested[0].toStdString();
  EXPECT_EQ(dialogs.suggested[1], results + QStringLiteral("iris-curve.png"));
  EXPECT_EQ(SuggestedPicture(w.window.tabs().featureView().chartView()), results + QStringLiteral("iris-2d-view.png"));

  // A results folder that can not be made: said, and the dialog comes back
  // with the place chosen.
  { std::ofstream(dir.File("taken")) << "a file\n"; }
  dialogs.suggested.clear();
  w.messages.clear();
  int saves = 0;
  // First dialog: picks a place below "taken", which is a plain file, and accepts, so making the
  // folder fails. Second dialog: has to suggest that same place and is cancelled, which ends the
  // command.
  dialogs.beforeSave = [&](QFileDialog& files) {
    if (++saves == 1) files.selectFile(QString::fromStdString(dir.File("taken/iris-test.out")));
    dialogs.acceptSave = saves == 1;  // the second time: cancelled
  };
  w.window.Dispatch(kCheckAccuracyCommand);
  ASSERT_EQ(dialogs.suggested.size(), 2u);
  EXPECT_EQ(dialogs.suggested[1], QString::fromStdString(dir.File("taken/iris-test.out")));
  ASSERT_FALSE(w.messages.empty());
  EXPECT_NE(w.messages[0].text.find("Can not create the results folder"), std::string::npos) << w.messages[0].text;
  EXPECT_NE(w.messages[0].text.find(dir.File("taken")), std::string::npos) << w.messages[0].text;
  // The command ends as failed, since the second dialog was cancelled and no result was written.
  EXPECT_TRUE(w.app.lastCommandFailed());
}

/// The numbers of a file's lines that start with `prefix`, in order: the
/// number after `after`.
std::vector<double> NumbersAfter(const std::string& text, const std::string& prefix, const std::string& after) {
  std::vector<double> numbers;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    // Searching backwards from position 0 can match only at the start of the line, so this is a
    // test for the prefix. Every line with the prefix must also contain the text in after,
    // directly followed by a number; reading stops at the first character that does not belong to
    // it.
    if (line.rfind(prefix, 0) == 0) numbers.push_back(std::stod(line.substr(line.find(after) + after.size())));
  }
  return numbers;
}

TEST_F(WindowResultsTest, ARandomTestShowsItsRunsAndSizesAsItsFilesReportThem) {
  Window w(dir);
  Settings& settings = w.app.workbench().settings;
  // From 50 to 70 in steps of 10, the end included, makes three sizes; with two runs at each there
  // are six runs, the number the tables below are checked against.
  settings.PartitionStart = 50;
  settings.PartitionEnd = 70;
  settings.PartitionStep = 10;
  settings.MAX_RUNS = 2;
  w.answers = {dir.File("iris.net"), dir.File("rt.out")};
  RealDialogs dialogs;  // OK on the partition dialog
  w.window.Dispatch(kRandomTestingCommand);
  ASSERT_FALSE(w.app.lastCommandFailed());

  ResultsTab& results = w.window.tabs().results();
  const ShownFigures* f = results.figures(results.selectedEntry());
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->kind, ShownFigures::Kind::RandomTest);
  EXPECT_TRUE(results.title(results.selectedEntry()).startsWith(QStringLiteral("Success: Random tested")));
  const QString name = EntryName(*f);
  EXPECT_TRUE(name.contains(QStringLiteral("  iris · Random test · VELK-1 · "))) << name.toStdString();
  EXPECT_TRUE(QTime::fromString(name.left(8), QStringLiteral("HH:mm:ss")).isValid()) << name.toStdString();
  EXPECT_EQ(results.list().currentItem()->text(), name);

  ResultTablesView& tables = results.tables();
  QTabWidget& pages = tables.pages();
  EXPECT_TRUE(pages.isTabVisible(pages.indexOf(&tables.runTable())));
  EXPECT_TRUE(pages.isTabVisible(pages.indexOf(&tables.sizeTable())));
  // A random test fills the pages for runs and sizes; the matrix and the folds belong to other
  // kinds of result and stay hidden.
  EXPECT_FALSE(pages.isTabVisible(pages.indexOf(&tables.matrixTable())));
  EXPECT_FALSE(pages.isTabVisible(pages.indexOf(&tables.foldTable())));

  // One row a run, in the report's order, with the report's accuracies.
  const std::vector<double> reported =
      NumbersAfter(velk::testing::ReadFile(dir.File("rt.out")), "Run ", "Accuracy = ");
  QAbstractItemModel* runs = tables.runTable().model();
  ASSERT_NE(runs, nullptr);
  // Checked before the loop, which reads this list and the table by the same row number.
  ASSERT_EQ(reported.size(), 6u);
  ASSERT_EQ(runs->rowCount(), 6);
  const char* sizes[] = {"50 %", "50 %", "60 %", "60 %", "70 %", "70 %"};
  for (int row = 0; row < 6; ++row) {
    EXPECT_EQ(Cell(runs, row, 0), QLatin1String(sizes[row]));
    // The runs are numbered anew at every size: rows 0 to 5 read 1, 2, 1, 2, 1, 2, while the size
    // changes after every second row.
    EXPECT_EQ(Cell(runs, row, 1), QString::number(row % 2 + 1));
    EXPECT_EQ(Cell(runs, row, 2), QString::number(reported[static_cast<std::size_t>(row)], 'f', 3) + QStringLiteral(" %"));
    const int tested = Cell(runs, row, 4).toInt();
    // The tested count and the one in the column after it are not compared with the report; they
    // are held to their bounds, above zero and no more than tested.
    EXPECT_GT(tested, 0);
    EXPECT_LE(Cell(runs, row, 5).toInt(), tested);
  }
  // One row a size, with the size table's averages.
  std::vector<double> table;
  std::istringstream pac(velk::testing::ReadFile(dir.File("rt.pac")));
  int count = 0;
  pac >> count;
  // The file starts with the number of sizes, followed by pairs of size and average. The loop
  // keeps the averages and ends at the first pair that can not be read, normally the end of the
  // file.
  for (double size = 0, average = 0; pac >> size >> average;) table.push_back(average);
  QAbstractItemModel* sizeRows = tables.sizeTable().model();
  ASSERT_EQ(count, 3);
  ASSERT_EQ(sizeRows->rowCount(), 3);
  for (int row = 0; row < 3; ++row) {
    // The runs that went into the average of this size, two for every size.
    EXPECT_EQ(Cell(sizeRows, row, 1), QStringLiteral("2"));
    EXPECT_EQ(Cell(sizeRows, row, 2), QString::number(table[static_cast<std::size_t>(row)], 'f', 3) + QStringLiteral(" %"));
  }
  // The entry's accuracy: the last size's average.
  EXPECT_TRUE(name.endsWith(QStringLiteral(" · ") + QString::number(table.back(), 'f', 2) + QStringLiteral(" %")))
      << name.toStdString();
  EXPECT_TRUE(tables.summary().startsWith(QStringLiteral("6 runs at 3 partition sizes"))) << tables.summary().toStdString();
}

}  // namespace
}  // namespace velk
