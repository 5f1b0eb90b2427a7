// One data set of a batch list, loaded, trained and saved on a workbench of
// its own with its files kept in memory: the independent step the batch runs
// on many threads (or hands out as a job) before it writes the files in list
// order.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "experiments/experiment_figures.h"
#include "store/data_schema.h"
#include "store/display_recording.h"
#include "store/instance_table.h"
#include "store/settings.h"
#include "store/status.h"

namespace velk {

/// What one data set leaves.
struct BatchEntryRun {
  Status status = Status::Ok();
  enum class Step { Load, Train, Save, Done } reached = Step::Load;  ///< where it stopped
  std::string log;                 ///< the training log
  std::string model;               ///< the saved model
  DisplayRecording display;        ///< what loading, training and saving drew
  InstanceTable table;             ///< the trained table
  std::optional<DataSchema> schema;  ///< of an entry read from a CSV or ARFF file
  std::uint32_t numRemoved = 0;
  BatchDataSetFigures figures;
};

/// Loads the data set `base` stands for (a CSV or ARFF file read with
/// `options`, as Create reads it, or base + ".net"), trains it as
/// TrainInstances does (DisplayInfo and the title from `settings` and
/// `dataSetName`) and writes the model as SaveAbstractedInstances does, into
/// `out`.
void RunBatchEntry(const std::string& name, const std::string& base, const Settings& settings,
                   const DataOptions& options, const std::string& dataSetName, unsigned trainingThreads,
                   BatchEntryRun& out);

}  // namespace velk
