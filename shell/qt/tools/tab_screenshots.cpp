// Takes the README's pictures of the window's tabs on the bundled iris
// sample: a random test for the learning curve, then Create from the CSV
// (with its names), Train (VELK-2, Euclidian), Check Accuracy and a
// cross-validation, and grabs the data tab, the cross-validation's dialog,
// the results tab (the test's, the cross-validation's and the random test's
// tables), the learning curve and the 2-D view with the boxes; then Test >
// Tune on iris and the tuning front with a point's tooltip. Run under a display:
//   tab_screenshots SOURCE_FOLDER OUTPUT_FOLDER
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QTableView>
#include <QThread>
#include <QTimer>
#include <QToolTip>

#include <clocale>
#include <cstdio>
#include <deque>
#include <filesystem>

#include "shell/application.h"
#include "shell/command_numbers.h"
#include "shell/qt/data_tab.h"
#include "shell/qt/dialogs.h"
#include "shell/qt/feature_view.h"
#include "shell/qt/fold_run_dialog.h"
#include "shell/qt/learning_curve_view.h"
#include "shell/qt/qt_user_interface.h"
#include "shell/qt/result_figures_feed.h"
#include "shell/qt/result_tables_view.h"
#include "shell/qt/results_tab.h"
#include "shell/qt/tuning_front_view.h"

namespace {

/// Presses OK on the next parameter dialog as soon as it is shown.
void PressOkOnNextDialog() {
  auto* timer = new QTimer(qApp);
  QObject::connect(timer, &QTimer::timeout, timer, [timer] {
    auto* dialog = qobject_cast<velk::FixedDialog*>(QApplication::activeModalWidget());
    if (!dialog) return;
    timer->stop();
    timer->deleteLater();
    dialog->findChild<QPushButton*>(QStringLiteral("ok"))->click();
  });
  timer->start(10);
}

}  // namespace

