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

#include "store/instance_table.h"
#include "store/settings.h"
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
  std::vector<std::vector<double>> misclassified;      ///< inputs of wrong test examples
  std::size_t maxPoints = 50000;  ///< more rows are thinned evenly
  std::size_t maxShapes = 3000;   ///< more neighbourhoods: the first ones
};

/// The plane of the workbench's table on features fx and fy, with the
/// current mode and measure and the table's names.
FeaturePlane FeaturePlaneOf(const Workbench& wb, std::uint32_t fx, std::uint32_t fy);

/// The name shown for feature `f` (0-based).
std::string FeatureName(const FeaturePlane& plane, std::uint32_t f);

/// The chart of `plane`. Series by object name: "class<k>" (points of class
/// k), "neighbourhood<row>" (one closed line per kept instance),
/// "misclassified".
std::unique_ptr<QChart> MakeFeaturePlaneChart(const FeaturePlane& plane);

}  // namespace velk
