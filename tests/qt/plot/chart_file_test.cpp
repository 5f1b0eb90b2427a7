// Pictures of charts written without a window: PNG and SVG by extension,
// other extensions refused, and a failed write leaving no file.
#include "shell/plot/chart_file.h"

#include <gtest/gtest.h>

#include <QChart>
#include <QImage>

#include "shell/plot/learning_curve_chart.h"
#include "tests/support/test_support.h"

namespace velk {
namespace {

using velk::testing::FileExists;
using velk::testing::TempDir;

// Writes one small learning-curve chart to files in a temporary folder with SaveChartPicture and
// reads the results back. The PNG must load at the size asked for and the SVG must hold an <svg
// element, so both paths are checked by content and not just by the returned flag. Refusals are
// checked through the message left in the shared error string.
TEST(SaveChartPicture, WritesPngAndSvgAndRefusesOtherNames) {
  TempDir dir;
  auto chart = MakeLearningCurveChart({"iris", {SummariseRuns(10, {80, 90}), SummariseRuns(50, {94, 96})}});
  QString error;
  const QString png = QString::fromStdString(dir.File("curve.png"));
  ASSERT_TRUE(SaveChartPicture(*chart, png, QSize(640, 480), &error)) << error.toStdString();
  const QImage image(png);
  EXPECT_EQ(image.size(), QSize(640, 480));

  const std::string svg = dir.File("curve.svg");
  ASSERT_TRUE(SaveChartPicture(*chart, QString::fromStdString(svg), QSize(640, 480), &error));
  EXPECT_NE(velk::testing::ReadFile(svg).find("<svg"), std::string::npos);

  // The extension decides before anything is written, so no curve.jpg may exist afterwards.
  EXPECT_FALSE(SaveChartPicture(*chart, QString::fromStdString(dir.File("curve.jpg")), QSize(64, 48), &error));
  EXPECT_TRUE(error.contains(QStringLiteral(".png or .svg")));
  EXPECT_FALSE(FileExists(dir.File("curve.jpg")));
  // Here the extension is fine but the folder does not exist, which must give the other message.
  EXPECT_FALSE(SaveChartPicture(*chart, QString::fromStdString(dir.File("no/such/curve.png")), QSize(64, 48), &error));
  EXPECT_TRUE(error.contains(QStringLiteral("Can not write")));
}

}  // namespace
}  // namespace velk
