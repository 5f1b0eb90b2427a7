// The 2-D view of a table as a chart: two features as axes, every example a
// point coloured by its class, the kept instances' neighbourhoods drawn over
// them in the plane through each instance, misclassified test examples
// marked.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "shell/plot/table_names.h"
#include "store/instance_table.h"
#include "store/learning_settings.h"
#include "store/workbench.h"

class QChart;

namespace velk {

struct FeaturePlane {
  const InstanceTable* table = nullptr;
  std::uint32_t featureX = 0;
  std::uint32_t featureY = 1;
  LearnMode learnMode = LearnMode::Velk1;
  Metric measure = Metric::CityBlock;
  std::vector<std::string> featureNames;               ///< empty: "x1", "x2", ...
  std::function<std::string(const double* outputs)> className;  ///< null: the outputs
  std::function<long(const double* outputs)> classIndex;        ///< keys the colours; null: by outputs
  InputUnits units;                                    ///< axes in these units; empty: as held
  const Workbench* workbench = nullptr;                ///< finds the exemplar a point's tip names
  std::vector<std::vector<double>> misclassified;      ///< inputs of wrong test examples
  // Each drawn neighbourhood is a few series of the chart, whose cost grows
  // faster than their number: a few hundred keep a picture of any table
  // within seconds.
  std::size_t maxPoints = 10000;  ///< more rows: the kept exemplars and an even sample of the others
  std::size_t maxShapes = 300;    ///< more neighbourhoods: the first ones
};

/// The plane of the workbench's table on features fx and fy, with the
/// current mode and measure and the table's names.
FeaturePlane FeaturePlaneOf(const Workbench& wb, std::uint32_t fx, std::uint32_t fy);

/// The name shown for feature `f` (0-based).
std::string FeatureName(const FeaturePlane& plane, std::uint32_t f);

/// The chart of `plane`. Series by object name: "class<k>" (points of class
/// k, the table rows of its points in its property "rows"),
/// "neighbourhood<row>" (one closed line per kept instance; one unbounded on
/// a shown feature is an outline only, dashed, so that it does not wash the
/// plot out), "misclassified". Axes in the plane's units.
std::unique_ptr<QChart> MakeFeaturePlaneChart(const FeaturePlane& plane);

/// The text of a point's tip: its row, its values in the plane's units, its
/// class and the exemplar that covers it (or the nearest, when none does).
std::string PointDescription(const FeaturePlane& plane, std::uint32_t row);

}  // namespace velk