int main(int argc, char** argv) {
  QApplication qtApp(argc, argv);
  std::setlocale(LC_NUMERIC, "C");
  if (argc != 3) {
    std::fprintf(stderr, "usage: tab_screenshots SOURCE_FOLDER OUTPUT_FOLDER\n");
    return 2;
  }
  const std::filesystem::path source = argv[1];
  const QString out = QString::fromLocal8Bit(argv[2]);
  const std::filesystem::path work = std::filesystem::temp_directory_path() / "velk-tab-shots";
  std::filesystem::remove_all(work);
  std::filesystem::create_directories(work);
  for (const char* name : {"iris.net", "iris-train.csv", "iris-test.csv"}) {
    std::filesystem::copy_file(source / "data" / name, work / name);
  }

  velk::MainWindow window;
  velk::QtUserInterface ui(window);
  velk::Application app(ui);
  app.SetStartupSetupPath((work / "velk.stp").string());
  std::deque<std::string> answers;
  ui.SetFileChooser([&](velk::FileKind, const QString&, const QString&) -> std::optional<std::string> {
    if (answers.empty()) return std::nullopt;
    std::string answer = answers.front();
    answers.pop_front();
    return answer;
  });
  ui.SetMessageSink([](const velk::Message&) {});
  velk::ResultFiguresFeed figures(app, window);
  window.SetCommandHandler([&figures](int number) { figures.Dispatch(number); });
  // The cross-validation takes the dialog's defaults (the loaded table);
  // Tune is asked for iris.net and iris-tune.
  ui.SetFoldRunChooser([&work](const QString& title, const velk::FoldRunRequest& defaults) {
    if (title != QLatin1String("Tune")) return std::optional<velk::FoldRunRequest>(defaults);
    return std::optional<velk::FoldRunRequest>(velk::FoldRunRequest{
        QString::fromStdString((work / "iris.net").string()), QString::fromStdString((work / "iris-tune").string()),
        QStringLiteral("10")});
  });
  window.AttachWorkbench(app.workbench());
  window.AttachFigures(app.lastFigures());
  window.resize(1180, 760);
  window.show();
  app.Start();

  velk::Settings& settings = app.workbench().settings;
  settings.ShowFiles = 0;
  settings.MAX_RUNS = 10;
  settings.LEARN_MODE = velk::LearnMode::Velk2;
  settings.DistanceMeasure = velk::Metric::Euclidean;

  answers = {(work / "iris.net").string(), (work / "iris-curve").string()};
  PressOkOnNextDialog();
  window.Dispatch(velk::kRandomTestingCommand);  // Batch > Random Testing
  answers = {(work / "iris-train.csv").string()};
  window.Dispatch(velk::kCreateCommand);  // Instances > Create
  window.Dispatch(velk::kTrainCommand);  // Instances > Train
  answers = {(work / "iris-test.csv").string(), (work / "iris-test").string()};
  window.Dispatch(velk::kCheckAccuracyCommand);  // Test > Check Accuracy

  auto grab = [&](int tab, const char* file) {
    window.tabs().setCurrentIndex(tab);
    for (int k = 0; k < 5; ++k) QApplication::processEvents();
    const QString path = QDir(out).filePath(QString::fromLatin1(file));
    if (!window.grab().save(path)) std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
  };
  grab(window.tabs().indexOf(window.tabs().data()), "window-data.png");
  // The test's misclassified examples are marked until the next command.
  window.tabs().setCurrentWidget(&window.tabs().featureView());
  window.tabs().featureView().featureXList().setCurrentIndex(2);
  window.tabs().featureView().featureYList().setCurrentIndex(3);
  grab(window.tabs().indexOf(&window.tabs().featureView()), "window-2d-view.png");
  velk::ResultsTab& results = window.tabs().results();
  const int accuracy = results.selectedEntry();  // the accuracy record, with its tables
  {
    // The one dialog Cross-Validate asks, as it opens on the loaded table.
    velk::FoldRunDialog dialog(&window, QStringLiteral("Cross-Validate"),
                               velk::DefaultFoldRunRequest(app.workbench(), QString()));
    dialog.show();
    for (int k = 0; k < 5; ++k) QApplication::processEvents();
    const QString path = QDir(out).filePath(QStringLiteral("dialog-cross-validate.png"));
    if (!dialog.grab().save(path)) std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
  }
  window.Dispatch(40027);  // Test > Cross-Validate: the loaded table, ten folds
  const int crossValidation = results.selectedEntry();
  results.SelectEntry(accuracy);
  grab(window.tabs().indexOf(&results), "window-results.png");
  results.SelectEntry(crossValidation);
  results.tables().pages().setCurrentWidget(&results.tables().foldTable());
  grab(window.tabs().indexOf(&results), "window-cross-validation.png");
  for (int entry = 1; entry <= results.count(); ++entry) {
    const velk::ShownFigures* f = results.figures(entry);
    if (f && f->kind == velk::ShownFigures::Kind::RandomTest) results.SelectEntry(entry);
  }
  grab(window.tabs().indexOf(&results), "window-random-test.png");
  grab(window.tabs().indexOf(&window.tabs().curve()), "window-curve.png");

  // Tune: its one dialog answered above, then OK on the objective.
  PressOkOnNextDialog();
  window.Dispatch(velk::kTuneCommand);  // Test > Tune...
  velk::TuningFrontView& front = window.tabs().tuningFront();
  window.tabs().setCurrentWidget(&front);
  for (int k = 0; k < 5; ++k) QApplication::processEvents();
  // The tooltip of the front's point that keeps fewest rows.
  std::size_t pointed = 0;
  for (std::size_t i = 0; i < front.points().size(); ++i) {
    const velk::TuningPoint& p = front.points()[i];
    if (p.onFront && (!front.points()[pointed].onFront || p.keptPercent < front.points()[pointed].keptPercent)) {
      pointed = i;
    }
  }
  QWidget* viewport = front.chartView().viewport();
  QToolTip::showText(viewport->mapToGlobal(front.PositionOf(pointed)), front.ToolTipAt(pointed), viewport);
  // Until the tooltip's window is up and drawn (seconds on a loaded machine).
  for (int k = 0; k < 500 && !QToolTip::isVisible(); ++k) {
    QApplication::processEvents();
    QThread::msleep(10);
  }
  for (int k = 0; k < 30; ++k) {
    QApplication::processEvents();
    QThread::msleep(10);
  }
  const QString tuning = QDir(out).filePath(QStringLiteral("window-tuning.png"));
  const QRect frame = window.frameGeometry();
  if (!window.screen()->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height()).save(tuning)) {
    std::fprintf(stderr, "cannot write %s\n", qPrintable(tuning));
  }
  std::filesystem::remove_all(work);
  return 0;
}
