// A batch split into jobs: the plan reads the list once; a job loads,
// trains and saves one listed data set into its result; the merge writes the
// report and every data set's log and model in list order, stopping where
// the batch would stop.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "experiments/experiment_figures.h"
#include "experiments/jobs/job_plan.h"
#include "experiments/jobs/job_result.h"
#include "store/status.h"
#include "store/workbench.h"

namespace velk {

/// Refused with the batch's message when the list can not be opened or its
/// count not read (the batch would write its report's header first).
Status PlanBatchJobs(const Workbench& wb, const std::string& listBase, const std::string& resultBase,
                     JobPlan& plan);

/// Loads, trains and saves entry `job` (1-based) on `threads` threads, its
/// files kept in the result. Refused, with no result, when the list is not
/// the one planned.
Status RunBatchJob(const JobPlan& plan, std::uint32_t job, unsigned threads, JobResult& result);

/// Runs the batch under the plan's settings with every entry read back from
/// its job's result: the report, the logs and models and the session's
/// table end as the batch in one process leaves them.
Status MergeBatchJobs(Workbench& wb, const JobPlan& plan, const std::vector<JobResult>& results,
                      BatchFigures& figures);

}  // namespace velk
