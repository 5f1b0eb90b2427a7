// Batch training: loads, trains and saves every data set named in NAME.bat,
// and returns what each data set kept.
#pragma once

#include <ostream>
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "experiments/batch_entry_run.h"
#include "experiments/experiment_figures.h"
#include "store/status.h"
#include "store/workbench.h"

namespace velk {

/// Trains the data sets listed in listBase + ".bat" and writes the header of
/// resultBase + ".out"; `figures` receives the data sets saved, even when
/// the batch stops with a failure.
Status BatchTrain(Workbench& wb, const std::string& listBase, const std::string& resultBase,
                  BatchFigures& figures);

/// The same, for a caller that reads only the files.
Status BatchTrain(Workbench& wb, const std::string& listBase, const std::string& resultBase);

/// The file a batch writes that a stop puts back: its report (the models of
/// the data sets trained before a stop stay).
std::vector<std::string> BatchWrites(const std::string& resultBase);

/// Loads, trains and saves listed data set `entry` (0-based) into `run`, as
/// RunBatchEntry does; a runner may read back what a job elsewhere left.
using BatchEntryRunner =
    std::function<void(std::size_t entry, const std::string& name, const std::string& base, BatchEntryRun& run)>;

/// The same batch with its data sets carried out by `runner`: every file,
/// the figures and the session's table as when they are trained here.
Status BatchTrain(Workbench& wb, const std::string& listBase, const std::string& resultBase, BatchFigures& figures,
                  const BatchEntryRunner& runner);

/// One data set of a batch list: its name as listed and the base it is
/// opened under (relative names from the list's folder).
struct BatchEntry {
  std::string name;
  std::string base;
};

/// The data sets the batch trains, in order; `listStop` gets the failure it
/// meets after them (Ok when there is none). Fails when the list can not be
/// opened or its count not read, as the batch then fails.
Status ReadBatchEntries(const std::string& listBase, std::vector<BatchEntry>& entries, Status& listStop);

/// The batch report: "Batch Results for file NAME:" and a blank line, NAME
/// the list's file name without folder and extension.
void WriteBatchReport(std::ostream& report, const std::string& listBase);

}  // namespace velk
