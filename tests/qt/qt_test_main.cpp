// Runs the window's tests inside one QApplication on the offscreen platform
// (unless another is asked for), so they need no display.
#include <gtest/gtest.h>

#include <QApplication>

#include <clocale>

namespace {

QtMessageHandler defaultHandler = nullptr;

// The offscreen platform warns of every dialog it cannot size by hints.
void QuietHandler(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  if (text.contains(QStringLiteral("propagateSizeHints"))) return;
  defaultHandler(type, context, text);
}

}  // namespace

int main(int argc, char** argv) {
  defaultHandler = qInstallMessageHandler(QuietHandler);
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // The pixel checks read window pixels, one screen pixel each.
  qputenv("QT_SCALE_FACTOR", "1");
  QApplication app(argc, argv);
  std::setlocale(LC_NUMERIC, "C");
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
