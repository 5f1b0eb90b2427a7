// Batch training: loads, trains and saves every data set named in NAME.bat,
// and returns what each data set kept.
#pragma once

#include <ostream>
#include <string>
#include <vector>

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

/// One data set of a batch list: its name as listed and the base it is
/// opened under (relative names from the list's folder).
struct BatchEntry {
  std::string name;
  std::string base;
};

/// The data sets the list names, in order, as far as it reads; `listStop`
/// gets the failure a batch meets reading on after them (Ok when the list
/// reads whole). Fails when the list can not be opened.
Status ReadBatchEntries(const std::string& listBase, std::vector<BatchEntry>& entries, Status& listStop);

/// The batch report: "Batch Results for file NAME:" and a blank line, NAME
/// the list's file name without folder and extension.
void WriteBatchReport(std::ostream& report, const std::string& listBase);

}  // namespace velk
