// Building the 2-D view's series: points per class, neighbourhood outlines,
// the marks of misclassified examples, and axes over the data's range.
#include "shell/qt/plot/feature_plane_chart.h"

#include <QAreaSeries>
#include <QChart>
#include <QLegendMarker>
#include <QLineSeries>
#include <QPen>
#include <QScatterSeries>
#include <QValueAxis>

#include <algorithm>
#include <limits>

#include "shell/qt/plot/example_classes.h"
#include "shell/qt/plot/neighbourhood_shape.h"
#include "shell/qt/plot/table_names.h"

namespace velk {
namespace {

QColor ClassColour(std::uint32_t k) {
  static const QColor palette[] = {{31, 119, 180}, {255, 127, 14}, {44, 160, 44},  {214, 39, 40},
                                   {148, 103, 189}, {140, 86, 75}, {227, 119, 194}, {127, 127, 127},
                                   {188, 189, 34}, {23, 190, 207}};
  // The ten colours repeat: class 10 looks like class 0.
  return palette[k % std::size(palette)];
}

// Starts out inverted, with lo above hi, so that the first value added sets both ends. A NaN loses
// both comparisons and leaves the range alone.
struct Range {
  double lo = std::numeric_limits<double>::infinity();
  double hi = -std::numeric_limits<double>::infinity();
  void Add(double v) {
    lo = std::min(lo, v);
    hi = std::max(hi, v);
  }
  /// The range with a margin; a single value gets one on each side.
  void Pad() {
    // Nothing was added: 0 to 1 stands in, which the margin makes -0.05 to 1.05. A range of 0 to
    // 10 becomes -0.5 to 10.5, and the single value 5 becomes 4 to 6, so an axis never has zero
    // length.
    if (!(lo <= hi)) lo = 0, hi = 1;
    const double margin = hi > lo ? (hi - lo) * 0.05 : 1.0;
    lo -= margin;
    hi += margin;
  }
};

}  // namespace

FeaturePlane FeaturePlaneOf(const Workbench& wb, std::uint32_t fx, std::uint32_t fy) {
  FeaturePlane plane;
  // The table is borrowed, so the workbench must outlive the plane. Mode and measure are copied,
  // and a later change of settings needs a new plane.
  plane.table = &wb.table;
  plane.featureX = fx;
  plane.featureY = fy;
  plane.learnMode = wb.settings.LEARN_MODE;
  plane.measure = wb.settings.DistanceMeasure;
  plane.featureNames = InputNames(wb);
  plane.className = ClassNamerOf(wb);
  return plane;
}

std::string FeatureName(const FeaturePlane& plane, std::uint32_t f) {
  // A missing or empty name falls back to a number counted from 1: feature 0 is "x1".
  if (f < plane.featureNames.size() && !plane.featureNames[f].empty()) return plane.featureNames[f];
  std::string name = "x";
  name += std::to_string(f + 1);
  return name;
}

// Works from the data outwards: the range of the points fixes the axes, the rounded axes fix how
// far unbounded neighbourhoods reach, and then the series are added from the lowest layer to the
// highest. The chart takes ownership of each axis and series added to it.
std::unique_ptr<QChart> MakeFeaturePlaneChart(const FeaturePlane& plane) {
  auto chart = std::make_unique<QChart>();
  const InstanceTable& table = *plane.table;
  const std::uint32_t fx = plane.featureX;
  const std::uint32_t fy = plane.featureY;
  // Both features must exist in the table. Otherwise no row is read, and the chart has just its
  // default axes and a title saying so.
  const bool usable = fx < table.NumInputs && fy < table.NumInputs;

  Range xr, yr;
  auto* xAxis = new QValueAxis;
  auto* yAxis = new QValueAxis;
  xAxis->setTitleText(QString::fromStdString(FeatureName(plane, fx)));
  yAxis->setTitleText(QString::fromStdString(FeatureName(plane, fy)));
  chart->addAxis(xAxis, Qt::AlignBottom);
  chart->addAxis(yAxis, Qt::AlignLeft);
  auto attach = [&](QAbstractSeries* s) {
    // The series must belong to the chart before an axis can be attached to it. Without the axes
    // its points would not be placed on the shared scale.
    chart->addSeries(s);
    s->attachAxis(xAxis);
    s->attachAxis(yAxis);
  };

  if (usable) {
    for (std::uint32_t k = 0; k < table.NumInstances; ++k) {
      xr.Add(table.inputs(k)[fx]);
      yr.Add(table.inputs(k)[fy]);
    }
    for (const std::vector<double>& e : plane.misclassified) {
      // An example too short to have both features is left out here and again when the marks are
      // drawn.
      if (e.size() > std::max(fx, fy)) xr.Add(e[fx]), yr.Add(e[fy]);
    }
  }
  xr.Pad();
  yr.Pad();
  xAxis->setRange(xr.lo, xr.hi);
  yAxis->setRange(yr.lo, yr.hi);
  // Widens the range to round tick values, which is why the limits are read back below instead of
  // using the padded ones.
  xAxis->applyNiceNumbers();
  yAxis->applyNiceNumbers();
  // The unbounded sides of the boxes reach the axes' ends.
  xr.lo = xAxis->min(), xr.hi = xAxis->max();
  yr.lo = yAxis->min(), yr.hi = yAxis->max();

  if (usable) {
    const ExampleClasses classes = ClassesOf(table, plane.className);
    // Rounded up, so that no more than maxPoints are drawn: 120000 rows with a limit of 50000 give
    // a stride of 3 and 40000 points, while exactly 50000 rows give 1. maxPoints must be at least
    // 1, as it is the divisor.
    const std::size_t stride = std::max<std::size_t>(1, (table.NumInstances + plane.maxPoints - 1) / plane.maxPoints);

    // Neighbourhoods first, so that the points stay visible above them.
    std::size_t shapes = 0, kept = 0;
    for (std::uint32_t k = 0; k < table.NumInstances; ++k) {
      if (!table.active(k)) continue;
      const std::optional<NeighbourhoodShape> shape =
          NeighbourhoodInPlane(table, k, fx, fy, plane.learnMode, plane.measure);
      // A neighbourhood of no size in both directions is neither drawn nor counted; one that is
      // flat in a single direction still is.
      if (!shape || (shape->halfWidth == 0 && shape->halfHeight == 0)) continue;
      ++kept;
      // The loop goes on past the limit only to count. With 5000 neighbourhoods and a limit of
      // 3000 the title gives 5000 and adds "(first 3000 drawn)".
      if (shapes == plane.maxShapes) continue;
      ++shapes;
      auto* outline = new QLineSeries;
      outline->setObjectName(QStringLiteral("neighbourhood%1").arg(k));
      for (const PlanePoint& p : ShapeOutline(*shape, xr.lo, xr.hi, yr.lo, yr.hi)) outline->append(p.x, p.y);
      QColor colour = ClassColour(classes.classOf[k]);
      outline->setPen(QPen(colour, 1.3));
      // A light fill shows which side of a line the neighbourhood lies on.
      const ShapeBand area = ShapeArea(*shape, xr.lo, xr.hi, yr.lo, yr.hi);
      auto* upper = new QLineSeries;
      auto* lower = new QLineSeries;
      for (const PlanePoint& p : area.upper) upper->append(p.x, p.y);
      for (const PlanePoint& p : area.lower) lower->append(p.x, p.y);
      auto* fill = new QAreaSeries(upper, lower);
      // The area series does not own its borders.
      upper->setParent(fill);
      lower->setParent(fill);
      fill->setObjectName(QStringLiteral("neighbourhoodFill%1").arg(k));
      QColor light = colour;
      light.setAlpha(28);
      fill->setBrush(light);
      fill->setPen(Qt::NoPen);
      // The fill is added before its outline so that the line is not covered by it.
      attach(fill);
      attach(outline);
    }

    // One series per class, indexed by the numbers in classOf. A class whose rows are all skipped
    // by the stride still has its legend entry.
    std::vector<QScatterSeries*> points(classes.labels.size());
    for (std::size_t c = 0; c < points.size(); ++c) {
      points[c] = new QScatterSeries;
      points[c]->setObjectName(QStringLiteral("class%1").arg(c));
      const QString label = QString::fromStdString(classes.labels[c]);
      // The count comes from the whole table, not from the thinned points. For a label "a" with 50
      // rows the legend shows "a (50)" if the plane has a class namer and "class a (50)" if not.
      points[c]->setName((plane.className ? label : QStringLiteral("class ") + label) +
                         QStringLiteral(" (%1)").arg(classes.counts[c]));
      points[c]->setColor(ClassColour(static_cast<std::uint32_t>(c)));
      points[c]->setBorderColor(ClassColour(static_cast<std::uint32_t>(c)).darker(150));
      points[c]->setMarkerSize(7);
    }
    for (std::uint32_t k = 0; k < table.NumInstances; k += static_cast<std::uint32_t>(stride)) {
      points[classes.classOf[k]]->append(table.inputs(k)[fx], table.inputs(k)[fy]);
    }
    for (QScatterSeries* s : points) attach(s);

    if (!plane.misclassified.empty()) {
      auto* wrong = new QScatterSeries;
      wrong->setObjectName(QStringLiteral("misclassified"));
      wrong->setName(QStringLiteral("misclassified (%1)").arg(plane.misclassified.size()));
      wrong->setMarkerShape(QScatterSeries::MarkerShapeStar);
      wrong->setMarkerSize(14);
      wrong->setColor(QColor(220, 0, 0));
      wrong->setBorderColor(Qt::black);
      for (const std::vector<double>& e : plane.misclassified) {
        if (e.size() > std::max(fx, fy)) wrong->append(e[fx], e[fy]);
      }
      // Added last and twice the size of the class points, so the marks stand out above them.
      attach(wrong);
    }

    QString title = QStringLiteral("%1 against %2").arg(yAxis->titleText(), xAxis->titleText());
    if (kept > 0) {
      title += plane.learnMode == LearnMode::Velk2 ? QStringLiteral(" — VELK-2 boxes of %1 kept instances").arg(kept)
                                         : QStringLiteral(" — VELK-1 neighbourhoods of %1 kept instances").arg(kept);
    }
    if (shapes < kept) title += QStringLiteral(" (first %1 drawn)").arg(shapes);
    if (stride > 1) title += QStringLiteral("; every %1th example shown").arg(stride);
    chart->setTitle(title);
  } else {
    chart->setTitle(QStringLiteral("No two features to show"));
  }

  // Only the classes and the marks appear in the legend.
  for (QLegendMarker* marker : chart->legend()->markers()) {
    // The prefix matches both "neighbourhood12" and "neighbourhoodFill12". Markers exist only for
    // series already in the chart, so this has to follow the last attach.
    if (marker->series()->objectName().startsWith(QStringLiteral("neighbourhood"))) marker->setVisible(false);
  }
  chart->legend()->setAlignment(Qt::AlignBottom);
  return chart;
}

}  // namespace velk
