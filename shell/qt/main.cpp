// The desktop window's entry: the main window, the Qt services, the session
// started with its defaults and start-up setup file, then the event loop.
// "Exit" saves the setup and closes the window; the close box saves nothing.
#include <QApplication>

#include <clocale>

#include "shell/application.h"
#include "shell/qt/main_window.h"
#include "shell/qt/qt_user_interface.h"

int main(int argc, char** argv) {
  QApplication qtApp(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Velkarion"));
  // Qt takes the locale from the environment; the data files and the
  // dialogs' numbers always use a decimal point.
  std::setlocale(LC_NUMERIC, "C");

  velk::MainWindow window;
  velk::QtUserInterface ui(window);
  velk::Application app(ui);
  window.SetCommandHandler([&app](int number) { app.DispatchCommand(number); });

  window.showMaximized();
  app.Start();
  return QApplication::exec();
}
