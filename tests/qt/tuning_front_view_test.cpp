// The tuning front in the window: Test > Tune... from the menu draws a point
// per row of the tuning's table, the front joining exactly the settings no
// other beats in both accuracy and rows kept, and the best ringed as in
// force; a point tells its figures, and clicking one puts its setting in
// force as typed. The nested cross-validation is reachable from the menu too.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QChart>
#include <QChartView>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QXYSeries>

#include <algorithm>
#include <deque>
#include <filesystem>

#include "experiments/tuning_report.h"
#include "shell/application.h"
#include "shell/command_numbers.h"
#include "shell/qt/dialogs.h"
#include "shell/qt/main_window.h"
#include "shell/qt/qt_user_interface.h"
#include "shell/qt/tuning_front_view.h"
#include "store/text_format.h"
#include "tests/support/test_support.h"

namespace velk {
namespace {

using velk::testing::SamplePath;
using velk::testing::TempDir;

/// The window with its services: file dialogs answered from a queue, OK
/// pressed on every other dialog, boxes recorded.
struct Window {
  explicit Window(const TempDir& dir) : ui(window), app(ui) {
    app.SetStartupSetupPath(dir.File("velk.stp"));
    ui.SetFileChooser([this](FileKind, const QString&, const QString&) -> std::optional<std::string> {
      if (answers.empty()) return std::nullopt;
      std::string a = answers.front();
      answers.pop_front();
      return a;
    });
    ui.SetMessageSink([this](const Message& m) { messages.push_back(m); });
    window.SetCommandHandler([this](int number) { app.DispatchCommand(number); });
    window.AttachWorkbench(app.workbench());
    window.SetFailureProbe([this] { return app.lastCommandFailed(); });
    window.resize(1000, 700);
    window.show();
    app.Start();
    app.workbench().settings.ShowFiles = 0;
    QObject::connect(&presser, &QTimer::timeout, &presser, [] {
      if (auto* dialog = qobject_cast<FixedDialog*>(QApplication::activeModalWidget()); dialog && dialog->isVisible()) {
        dialog->findChild<QPushButton*>(QStringLiteral("ok"))->click();
      }
    });
    presser.start(5);
  }
  MainWindow window;
  QtUserInterface ui;
  Application app;
  QTimer presser;
  std::deque<std::string> answers;
  std::vector<Message> messages;
};

QList<QPointF> SeriesPoints(QChart* chart, const char* name) {
  for (QAbstractSeries* s : chart->series()) {
    if (s->objectName() == QLatin1String(name)) return static_cast<QXYSeries*>(s)->points();
  }
  return {};
}

QList<QPointF> Sorted(QList<QPointF> points) {
  std::sort(points.begin(), points.end(),
            [](const QPointF& a, const QPointF& b) { return a.x() != b.x() ? a.x() < b.x() : a.y() < b.y(); });
  return points;
}

bool SameSetting(const Settings& s, const TuningSetting& t) {
  return s.LEARN_MODE == t.mode && s.DistanceMeasure == t.measure && s.ALPHA == t.alpha && s.DELTA == t.delta &&
         s.EPSILON == t.epsilon && s.FallbackVotes == t.votes;
}

class TuningFrontWindow : public ::testing::Test {
 protected:
  void SetUp() override { std::filesystem::copy_file(SamplePath("iris.net"), dir.File("iris.net")); }
  TempDir dir;
};

TEST_F(TuningFrontWindow, TuneDrawsEverySettingTheFrontAndTheBestAndAClickPutsOneInForce) {
  Window w(dir);
  w.answers = {dir.File("iris.net"), dir.File("t.out")};
  QAction* tune = w.window.action(kTuneCommand);
  ASSERT_NE(tune, nullptr);
  EXPECT_EQ(tune->text(), QStringLiteral("Tune..."));
  tune->trigger();
  ASSERT_FALSE(w.app.lastCommandFailed());

  TuningFrontView& view = w.window.tabs().tuningFront();
  EXPECT_EQ(w.window.tabs().currentIndex(), w.window.tabs().indexOf(&view));
  const std::string table = velk::testing::ReadFile(dir.File("t.tune.csv"));
  const auto rows = static_cast<std::size_t>(std::count(table.begin(), table.end(), '\n') - 1);
  ASSERT_EQ(rows, 16u);
  const std::vector<TuningPoint>& points = view.points();
  ASSERT_EQ(points.size(), rows);
  EXPECT_EQ(SeriesPoints(view.chart(), "settings").size(), static_cast<qsizetype>(rows));

  // The front: every setting that no other matches or beats in accuracy with
  // no more rows kept and beats in one of the two.
  QList<QPointF> nonDominated;
  std::size_t best = rows;
  for (std::size_t i = 0; i < rows; ++i) {
    const TuningPoint& p = points[i];
    const bool dominated = std::any_of(points.begin(), points.end(), [&](const TuningPoint& q) {
      return q.accuracy >= p.accuracy && q.meanKept <= p.meanKept &&
             (q.accuracy > p.accuracy || q.meanKept < p.meanKept);
    });
    if (!dominated) nonDominated.push_back({p.keptPercent, p.accuracy});
    if (p.best) best = i;
  }
  ASSERT_GE(nonDominated.size(), 2);
  EXPECT_EQ(Sorted(SeriesPoints(view.chart(), "front")), Sorted(nonDominated));
  ASSERT_LT(best, rows);
  EXPECT_EQ(SeriesPoints(view.chart(), "best"), (QList<QPointF>{{points[best].keptPercent, points[best].accuracy}}));

  // The best is in force, ringed, and named in the status bar.
  EXPECT_TRUE(SameSetting(w.app.workbench().settings, points[best].setting));
  const std::vector<std::size_t> ringed = view.inForce();
  EXPECT_NE(std::find(ringed.begin(), ringed.end(), best), ringed.end());
  EXPECT_TRUE(w.window.statusText().contains(QStringLiteral("α %1").arg(points[best].setting.alpha)));

  const QString tip = view.ToolTipAt(best);
  EXPECT_TRUE(tip.contains(QString::fromStdString(SettingText(points[best].setting)))) << tip.toStdString();
  EXPECT_TRUE(tip.contains(QStringLiteral("accuracy %1 %").arg(points[best].accuracy, 0, 'f', 2)));
  EXPECT_TRUE(tip.contains(QStringLiteral("kept %1 %").arg(points[best].keptPercent, 0, 'f', 2)));

  // A point of the front with another setting than the best, clicked.
  std::size_t other = rows;
  for (std::size_t i = 0; i < rows && other == rows; ++i) {
    if (points[i].onFront && !SameSetting(w.app.workbench().settings, points[i].setting) &&
        view.PointAt(view.PositionOf(i)) == i) {
      other = i;
    }
  }
  ASSERT_LT(other, rows);
  w.messages.clear();
  QTest::mouseClick(view.chartView().viewport(), Qt::LeftButton, {}, view.PositionOf(other));
  ASSERT_FALSE(w.app.lastCommandFailed());
  EXPECT_TRUE(SameSetting(w.app.workbench().settings, points[other].setting));
  ASSERT_EQ(w.messages.size(), 1u);
  EXPECT_EQ(w.messages[0].text.rfind("Settings now in force: " + SettingText(points[other].setting), 0), 0u)
      << w.messages[0].text;
  EXPECT_NE(w.messages[0].text.find(Format("Setting %zu of %zu in t.tune.csv", other + 1, rows)), std::string::npos);
  const std::vector<std::size_t> now = view.inForce();
  EXPECT_NE(std::find(now.begin(), now.end(), other), now.end());
  EXPECT_EQ(std::find(now.begin(), now.end(), best), now.end());
  EXPECT_TRUE(w.window.statusText().contains(QStringLiteral("α %1").arg(points[other].setting.alpha)));

  // Away from every point a click changes nothing.
  w.messages.clear();
  QTest::mouseClick(view.chartView().viewport(), Qt::LeftButton, {}, QPoint(2, 2));
  EXPECT_TRUE(w.messages.empty());
}

TEST_F(TuningFrontWindow, TheMenusReachTheTuningAndFallbackCommandsAndTheNestedCrossValidation) {
  Window w(dir);
  for (int number : {kTuneCommand, kUseTunedSettingCommand, kCrossValidateTunedCommand, kTuningGridCommand}) {
    QAction* a = w.window.action(number);
    ASSERT_NE(a, nullptr) << number;
    EXPECT_TRUE(w.window.findChild<QMenu*>(QStringLiteral("menuTest"))->actions().contains(a)) << number;
  }
  for (int number : {kFallbackNearestCommand, kFallbackVoteCommand}) {
    QAction* a = w.window.action(number);
    ASSERT_NE(a, nullptr) << number;
    EXPECT_TRUE(w.window.findChild<QMenu*>(QStringLiteral("menuFallback"))->actions().contains(a)) << number;
  }
  // Parameters > Fallback > Vote of the Nearest... with its dialog's 3: the status bar tells the vote.
  w.window.action(kFallbackVoteCommand)->trigger();
  EXPECT_EQ(w.app.workbench().settings.FallbackVotes, 3u);
  EXPECT_TRUE(w.window.statusText().contains(QStringLiteral("vote of 3")));

  // Test > Use Tuned Setting... on a table written before: drawn, its best row offered and put in force.
  velk::testing::WriteFile(
      dir.File("x.tune.csv"),
      "mode,measure,alpha,delta,epsilon,fallback,accuracy,sd,mean_kept,kept_percent,seconds,front,best\n"
      "velk1,hamming,0.500000,0.050000,0.001000,nearest,95.000000,1.0,30.0,30.00,0.010,1,0\n"
      "velk1,square,0.750000,0.050000,0.001000,vote7,96.000000,1.0,40.0,40.00,0.010,1,1\n"
      "velk2,hamming,1.000000,0.050000,0.001000,nearest,89.000000,1.0,20.0,20.00,0.010,1,0\n");
  w.answers = {dir.File("x.tune.out")};
  w.window.action(kUseTunedSettingCommand)->trigger();
  ASSERT_FALSE(w.app.lastCommandFailed());
  TuningFrontView& view = w.window.tabs().tuningFront();
  EXPECT_EQ(view.points().size(), 3u);
  EXPECT_EQ(w.window.tabs().currentIndex(), w.window.tabs().indexOf(&view));
  EXPECT_TRUE(SameSetting(w.app.workbench().settings, view.points()[1].setting));
  EXPECT_EQ(view.inForce(), std::vector<std::size_t>{1});
  EXPECT_TRUE(w.window.statusText().contains(QStringLiteral("vote of 7")));

  w.answers = {dir.File("iris.net"), dir.File("n.out")};
  w.window.action(kCrossValidateTunedCommand)->trigger();
  ASSERT_FALSE(w.app.lastCommandFailed());
  const auto report = std::find_if(w.messages.begin(), w.messages.end(), [](const Message& m) {
    return m.caption.rfind("Cross-Validation Results for iris", 0) == 0;
  });
  ASSERT_NE(report, w.messages.end());
  EXPECT_NE(report->text.find("Settings chosen inside each fold's training part:\nFold 1: mode "), std::string::npos);
}

}  // namespace
}  // namespace velk
