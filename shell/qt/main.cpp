// The desktop window's entry: the main window with its views of the
// workbench, the Qt services, the session started with its defaults and
// start-up setup file, then the event loop.
// "Exit" saves the setup and closes the window; the close box saves nothing.
#include <QApplication>
#include <QIcon>

#include <clocale>

#include "shell/application.h"
#include "shell/qt/main_window.h"
#include "shell/qt/qt_user_interface.h"
#include "shell/qt/recent_data_sets.h"
#include "shell/qt/result_figures_feed.h"
#include "store/atomic_file.h"

int main(int argc, char** argv) {
  velk::IgnoreFileSizeSignal();  // a file-size limit is a failed write, not the end
  QApplication qtApp(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Velkarion"));
  // Qt takes the locale from the environment; the data files and the
  // dialogs' numbers always use a decimal point.
  std::setlocale(LC_NUMERIC, "C");

  velk::MainWindow window;
  velk::QtUserInterface ui(window);
  velk::Application app(ui);
  velk::ResultFiguresFeed figures(app, window);
  window.SetCommandHandler([&figures](int number) { figures.Dispatch(number); });
  window.SetFailureProbe([&app] { return app.lastCommandFailed(); });
  window.AttachWorkbench(app.workbench());
  window.AttachFigures(app.lastFigures());
  ui.ReadColumnsAgainInto(app.workbench());
  window.KeepRecentDataSets(velk::DefaultRecentFile());
  window.setWindowIcon(QIcon::fromTheme(QStringLiteral("velkarion"), QIcon(QStringLiteral(":/velkarion.svg"))));

  window.showMaximized();
  app.Start();
  window.Refresh(0);
  return QApplication::exec();
}
