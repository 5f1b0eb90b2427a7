// Building the 2-D view's series: points per class, neighbourhood outlines,
// the marks of misclassified examples, and axes over the data's range.
#include "shell/plot/feature_plane_chart.h"

#include <QAreaSeries>
#include <QChart>
#include <QLegendMarker>
#include <QLineSeries>
#include <QPen>
#include <QScatterSeries>
#include <QValueAxis>

#include <algorithm>
#include <cstdio>
#include <limits>

#include "learn/classification.h"
#include "shell/plot/class_colours.h"
#include "shell/plot/example_classes.h"
#include "shell/plot/neighbourhood_shape.h"
#include "shell/plot/table_names.h"

namespace velk {
namespace {

// Turns a workbench's table into a scatter chart of two input features, and describes a single row
// in text. A FeaturePlane carries the table, names and units to both jobs, which read it without
// changing it. The chart is built in a fixed order: the data sets the axis ranges, the
// neighbourhood outlines are made against those ranges, points and error marks go on top, and the
// legend is trimmed last. Shapes are computed in table units and converted to shown units only as
// their points are appended.
struct Range {
  double lo = std::numeric_limits<double>::infinity();
  double hi = -std::numeric_limits<double>::infinity();
  void Add(double v) {
    // With the running bound as first argument, a NaN compares false and leaves both bounds as
    // they were.
    lo = std::min(lo, v);
    hi = std::max(hi, v);
  }
  /// The range with a margin; a single value gets one on each side.
  void Pad() {
    // Without any value lo is still +infinity and hi -infinity, so 0 to 1 stands in and is padded
    // to -0.05 to 1.05. A single value 5 gives 4 to 6, so the axis never has zero width.
    if (!(lo <= hi)) lo = 0, hi = 1;
    const double margin = hi > lo ? (hi - lo) * 0.05 : 1.0;
    lo -= margin;
    hi += margin;
  }
};

/// The rows whose points are drawn: all of them up to `most`; beyond it
/// every active row (while they are fewer than `most`) and an even sample of
/// the others filling up to `most`, in row order.
std::vector<std::uint32_t> ShownRows(const InstanceTable& table, std::size_t most) {
  const std::uint32_t n = table.NumInstances;
  std::vector<std::uint32_t> rows;
  if (n <= most) {
    rows.resize(n);
    for (std::uint32_t k = 0; k < n; ++k) rows[k] = k;
    return rows;
  }
  // Rows beyond the end of activeFlags count as inactive instead of being read out of bounds.
  auto active = [&](std::uint32_t k) { return k < table.activeFlags.size() && table.active(k) != 0; };
  std::size_t kept = 0;
  for (std::uint32_t k = 0; k < n; ++k) kept += active(k) ? 1 : 0;
  // Before training every row is active: then only the sample.
  const bool exemplars = kept < n && kept < most;
  const std::size_t others = exemplars ? n - kept : n;
  const std::size_t room = exemplars ? most - kept : most;
  // Rounded up so that the sample does not outgrow its room. With n = 1000, most = 100 and 40
  // active rows, 960 others share 60 places: the stride is 1019 / 60 = 16, which picks 60 rows and
  // makes 100 in all. The test for 0 avoids a division by zero when `most` is 0.
  const std::size_t stride = room == 0 ? others + 1 : (others + room - 1) / room;
  std::size_t other = 0;
  for (std::uint32_t k = 0; k < n; ++k) {
    if (exemplars && active(k)) {
      rows.push_back(k);
    } else if (other++ % stride == 0) {
      rows.push_back(k);
    }
  }
  return rows;
}

}  // namespace

// The plane keeps pointers to the workbench and its table, so it must not be used after the
// workbench is gone.
FeaturePlane FeaturePlaneOf(const Workbench& wb, std::uint32_t fx, std::uint32_t fy) {
  FeaturePlane plane;
  plane.table = &wb.table;
  plane.featureX = fx;
  plane.featureY = fy;
  plane.learnMode = wb.settings.LEARN_MODE;
  plane.measure = wb.settings.DistanceMeasure;
  plane.featureNames = InputNames(wb);
  plane.className = ClassNamerOf(wb);
  plane.classIndex = ClassIndexerOf(wb);
  plane.units = InputUnitsOf(wb);
  plane.workbench = &wb;
  return plane;
}

std::string FeatureName(const FeaturePlane& plane, std::uint32_t f) {
  // A missing or an empty name falls back to a number counted from 1: feature 2 becomes "x3".
  if (f < plane.featureNames.size() && !plane.featureNames[f].empty()) return plane.featureNames[f];
  std::string name = "x";
  name += std::to_string(f + 1);
  return name;
}

std::unique_ptr<QChart> MakeFeaturePlaneChart(const FeaturePlane& plane) {
  auto chart = std::make_unique<QChart>();
  const InstanceTable& table = *plane.table;
  const std::uint32_t fx = plane.featureX;
  const std::uint32_t fy = plane.featureY;
  // With an invalid feature index the caller still gets a chart, with default axes and a title
  // saying so, but no series.
  const bool usable = fx < table.NumInputs && fy < table.NumInputs;

  Range xr, yr;
  auto* xAxis = new QValueAxis;
  auto* yAxis = new QValueAxis;
  xAxis->setTitleText(QString::fromStdString(FeatureName(plane, fx)));
  yAxis->setTitleText(QString::fromStdString(FeatureName(plane, fy)));
  chart->addAxis(xAxis, Qt::AlignBottom);
  chart->addAxis(yAxis, Qt::AlignLeft);
  auto attach = [&](QAbstractSeries* s) {
    // The series has to be in the chart before an axis can be attached to it; the chart also takes
    // ownership of it here.
    chart->addSeries(s);
    s->attachAxis(xAxis);
    s->attachAxis(yAxis);
  };

  // Everything is placed in the plane's units; the shapes are found in the
  // table's and moved over point by point.
  const InputUnits& units = plane.units;
  auto sx = [&](double v) { return units.Shown(fx, v); };
  auto sy = [&](double v) { return units.Shown(fy, v); };
  if (usable) {
    for (std::uint32_t k = 0; k < table.NumInstances; ++k) {
      xr.Add(sx(table.inputs(k)[fx]));
      yr.Add(sy(table.inputs(k)[fy]));
    }
    // Misclassified examples widen the range too, so that their marks are not cut off. Vectors too
    // short to hold both features are skipped.
    for (const std::vector<double>& e : plane.misclassified) {
      if (e.size() > std::max(fx, fy)) xr.Add(sx(e[fx])), yr.Add(sy(e[fy]));
    }
  }
  xr.Pad();
  yr.Pad();
  xAxis->setRange(xr.lo, xr.hi);
  yAxis->setRange(yr.lo, yr.hi);
  xAxis->applyNiceNumbers();
  yAxis->applyNiceNumbers();
  // The unbounded sides of the boxes reach the axes' ends (in table units).
  xr.lo = units.Held(fx, xAxis->min()), xr.hi = units.Held(fx, xAxis->max());
  yr.lo = units.Held(fy, yAxis->min()), yr.hi = units.Held(fy, yAxis->max());
  // Keeps lo <= hi even if a unit conversion reverses the direction of an axis.
  if (xr.lo > xr.hi) std::swap(xr.lo, xr.hi);
  if (yr.lo > yr.hi) std::swap(yr.lo, yr.hi);

  if (usable) {
    const ExampleClasses classes = ClassesOf(table, plane.className, plane.classIndex);
    auto colourOf = [&](std::uint32_t c) { return ClassColour(classes.colourKeys[c]); };

    // Neighbourhoods first, so that the points stay visible above them.
    std::size_t shapes = 0, kept = 0;
    for (std::uint32_t k = 0; k < table.NumInstances; ++k) {
      if (!table.active(k)) continue;
      const std::optional<NeighbourhoodShape> shape =
          NeighbourhoodInPlane(table, k, fx, fy, plane.learnMode, plane.measure);
      // A shape of no width and no height would be hidden under its own point, so it is neither
      // drawn nor counted in `kept`.
      if (!shape || (shape->halfWidth == 0 && shape->halfHeight == 0)) continue;
      ++kept;
      // The loop goes on past the limit because the title needs the full number of kept shapes.
      if (shapes == plane.maxShapes) continue;
      ++shapes;
      auto* outline = new QLineSeries;
      outline->setObjectName(QStringLiteral("neighbourhood%1").arg(k));
      for (const PlanePoint& p : ShapeOutline(*shape, xr.lo, xr.hi, yr.lo, yr.hi)) outline->append(sx(p.x), sy(p.y));
      const QColor colour = colourOf(classes.classOf[k]);
      if (shape->unboundedX || shape->unboundedY) {
        // A band across the whole plot: its outline alone, faint and dashed.
        QColor faint = colour;
        faint.setAlpha(120);
        outline->setPen(QPen(faint, 1.0, Qt::DashLine));
        attach(outline);
        continue;
      }
      outline->setPen(QPen(colour, 1.3));
      // A light fill shows which side of a line the neighbourhood lies on.
      const ShapeBand area = ShapeArea(*shape, xr.lo, xr.hi, yr.lo, yr.hi);
      auto* upper = new QLineSeries;
      auto* lower = new QLineSeries;
      for (const PlanePoint& p : area.upper) upper->append(sx(p.x), sy(p.y));
      for (const PlanePoint& p : area.lower) lower->append(sx(p.x), sy(p.y));
      auto* fill = new QAreaSeries(upper, lower);
      // The area series does not own its borders.
      upper->setParent(fill);
      lower->setParent(fill);
      fill->setObjectName(QStringLiteral("neighbourhoodFill%1").arg(k));
      QColor light = colour;
      light.setAlpha(28);
      fill->setBrush(light);
      fill->setPen(Qt::NoPen);
      // The fill is added before its outline so that the line lies above it.
      attach(fill);
      attach(outline);
    }

    // Indexed by class number, so classOf, labels, counts and colourKeys all fit the same
    // position.
    std::vector<QScatterSeries*> points(classes.labels.size());
    for (std::size_t c = 0; c < points.size(); ++c) {
      points[c] = new QScatterSeries;
      points[c]->setObjectName(QStringLiteral("class%1").arg(c));
      const QString label = QString::fromStdString(classes.labels[c]);
      // The count covers every row of the class in the table, even when only a sample of its
      // points is drawn.
      points[c]->setName((plane.className ? label : QStringLiteral("class ") + label) +
                         QStringLiteral(" (%1)").arg(classes.counts[c]));
      points[c]->setColor(colourOf(static_cast<std::uint32_t>(c)));
      points[c]->setBorderColor(colourOf(static_cast<std::uint32_t>(c)).darker(150));
      points[c]->setMarkerSize(7);
    }
    // A large table: every kept exemplar and an even sample of the others.
    const std::vector<std::uint32_t> shown = ShownRows(table, plane.maxPoints);
    // `at` and `rows` grow in step, so point i of a class series belongs to table row rows[i]. The
    // "rows" property carries that link along with the series; reordering or filtering one list
    // alone would break it.
    std::vector<QList<QPointF>> at(points.size());
    std::vector<QList<quint32>> rows(points.size());
    for (std::uint32_t k : shown) {
      at[classes.classOf[k]].append(QPointF(sx(table.inputs(k)[fx]), sy(table.inputs(k)[fy])));
      rows[classes.classOf[k]].append(k);
    }
    for (std::size_t c = 0; c < points.size(); ++c) {
      // Setting all points at once avoids a change signal for each point.
      points[c]->replace(at[c]);
      points[c]->setProperty("rows", QVariant::fromValue(rows[c]));
      attach(points[c]);
    }

    if (!plane.misclassified.empty()) {
      auto* wrong = new QScatterSeries;
      wrong->setObjectName(QStringLiteral("misclassified"));
      wrong->setName(QStringLiteral("misclassified (%1)").arg(plane.misclassified.size()));
      wrong->setMarkerShape(QScatterSeries::MarkerShapeStar);
      wrong->setMarkerSize(14);
      wrong->setColor(QColor(220, 0, 0));
      wrong->setBorderColor(Qt::black);
      for (const std::vector<double>& e : plane.misclassified) {
        if (e.size() > std::max(fx, fy)) wrong->append(sx(e[fx]), sy(e[fy]));
      }
      attach(wrong);
    }

    QString title = QStringLiteral("%1 against %2").arg(yAxis->titleText(), xAxis->titleText());
    if (kept > 0) {
      title += plane.learnMode == LearnMode::Velk2 ? QStringLiteral(" — VELK-2 boxes of %1 kept instances").arg(kept)
                                         : QStringLiteral(" — VELK-1 neighbourhoods of %1 kept instances").arg(kept);
    }
    // Fewer shapes than kept means that maxShapes cut the drawing short.
    if (shapes < kept) title += QStringLiteral(" (first %1 drawn)").arg(shapes);
    if (shown.size() < table.NumInstances) {
      const std::uint32_t active = CountActive(table);
      // The same condition as `exemplars` in ShownRows; the two must change together, or the title
      // would describe a different selection from the one drawn.
      const bool allKept = active < table.NumInstances && active < plane.maxPoints;
      title += QStringLiteral("; %1 of %2 rows shown (%3)")
                   .arg(shown.size())
                   .arg(table.NumInstances)
                   .arg(allKept ? QStringLiteral("the kept exemplars and a sample") : QStringLiteral("an even sample"));
    }
    chart->setTitle(title);
  } else {
    chart->setTitle(QStringLiteral("No two features to show"));
  }

  // Only the classes and the marks appear in the legend.
  for (QLegendMarker* marker : chart->legend()->markers()) {
    // The prefix matches both the outlines and the "neighbourhoodFill" series. Markers exist only
    // for series already in the chart, so this runs after the last attach.
    if (marker->series()->objectName().startsWith(QStringLiteral("neighbourhood"))) marker->setVisible(false);
  }
  chart->legend()->setAlignment(Qt::AlignBottom);
  return chart;
}

std::string PointDescription(const FeaturePlane& plane, std::uint32_t row) {
  const InstanceTable& table = *plane.table;
  // A row outside the table gives an empty text.
  if (row >= table.NumInstances) return {};
  char number[64];
  std::string text = "row ";
  // Rows are counted from 0 inside and from 1 in the text, here and for the exemplar below.
  text += std::to_string(row + 1);
  for (std::uint32_t f = 0; f < table.NumInputs; ++f) {
    std::snprintf(number, sizeof number, "%.6g", plane.units.Shown(f, table.inputs(row)[f]));
    text += '\n';
    text += FeatureName(plane, f);
    text += " = ";
    text += number;
  }
  auto className = [&](std::uint32_t k) {
    const std::string name = plane.className ? plane.className(table.outputs(k)) : std::string();
    // Without a namer, or when it has no name for these outputs, the output values themselves are
    // the label.
    return name.empty() ? ClassLabel(table.outputs(k), table.NumOutputs) : name;
  };
  text += "\nclass ";
  text += className(row);
  // The classifier answers with a row of the workbench's table, while className reads plane.table,
  // so the answer is only meaningful when both are the same object.
  if (plane.workbench && &plane.workbench->table == plane.table) {
    const std::optional<std::uint32_t> chosen = ClassifyExample(*plane.workbench, table.inputs(row));
    if (!chosen) {
      text += "\nno exemplar covers it";
    } else {
      // A chosen exemplar need not cover the example: only a score of zero counts as covered, and
      // otherwise it is reported as the nearest one.
      const bool covers = ScoresZero(*plane.workbench, *chosen, table.inputs(row));
      text += covers ? "\ncovered by exemplar row " : "\nno exemplar covers it; nearest: row ";
      text += std::to_string(*chosen + 1);
      text += " (";
      text += className(*chosen);
      text += ')';
    }
  }
  return text;
}

}  // namespace velk
