// Drawing the front of a tuning table and answering the pointer over it.
#include "shell/qt/tuning_front_view.h"

#include <QChart>
#include <QChartView>
#include <QHelpEvent>
#include <QLabel>
#include <QLegend>
#include <QLegendMarker>
#include <QMouseEvent>
#include <QScatterSeries>
#include <QToolTip>
#include <QVBoxLayout>
#include <QValueAxis>

#include <cmath>

#include "shell/qt/plot_export.h"
#include "store/file_names.h"

namespace velk {
namespace {

/// How near the pointer must come to a point, in pixels.
constexpr double kReach = 8.0;

// Each arg() fills the lowest marker still open, so the order of the calls must follow the order
// of the text.
QString Figures(const TuningPoint& p) {
  return QStringLiteral("accuracy %1 % (standard deviation %2), kept %3 % (%4 rows)")
      .arg(p.accuracy, 0, 'f', 2)
      .arg(p.sd, 0, 'f', 2)
      .arg(p.keptPercent, 0, 'f', 2)
      .arg(p.meanKept, 0, 'f', 1);
}

}  // namespace

TuningFrontView::TuningFrontView(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("tuningTab"));
  view_ = new QChartView(this);
  view_->setObjectName(QStringLiteral("tuningChart"));
  view_->setRenderHint(QPainter::Antialiasing);
  // A chart view is a scroll area, whose mouse and tooltip events go to its viewport; a filter on
  // the view itself would miss them.
  view_->viewport()->installEventFilter(this);
  // Without tracking, moves arrive only while a button is held, and the cursor would not change on
  // hovering.
  view_->viewport()->setMouseTracking(true);
  AddExportMenu(*view_);
  auto* placeholder = new QChart;
  placeholder->setTitle(QStringLiteral("Run Test > Tune... to see accuracy against the rows each setting keeps."));
  // setChart() hands the previous chart back to the caller, so it is fetched before the swap and
  // deleted after it.
  QChart* initial = view_->chart();
  view_->setChart(placeholder);
  delete initial;
  note_ = new QLabel(this);
  note_->setObjectName(QStringLiteral("tuningNote"));
  note_->setWordWrap(true);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(view_, 1);
  layout->addWidget(note_);
}

bool TuningFrontView::ShowTable(const std::string& tablePath) {
  // Read before any member changes: when this fails, the table shown earlier stays with its chart
  // and marks.
  std::optional<std::vector<TuningPoint>> points = ReadTuningTable(tablePath);
  if (!points) return false;
  points_ = std::move(*points);
  tablePath_ = tablePath;
  std::string title = BareName(tablePath);
  // "iris.tune.csv" is titled "iris"; a name without that ending stays whole.
  if (const std::size_t dot = title.rfind(".tune.csv"); dot != std::string::npos) title.erase(dot);
  std::unique_ptr<QChart> chart = MakeTuningFrontChart(points_, title);
  // The setting in force, ringed.
  inForce_ = new QScatterSeries;
  inForce_->setObjectName(QStringLiteral("inForce"));
  inForce_->setName(QStringLiteral("in force"));
  inForce_->setMarkerSize(20);
  inForce_->setColor(Qt::transparent);
  inForce_->setBorderColor(QColor(20, 140, 60));
  inForce_->setPen(QPen(QColor(20, 140, 60), 2.5));
  // The chart now owns the ring. It joins after the series MakeTuningFrontChart made, as
  // PositionOf maps through the first one, and it must be in the chart before an axis can be
  // attached.
  chart->addSeries(inForce_);
  // Sharing the chart's axes puts the ring on the same scale as the points it surrounds.
  for (QAbstractAxis* axis : chart->axes()) inForce_->attachAxis(axis);
  // These indices belonged to the previous table. The new ring stays empty until MarkInForce is
  // called again.
  inForceRows_.clear();
  QChart* old = view_->chart();
  view_->setChart(chart.release());
  // Deleting the old chart also deletes its ring series; `inForce_` already points to the new one.
  delete old;
  note_->setText(QStringLiteral("%1 settings. Point at one for its figures; click it to put its setting in force.")
                     .arg(points_.size()));
  return true;
}

QChart* TuningFrontView::chart() const { return view_->chart(); }

// The rows drawn at exactly the same spot as `index`, itself among them, in ascending order.
// `index` must be in range; it is not checked here.
std::vector<std::size_t> TuningFrontView::SamePlace(std::size_t index) const {
  std::vector<std::size_t> same;
  for (std::size_t i = 0; i < points_.size(); ++i) {
    if (points_[i].accuracy == points_[index].accuracy && points_[i].keptPercent == points_[index].keptPercent) {
      same.push_back(i);
    }
  }
  return same;
}

QString TuningFrontView::ToolTipAt(std::size_t index) const {
  if (index >= points_.size()) return {};
  const std::vector<std::size_t> same = SamePlace(index);
  QStringList lines;
  lines << Figures(points_[index]);
  // Rows in one spot hide each other, so each is listed, numbered from 1 as in Choose.
  for (const std::size_t i : same) {
    QString line = QStringLiteral("%1. %2").arg(i + 1).arg(QString::fromStdString(points_[i].label));
    // The best row is told as that alone, even when it is on the front too.
    if (points_[i].best) line += QStringLiteral(" — the best");
    else if (points_[i].onFront) line += QStringLiteral(" — on the front");
    lines << line;
  }
  lines << QStringLiteral("Click to put it in force.");
  return lines.join(QLatin1Char('\n'));
}

