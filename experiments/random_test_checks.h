// What a random test checks before it writes any file, and the sizes it
// derives from its settings: the runs per size and each size's training part.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "store/data_schema.h"
#include "store/instance_table.h"
#include "store/status.h"

namespace velk {

struct ExperimentSettings;
struct Settings;
struct Workbench;

/// The data set as read once before a random test starts: every size starts
/// from these rows, and every partition is drawn from them.
struct RandomTestDataSet {
  InstanceTable rows;
  std::optional<DataSchema> schema;
  std::size_t dropped = 0;
};

/// The number of runs per size; a setup file may hold 0 or a negative value,
/// which both mean no runs.
std::uint32_t RandomTestRunCount(const ExperimentSettings& settings);

/// The training-part size: (size × 0.01) × pool rows, truncated, kept in a
/// double until it is known to fit the pool.
double TrainingPartRows(std::uint32_t partitionSize, std::uint32_t poolCount);

/// Refuses a training part larger than the rows the draw can name, which
/// would never be completed.
Status CheckDrawReach(const std::string& dataFile, std::uint32_t partitionSize, std::uint32_t poolCount);

/// Everything that would stop the test half way, found before a file is
/// written: the step, the report's name, the data set and every size's draw.
/// On success `dataSet` holds the data set as read.
Status CheckRandomTestStart(const Workbench& wb, const std::string& dataBase, const std::string& reportFile,
                            RandomTestDataSet& dataSet);

}  // namespace velk
