// Runs split into jobs that other machines may run: the plan and the job
// list are written once, any engine runs each line of the list (one job,
// one result file), and the merge turns the results into exactly the files
// the run in one process writes.
#pragma once

#include <cstdint>
#include <string>

#include "experiments/cross_validation.h"
#include "experiments/experiment_figures.h"
#include "experiments/jobs/job_plan.h"
#include "store/status.h"
#include "store/training_options.h"
#include "store/workbench.h"

namespace velk {

/// Writes jobsBase + ".plan" and the job list jobsBase + ".jobs", whose
/// lines run `velk` (an absolute path) once per job.
Status WriteJobs(const JobPlan& plan, const std::string& velk, const std::string& jobsBase);

/// Runs job `job` (1-based) of the plan beside the list, every run, data set
/// or fold it takes, each training under `training` (its threads), and writes
/// its result file; the job's own failure is in that file and returned as
/// well. Data that are not the plan's (changed, or unreadable here) write no
/// result and are returned.
Status RunJob(const std::string& jobsBase, std::uint32_t job, const TrainingOptions& training = {});

/// What a merge wrote, by the kind of run.
struct MergedJobs {
  JobPlan plan;
  RandomTestFigures randomTest;
  BatchFigures batch;
  CrossValidationFigures crossValidation;
};

/// Reads the plan and every job's result; refused, with no file written and
/// the session unchanged, when one is missing, damaged or from another plan
/// or job, naming every such job and how to run exactly those again.
/// Then writes the run's files and returns the run's own outcome.
Status MergeJobs(Workbench& wb, const std::string& jobsBase, MergedJobs& merged);

}  // namespace velk