QPoint TuningFrontView::PositionOf(std::size_t index) const {
  QChart* c = view_->chart();
  // The placeholder chart has no series to map through; a null point is returned then, as for an
  // index out of range.
  if (index >= points_.size() || c->series().isEmpty()) return {};
  // Goes from values to chart, then scene, then viewport pixels, the coordinates mouse events use.
  // Computed on each call, so it follows a resized chart.
  const QPointF at = c->mapToPosition(QPointF(points_[index].keptPercent, points_[index].accuracy), c->series().first());
  return view_->mapFromScene(c->mapToScene(at));
}

std::optional<std::size_t> TuningFrontView::PointAt(QPoint position) const {
  std::optional<std::size_t> nearest;
  double reach = kReach;
  for (std::size_t i = 0; i < points_.size(); ++i) {
    const QPoint at = PositionOf(i);
    const double distance = std::hypot(at.x() - position.x(), at.y() - position.y());
    // The reach shrinks to the nearest point so far: with points 6 and 3 pixels away it goes 8, 6,
    // 3 and the second wins. A point exactly 8 pixels away is out of reach, and a tie keeps the
    // earlier row.
    if (distance < reach) {
      reach = distance;
      nearest = i;
    }
  }
  // Rows in one spot answer with the lowest index, so a click there chooses the first one the
  // tooltip lists.
  if (nearest) return SamePlace(*nearest).front();
  return nearest;
}

void TuningFrontView::Choose(std::size_t index) {
  if (index >= points_.size()) return;
  // Rows are told from 1: index 0 is sent as setting 1.
  emit settingChosen(QString::fromStdString(tablePath_), static_cast<int>(index + 1));
}

void TuningFrontView::MarkInForce(const Settings& settings) {
  // There is no ring before the first table is shown.
  if (!inForce_) return;
  // The table keeps six decimals of each real.
  const auto same = [](double a, double b) { return std::fabs(a - b) < 5e-7; };
  // Emptied first, so that repeated calls replace the marks instead of adding to them.
  inForceRows_.clear();
  inForce_->clear();
  for (std::size_t i = 0; i < points_.size(); ++i) {
    const TuningSetting& t = points_[i].setting;
    // All six parts must agree. Votes of 0 and 1 count as equal, both meaning no vote; several
    // rows may match, and each gets a ring.
    if (t.mode == settings.LEARN_MODE && t.measure == settings.DistanceMeasure && same(t.alpha, settings.ALPHA) &&
        same(t.delta, settings.DELTA) && same(t.epsilon, settings.EPSILON) &&
        (t.votes < 2 ? 0 : t.votes) == (settings.FallbackVotes < 2 ? 0 : settings.FallbackVotes)) {
      inForceRows_.push_back(i);
      inForce_->append(points_[i].keptPercent, points_[i].accuracy);
    }
  }
  for (QLegendMarker* marker : chart()->legend()->markers(inForce_)) {
    // A ring, as drawn, rather than the series' clear fill.
    marker->setShape(QLegend::MarkerShapeCircle);
    marker->setBrush(Qt::NoBrush);
    marker->setPen(inForce_->pen());
    // The legend names the ring only while some row of the table matches the settings.
    marker->setVisible(!inForceRows_.empty());
  }
}

std::vector<std::size_t> TuningFrontView::inForce() const { return inForceRows_; }

bool TuningFrontView::eventFilter(QObject* watched, QEvent* event) {
  // Before a table is loaded there is nothing to point at, so events pass through untouched.
  if (watched != view_->viewport() || points_.empty()) return QWidget::eventFilter(watched, event);
  if (event->type() == QEvent::ToolTip) {
    auto* help = static_cast<QHelpEvent*>(event);
    if (const std::optional<std::size_t> at = PointAt(help->pos())) {
      QToolTip::showText(help->globalPos(), ToolTipAt(*at), view_->viewport());
    } else {
      QToolTip::hideText();
    }
    // Handled even when no point is near, so the viewport does not go on to process the request
    // itself.
    return true;
  }
  if (event->type() == QEvent::MouseMove) {
    const auto* move = static_cast<QMouseEvent*>(event);
    // Only the cursor changes; the move still goes on to the chart view.
    view_->viewport()->setCursor(PointAt(move->position().toPoint()) ? Qt::PointingHandCursor : Qt::ArrowCursor);
  }
  if (event->type() == QEvent::MouseButtonRelease) {
    const auto* release = static_cast<QMouseEvent*>(event);
    if (release->button() == Qt::LeftButton) {
      if (const std::optional<std::size_t> at = PointAt(release->position().toPoint())) {
        Choose(*at);
        // A release that chose a setting stops here; one over empty ground goes on to the view.
        return true;
      }
    }
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace velk
