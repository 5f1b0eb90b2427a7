// The "Tuning Front" tab: the last tuning's settings as accuracy against rows
// kept, the front joined and the best marked. Hovering a point tells its
// settings and figures; clicking one asks for its setting to be put in force.
#pragma once

#include <QWidget>

#include <optional>
#include <string>
#include <vector>

#include "shell/plot/tuning_front_chart.h"
#include "store/settings.h"

class QChart;
class QChartView;
class QLabel;
class QScatterSeries;

namespace velk {

class TuningFrontView final : public QWidget {
  Q_OBJECT

 public:
  explicit TuningFrontView(QWidget* parent = nullptr);

  /// Draws the table at `tablePath` (RESULT.tune.csv); false, the view as it
  /// was, when the file is no tuning table.
  bool ShowTable(const std::string& tablePath);
  /// The table drawn and its settings in its order (empty before the first).
  const std::string& tablePath() const { return tablePath_; }
  const std::vector<TuningPoint>& points() const { return points_; }

  /// What hovering point `index` tells: every setting drawn at its place,
  /// with its accuracy, deviation and rows kept.
  QString ToolTipAt(std::size_t index) const;
  /// The point drawn within a few pixels of `position` (in the chart view's
  /// viewport), the nearest; of settings drawn at one place, the first.
  std::optional<std::size_t> PointAt(QPoint position) const;
  /// Where point `index` is drawn, in the chart view's viewport.
  QPoint PositionOf(std::size_t index) const;
  /// Asks for the setting of point `index` to be put in force.
  void Choose(std::size_t index);
  /// Rings the points whose setting is the one in force.
  void MarkInForce(const Settings& settings);
  /// The points ringed, in table order.
  std::vector<std::size_t> inForce() const;

  QChart* chart() const;
  QChartView& chartView() { return *view_; }

 signals:
  /// Row `row` (1 for the first) of the table at `tablePath` was clicked.
  void settingChosen(const QString& tablePath, int row);

 private:
  bool eventFilter(QObject* watched, QEvent* event) override;
  /// The settings drawn where point `index` is.
  std::vector<std::size_t> SamePlace(std::size_t index) const;

  QChartView* view_;
  QLabel* note_;
  QScatterSeries* inForce_ = nullptr;
  std::vector<std::size_t> inForceRows_;
  std::string tablePath_;
  std::vector<TuningPoint> points_;
};

}  // namespace velk
