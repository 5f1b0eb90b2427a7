// Building the learning curve's series and axes.
#include "shell/plot/learning_curve_chart.h"

#include <QAreaSeries>
#include <QChart>
#include <QLegend>
#include <QLegendMarker>
#include <QLineSeries>
#include <QPen>
#include <QValueAxis>

#include <algorithm>
#include <cmath>

namespace velk {
namespace {

QLineSeries* Line(const QString& name, const LearningCurve& curve, double (*value)(const CurvePoint&)) {
  auto* series = new QLineSeries;
  series->setObjectName(name);
  for (const CurvePoint& p : curve.points) series->append(p.size, value(p));
  return series;
}

}  // namespace

std::unique_ptr<QChart> MakeLearningCurveChart(const LearningCurve& curve) {
  auto chart = std::make_unique<QChart>();
  chart->setTitle(curve.dataSet.empty()
                      ? QStringLiteral("Learning curve")
                      : QStringLiteral("Learning curve of %1").arg(QString::fromStdString(curve.dataSet)));

  QLineSeries* upper = Line(QStringLiteral("upper"), curve, [](const CurvePoint& p) { return p.mean + p.sd; });
  QLineSeries* lower = Line(QStringLiteral("lower"), curve, [](const CurvePoint& p) { return p.mean - p.sd; });
  auto* band = new QAreaSeries(upper, lower);
  // The area series draws its borders but does not own them.
  upper->setParent(band);
  lower->setParent(band);
  band->setObjectName(QStringLiteral("band"));
  band->setName(QStringLiteral("± 1 sd"));
  band->setColor(QColor(70, 130, 180, 70));
  band->setBorderColor(QColor(70, 130, 180, 120));

  QLineSeries* mean = Line(QStringLiteral("mean"), curve, [](const CurvePoint& p) { return p.mean; });
  mean->setName(QStringLiteral("mean"));
  mean->setPen(QPen(QColor(20, 70, 140), 2.5));
  mean->setPointsVisible(true);

  QLineSeries* low = Line(QStringLiteral("min"), curve, [](const CurvePoint& p) { return p.min; });
  low->setName(QStringLiteral("min"));
  QLineSeries* high = Line(QStringLiteral("max"), curve, [](const CurvePoint& p) { return p.max; });
  high->setName(QStringLiteral("max"));
  // Apart by shade and dash, so that the legend tells them apart.
  low->setPen(QPen(QColor(150, 90, 30), 1.2, Qt::DashLine));
  high->setPen(QPen(QColor(60, 120, 60), 1.2, Qt::DashDotLine));

  chart->addSeries(band);
  chart->addSeries(low);
  chart->addSeries(high);
  chart->addSeries(mean);

  auto* xAxis = new QValueAxis;
  xAxis->setTitleText(QStringLiteral("Training-set size (%)"));
  xAxis->setRange(0, 100);
  xAxis->setTickCount(11);
  xAxis->setLabelFormat(QStringLiteral("%d"));
  double lowest = 100;
  for (const CurvePoint& p : curve.points) lowest = std::min({lowest, p.min, p.mean - p.sd});
  auto* yAxis = new QValueAxis;
  yAxis->setTitleText(QStringLiteral("Accuracy (%)"));
  const double bottom = std::max(0.0, std::floor(lowest / 10) * 10);
  // A little room above 100 %, so that a point there is drawn whole; the
  // ticks stay on the 5s or 10s.
  const int span = static_cast<int>(100 - bottom);
  const double step = span <= 50 ? 5 : 10;
  yAxis->setRange(bottom, 100 + step / 5);
  yAxis->setTickType(QValueAxis::TicksDynamic);
  yAxis->setTickAnchor(bottom);
  yAxis->setTickInterval(step);
  yAxis->setLabelFormat(QStringLiteral("%d"));
  chart->addAxis(xAxis, Qt::AlignBottom);
  chart->addAxis(yAxis, Qt::AlignLeft);
  for (QAbstractSeries* s : chart->series()) {
    s->attachAxis(xAxis);
    s->attachAxis(yAxis);
  }
  // With one run per size there is no spread to draw: the legend names
  // only what is drawn.
  const bool spread = std::any_of(curve.points.begin(), curve.points.end(),
                                  [](const CurvePoint& p) { return p.sd > 0 || p.min < p.max; });
  if (!spread) {
    for (QAbstractSeries* s : {static_cast<QAbstractSeries*>(band), static_cast<QAbstractSeries*>(low),
                               static_cast<QAbstractSeries*>(high)}) {
      s->setVisible(false);
      for (QLegendMarker* marker : chart->legend()->markers(s)) marker->setVisible(false);
    }
  }
  chart->legend()->setAlignment(Qt::AlignBottom);
  return chart;
}

}  // namespace velk
