// The plan of a run split into jobs: what a random test, a batch or a
// cross-validation does, decided once (every partition drawn, every list
// entry read, every fold assigned), so that each job only trains and tests.
// Kept as NAME.plan beside the job list NAME.jobs.
#pragma once

#include <cstdint>
#include <istream>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "experiments/fold_assignment.h"
#include "store/data_schema.h"
#include "store/settings.h"
#include "store/status.h"

namespace velk {

enum class JobKind { RandomTest, Batch, CrossValidation };

/// One random-test run as drawn: the pool rows of its training part.
struct PlannedRun {
  std::uint32_t partitionSize = 0;   ///< percent
  std::uint32_t run = 0;             ///< 0-based within its size: the N of pN.tes
  std::uint32_t stateBefore = 0;     ///< the generator before the draw
  std::vector<std::uint32_t> drawn;  ///< pool rows in the order drawn
};

struct JobPlan {
  JobKind kind = JobKind::RandomTest;
  std::string source;                ///< data set base (random test, cross-validation) or list base (batch)
  std::string resultBase;
  std::uint64_t sourceFingerprint = 0;  ///< of the data set's .net or the list's .bat
  Settings settings;                 ///< as the command found them
  DataOptions dataOptions;           ///< how a CSV or ARFF data set is read; a plan without them has the defaults

  // Random test: the generator before and after every draw, and the runs.
  std::uint32_t stateBefore = 1;
  std::uint32_t stateAfter = 1;
  std::uint32_t poolCount = 0;
  std::vector<PlannedRun> runs;

  // Batch: the names of the data sets it trains, in list order.
  std::vector<std::string> entries;
  std::vector<std::uint64_t> entryFingerprints;  ///< of each entry's data set file, in list order

  // Cross-validation: the folds and the report's heading.
  FoldAssignment assignment;
  std::string heading;

  /// How many runs, entries or folds one job takes (the last job the rest).
  std::uint32_t chunk = 1;

  /// The runs, entries or folds.
  std::uint32_t UnitCount() const;
  /// The number of jobs: the units, `chunk` a job.
  std::uint32_t JobCount() const;
  /// Job `job`'s (1-based) units: first..last, 1-based; empty (first > last)
  /// for a job the plan does not have.
  std::uint32_t FirstUnit(std::uint32_t job) const;
  std::uint32_t LastUnit(std::uint32_t job) const;
  /// The job that takes unit `unit` (1-based).
  std::uint32_t JobOfUnit(std::uint32_t unit) const;
};

/// The most runs, entries or folds a job takes.
inline constexpr std::uint32_t kMaxJobChunk = 1000000;

void WriteJobPlan(std::ostream& out, const JobPlan& plan);

/// Reads a plan; a file that is not one whole plan is refused naming the
/// file and the line, and `plan` is left as it was.
Status ReadJobPlan(std::istream& in, const std::string& fileName, JobPlan& plan);
/// The same from the plan's bytes in memory.
Status ReadJobPlanText(std::string_view text, const std::string& fileName, JobPlan& plan);
/// False when `start`, the first bytes of a file, can not begin a plan.
bool StartsAsJobPlan(std::string_view start);

}  // namespace velk
