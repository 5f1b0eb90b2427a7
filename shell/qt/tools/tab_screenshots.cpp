// Takes the README's pictures of the window's tabs on the bundled iris
// sample: a random test for the learning curve, then Create from the CSV
// (with its names), Train (VELK-2, Euclidian) and Check Accuracy, and grabs
// the data tab, the results tab, the learning curve and the 2-D view with
// the boxes; then Test > Tune on iris and the tuning front with a point's
// tooltip. Run under a display:
//   tab_screenshots SOURCE_FOLDER OUTPUT_FOLDER
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QPushButton>
#include <QScreen>
#include <QThread>
#include <QTimer>
#include <QToolTip>

#include <clocale>
#include <cstdio>
#include <deque>
#include <filesystem>

#include "shell/application.h"
#include "shell/qt/data_tab.h"
#include "shell/qt/dialogs.h"
#include "shell/qt/feature_view.h"
#include "shell/qt/learning_curve_view.h"
#include "shell/qt/qt_user_interface.h"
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
  window.SetCommandHandler([&app](int number) { app.DispatchCommand(number); });
  window.AttachWorkbench(app.workbench());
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
  window.Dispatch(40013);  // Batch > Random Testing
  answers = {(work / "iris-train.csv").string()};
  window.Dispatch(40012);  // Instances > Create
  window.Dispatch(40005);  // Instances > Train
  answers = {(work / "iris-test.csv").string(), (work / "iris-test").string()};
  window.Dispatch(40006);  // Test > Check Accuracy

  auto grab = [&](int tab, const char* file) {
    window.tabs().setCurrentIndex(tab);
    for (int k = 0; k < 5; ++k) QApplication::processEvents();
    const QString path = QDir(out).filePath(QString::fromLatin1(file));
    if (!window.grab().save(path)) std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
  };
  grab(window.tabs().indexOf(window.tabs().data()), "window-data.png");
  window.tabs().results().SelectEntry(5);  // the accuracy record
  grab(window.tabs().indexOf(&window.tabs().results()), "window-results.png");
  grab(window.tabs().indexOf(&window.tabs().curve()), "window-curve.png");
  window.tabs().setCurrentWidget(&window.tabs().featureView());
  window.tabs().featureView().featureXList().setCurrentIndex(2);
  window.tabs().featureView().featureYList().setCurrentIndex(3);
  grab(window.tabs().indexOf(&window.tabs().featureView()), "window-2d-view.png");

  // Tune: the data set and the result, then OK on the folds and the objective.
  answers = {(work / "iris.net").string(), (work / "iris-tune").string()};
  PressOkOnNextDialog();
  QTimer::singleShot(400, [] { PressOkOnNextDialog(); });
  window.Dispatch(40301);  // Test > Tune...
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
  // Until the tooltip's window is up and drawn.
  for (int k = 0; k < 100 && !QToolTip::isVisible(); ++k) {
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
