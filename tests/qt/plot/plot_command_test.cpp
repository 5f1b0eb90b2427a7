// The headless picture commands: the learning curve from a random test's
// files, the 2-D view by feature number or name, and what each refuses.
#include "shell/plot/plot_command.h"

#include <gtest/gtest.h>

#include <QChart>
#include <QImage>
#include <QXYSeries>

#include <sstream>

#include "shell/plot/learning_curve_figures.h"
#include "shell/plot/tuning_front_chart.h"
#include "tests/qt/plot/test_tables.h"
#include "tests/support/test_support.h"

namespace velk {
namespace {

using velk::testing::FileExists;
using velk::testing::TempDir;
using velk::testing::WriteFile;

// Runs the plot commands as typed words and checks the return value, the two text streams and the
// picture files left on disk. Plot wraps RunPlotCommand so that a test gets all three results in
// one Outcome. The tests feed it hand-written reports and tuning tables, or a Workbench with a
// trained iris model, and pair each kind of picture with input it must refuse. The last test reads
// a learning-curve table directly, without a command.
struct Outcome {
  // Three answers: empty when the words are no plot command, false when one was refused, true when
  // the picture was written.
  std::optional<bool> done;
  std::string out, err;
};

Outcome Plot(std::vector<std::string> words, const Workbench& wb) {
  std::ostringstream out, err;
  Outcome o;
  o.done = RunPlotCommand(words, wb, out, err);
  o.out = out.str();
  o.err = err.str();
  return o;
}

TEST(PlotCommand, DrawsTheCurveOfARandomTestsReport) {
  TempDir dir;
  WriteFile(dir.File("run.out"),
            "Batch Results for data set iris:\n\nPartition Size 10 %:\n\nRun 1 Accuracy = 90.000\n"
            "Partition Size 10 %:\n\nRun 2 Accuracy = 92.000\n\nAverage Accuracy for 2 runs: 91.000\n\n");
  Workbench wb;
  // The report is named without its extension, so run has to lead to run.out.
  const Outcome o = Plot({"plot", "curve", dir.File("run"), dir.File("curve.png")}, wb);
  ASSERT_EQ(o.done, true) << o.err;
  EXPECT_EQ(o.out, dir.File("curve.png") + "\n");
  EXPECT_FALSE(QImage(QString::fromStdString(dir.File("curve.png"))).isNull());
  // The report's own name does as well.
  EXPECT_EQ(Plot({"plot", "curve", dir.File("run.out"), dir.File("curve.svg")}, wb).done, true);

  const Outcome missing = Plot({"plot", "curve", dir.File("none"), dir.File("c.svg")}, wb);
  EXPECT_EQ(missing.done, false);
  EXPECT_NE(missing.err.find("is not the report of a random test"), std::string::npos);
  EXPECT_FALSE(FileExists(dir.File("c.svg")));
}

// Every setting a point, the front joined from fewest rows kept to most,
// the best marked; a file that is no tuning table draws nothing.
TEST(PlotCommand, DrawsATuningsFrontAndRefusesWhatIsNotOne) {
  TempDir dir;
  // The front rows stand in the file with 30 % kept before 10 %, so the chart has to sort them
  // itself. The third row is marked 0 in the front column and must appear among the settings only.
  WriteFile(dir.File("t.tune.csv"),
            "mode,measure,alpha,delta,epsilon,fallback,accuracy,sd,mean_kept,kept_percent,seconds,front,best\n"
            "velk1,hamming,0.500000,0.050000,0.001000,nearest,95.000000,1.0,30.0,30.00,0.010,1,1\n"
            "velk1,hamming,1.000000,0.050000,0.001000,nearest,90.000000,1.0,10.0,10.00,0.010,1,0\n"
            "velk2,hamming,1.000000,0.050000,0.001000,vote3,89.000000,1.0,20.0,20.00,0.010,0,0\n");
  const std::optional<std::vector<TuningPoint>> points = ReadTuningTable(dir.File("t"));
  ASSERT_TRUE(points);
  const auto chart = MakeTuningFrontChart(*points, "t");
  // Finds a series by object name. A missing one gives an empty list, so the comparisons below
  // fail instead of following a null pointer. The cast relies on the three named series being
  // QXYSeries.
  const auto series = [&](const char* name) {
    for (QAbstractSeries* s : chart->series()) {
      if (s->objectName() == QLatin1String(name)) return static_cast<QXYSeries*>(s)->points();
    }
    return QList<QPointF>{};
  };
  EXPECT_EQ(series("settings").size(), 3);
  EXPECT_EQ(series("front"), (QList<QPointF>{{10, 90}, {30, 95}}));
  EXPECT_EQ(series("best"), (QList<QPointF>{{30, 95}}));

  Workbench wb;
  const Outcome o = Plot({"plot", "tune", dir.File("t"), dir.File("t.png")}, wb);
  ASSERT_EQ(o.done, true) << o.err;
  EXPECT_FALSE(QImage(QString::fromStdString(dir.File("t.png"))).isNull());
  // The name fits but the header lacks most of the columns, so the content is what gets this file
  // refused.
  WriteFile(dir.File("u.tune.csv"), "mode,measure\nvelk1,hamming\n");
  const Outcome refused = Plot({"plot", "tune", dir.File("u"), dir.File("u.png")}, wb);
  EXPECT_EQ(refused.done, false);
  EXPECT_NE(refused.err.find("is not the result of a tuning"), std::string::npos);
  EXPECT_FALSE(FileExists(dir.File("u.png")));
}

TEST(PlotCommand, DrawsTheViewByNumberOrNameAndRefusesWhatIsNotOne) {
  TempDir dir;
  Workbench wb;
  EXPECT_EQ(Plot({"plot", "view", "1", "2", dir.File("v.png")}, wb).done, false);  // nothing loaded
  testing::TrainIris(wb, LearnMode::Velk2, Metric::Euclidean, dir.path().string());
  // Feature numbers count from 1: iris has four inputs, so 4 is the last valid number and 5 is
  // refused further down.
  const Outcome o = Plot({"plot", "view", "3", "4", dir.File("v.svg")}, wb);
  ASSERT_EQ(o.done, true) << o.err;
  EXPECT_NE(velk::testing::ReadFile(dir.File("v.svg")).find("<svg"), std::string::npos);

  DataSchema schema;
  for (const char* name : {"sepal_length", "sepal_width", "petal_length", "petal_width"}) {
    schema.inputs.push_back(SchemaAttribute{NamedAttribute{name, AttributeKind::Numeric, {}}, 0, 1});
  }
  schema.classAttribute = NamedAttribute{"species", AttributeKind::Nominal, {"setosa", "versicolor", "virginica"}};
  // Names can be used once the schema is in the workbench; the trained table itself stays as it
  // was.
  wb.named.schema = schema;
  EXPECT_EQ(Plot({"plot", "view", "petal_length", "petal_width", dir.File("n.png")}, wb).done, true);

  // One good feature does not save the command, and the message quotes the word that failed.
  const Outcome bad = Plot({"plot", "view", "5", "petal_width", dir.File("b.png")}, wb);
  EXPECT_EQ(bad.done, false);
  EXPECT_NE(bad.err.find("\"5\" is not a feature"), std::string::npos);
  EXPECT_EQ(Plot({"plot", "view", "1", "2", dir.File("b.jpg")}, wb).done, false);
  // Too few words after plot is a refused plot command, hence false; create is not a plot command,
  // hence no value at all.
  EXPECT_EQ(Plot({"plot", "curve"}, wb).done, false);
  EXPECT_FALSE(Plot({"create", "iris"}, wb).done.has_value());
}

TEST(ReadLearningCurveTable, TakesEachSizesRunsAndSpread) {
  std::istringstream table(
      "size,run1,run2,mean,sd,min,max,mean_kept\n"
      "10,90.000000,92.000000,91.000000,1.414214,90.000000,92.000000,5.000000\n"
      "30,95.000000,,95.000000,0.000000,95.000000,95.000000,7.000000\n");
  const auto curve = ReadLearningCurveTable(table, "iris");
  ASSERT_TRUE(curve);
  ASSERT_EQ(curve->points.size(), 2u);
  EXPECT_EQ(curve->points[0].runs, 2u);
  // The spread is taken from the sd column. Working it out from 90 and 92 would give
  // 1.41421356..., which differs from the rounded 1.414214 by more than this check allows.
  EXPECT_DOUBLE_EQ(curve->points[0].sd, 1.414214);
  EXPECT_EQ(curve->points[1].size, 30);
  // The empty run2 cell counts as a run that did not happen, not as an accuracy of 0.
  EXPECT_EQ(curve->points[1].runs, 1u);
  std::istringstream notOne("Batch Results\n");
  EXPECT_FALSE(ReadLearningCurveTable(notOne, "x"));
}

}  // namespace
}  // namespace velk
