// The trade between accuracy and rows kept, from a tuning's table
// RESULT.tune.csv: a point per setting, the settings no other beats in both
// joined from fewest rows kept to most, and the best setting marked.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "experiments/tuning_grid.h"

class QChart;

namespace velk {

struct TuningPoint {
  TuningSetting setting;
  std::string label;       ///< "mode velk1, measure hamming, ALPHA 0.5, ..."
  double accuracy = 0;     ///< percent
  double sd = 0;           ///< of the folds' accuracies
  double meanKept = 0;     ///< rows kept, averaged over the folds
  double keptPercent = 0;  ///< of the rows a fold trains on
  bool onFront = false;
  bool best = false;
};

/// The settings of a tuning table in its order; nothing when `path` (a
/// result base or the table itself) is not one.
std::optional<std::vector<TuningPoint>> ReadTuningTable(const std::string& path);

/// The chart; its series are named by object name "settings", "front" and
/// "best".
std::unique_ptr<QChart> MakeTuningFrontChart(const std::vector<TuningPoint>& points, const std::string& title);

}  // namespace velk
