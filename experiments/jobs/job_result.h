// What one job leaves for the merge, NAME.jobN.result: its outcome, its
// figures and the texts of the files a single-process run would have
// written for it (a training log, a test report, a saved model).
#pragma once

#include <cstdint>
#include <istream>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "learn/confusion_matrix.h"
#include "learn/run_figures.h"
#include "store/status.h"
#include "store/workbench.h"

namespace velk {

/// The trained table a run ends with: its rows' radii and flags.
struct TrainedRows {
  std::uint32_t rows = 0;
  std::uint32_t numInputs = 0;
  std::vector<double> radii;  ///< rows × numInputs
  std::vector<int> active;
  std::vector<int> processed;
};

/// What a trained table keeps beyond its data set: its radii and flags.
TrainedRows TrainedRowsOf(const InstanceTable& table);

struct JobResult {
  std::uint64_t planFingerprint = 0;  ///< of the plan the job ran
  std::uint32_t job = 0;              ///< 1-based: the run, data set or fold (the job when each takes one)
  std::optional<Message> failure;
  /// How far it got: a random-test run 0 (its training failed) or 1; a
  /// batch entry its BatchEntryRun::Step.
  std::uint32_t stage = 0;

  ResultValues results;               ///< as the job's training and test left them
  std::uint32_t instances = 0;        ///< rows trained
  std::uint32_t kept = 0;             ///< instances active after training
  std::string log;                    ///< the training log
  std::string report;                 ///< the test report (random test)
  std::string model;                  ///< the saved model (batch)
  ConfusionTally tally;               ///< the fold's predictions (cross-validation)
  std::string predictions;            ///< the fold's predictions rows (cross-validation)
  std::optional<TrainedRows> table;   ///< the last job's: the table the session keeps
};

void WriteJobResult(std::ostream& out, const JobResult& result);

/// Reads a result; a file that is not one whole result is refused naming the
/// file and the line, and `result` is left as it was.
Status ReadJobResult(std::istream& in, const std::string& fileName, JobResult& result);

/// Reads the file of a job that ran several runs, data sets or folds: their
/// results one after another, in order (one result alone is such a file).
/// Refused as ReadJobResult refuses, `results` left as it was.
Status ReadJobResults(std::istream& in, const std::string& fileName, std::vector<JobResult>& results);

}  // namespace velk
