// Reading a tuning table and drawing its points, front and best setting.
#include "shell/plot/tuning_front_chart.h"

#include <QChart>
#include <QLineSeries>
#include <QPen>
#include <QScatterSeries>
#include <QValueAxis>

#include <algorithm>
#include <cmath>

#include "experiments/tuning_report.h"
#include "experiments/tuning_table_file.h"

namespace velk {

// Turns a tuning table on disk into points, and points into a Qt chart. ReadTuningTable copies
// each table row into a TuningPoint, and MakeTuningFrontChart spreads the points over three series
// that share one pair of axes. Which points lie on the front and which is best is taken from the
// table's own flags, not worked out again here. The two functions share no state, so a caller may
// filter or build the points in between.
std::optional<std::vector<TuningPoint>> ReadTuningTable(const std::string& path) {
  std::vector<TuningTableRow> rows;
  // A failed read gives nullopt, so callers can tell it from a table that was read but gave no
  // points.
  if (!ReadTuningRowsFile(TuningTablePath(path), rows)) return std::nullopt;
  std::vector<TuningPoint> points;
  points.reserve(rows.size());
  for (const TuningTableRow& row : rows) {
    TuningPoint p;
    p.setting = row.setting;
    p.label = SettingText(row.setting);
    p.accuracy = row.accuracy;
    p.sd = row.sd;
    p.meanKept = row.meanKept;
    p.keptPercent = row.keptPercent;
    p.onFront = row.onFront;
    p.best = row.best;
    points.push_back(std::move(p));
  }
  return points;
}

// The caller owns the chart. The series and axes are made without a parent and belong to the chart
// once they are added to it.
std::unique_ptr<QChart> MakeTuningFrontChart(const std::vector<TuningPoint>& points, const std::string& title) {
  auto chart = std::make_unique<QChart>();
  chart->setTitle(QStringLiteral("Accuracy against rows kept: %1").arg(QString::fromStdString(title)));
  auto* all = new QScatterSeries;
  all->setObjectName(QStringLiteral("settings"));
  all->setName(QStringLiteral("settings"));
  all->setMarkerSize(9);
  all->setColor(QColor(150, 150, 150));
  auto* front = new QLineSeries;
  front->setObjectName(QStringLiteral("front"));
  front->setName(QStringLiteral("no other setting beats it in both"));
  front->setPen(QPen(QColor(20, 70, 140), 2.5));
  front->setPointsVisible(true);
  auto* best = new QScatterSeries;
  best->setObjectName(QStringLiteral("best"));
  best->setName(QStringLiteral("best setting"));
  best->setMarkerShape(QScatterSeries::MarkerShapeRectangle);
  best->setMarkerSize(14);
  best->setColor(QColor(200, 60, 40));

  std::vector<const TuningPoint*> onFront;
  // Start values for an empty list too: with no points the axes become 0 to 10 and 95 to 101.5.
  double lowest = 100, widest = 0;
  for (const TuningPoint& p : points) {
    all->append(p.keptPercent, p.accuracy);
    if (p.onFront) onFront.push_back(&p);
    if (p.best) best->append(p.keptPercent, p.accuracy);
    lowest = std::min(lowest, p.accuracy);
    widest = std::max(widest, p.keptPercent);
  }
  // A line series joins its points in the order they were appended, so without this sort the front
  // would zigzag in table order.
  std::sort(onFront.begin(), onFront.end(),
            [](const TuningPoint* a, const TuningPoint* b) { return a->keptPercent < b->keptPercent; });
  for (const TuningPoint* p : onFront) front->append(p->keptPercent, p->accuracy);

  chart->addSeries(all);
  chart->addSeries(front);
  chart->addSeries(best);
  auto* xAxis = new QValueAxis;
  xAxis->setTitleText(QStringLiteral("Rows kept (% of a fold's training rows)"));
  // Rounds up to a whole ten with at least half a ten to spare: 43 gives ceil(4.8) * 10 = 50, but
  // 47 gives ceil(5.2) * 10 = 60.
  xAxis->setRange(0, std::min(100.0, std::ceil(widest / 10 + 0.5) * 10));
  // Ticks at whole tens and fives, the axes reaching a little past the last
  // so that a point at 100 % is drawn whole.
  xAxis->setTickType(QValueAxis::TicksDynamic);
  xAxis->setTickAnchor(0);
  xAxis->setTickInterval(10);
  xAxis->setLabelFormat(QStringLiteral("%d"));
  auto* yAxis = new QValueAxis;
  yAxis->setTitleText(QStringLiteral("Accuracy (%)"));
  // Starts one step of five below the lowest point's own step: 83.2 gives 80 - 5 = 75. An accuracy
  // under 5 would give -5, which is held at 0.
  yAxis->setRange(std::max(0.0, std::floor(lowest / 5) * 5 - 5), 101.5);
  yAxis->setTickType(QValueAxis::TicksDynamic);
  yAxis->setTickAnchor(0);
  yAxis->setTickInterval(5);
  yAxis->setLabelFormat(QStringLiteral("%d"));
  chart->addAxis(xAxis, Qt::AlignBottom);
  chart->addAxis(yAxis, Qt::AlignLeft);
  // An axis must belong to the chart before a series can attach to it, so this follows addAxis.
  // Attaching both axes to all three series puts them on one scale.
  for (QAbstractSeries* s : chart->series()) {
    s->attachAxis(xAxis);
    s->attachAxis(yAxis);
  }
  chart->legend()->setAlignment(Qt::AlignBottom);
  return chart;
}

}  // namespace velk
