// A batch split into jobs: the plan reads the list once; a job loads,
// trains and saves one listed data set into its result; the merge writes the
// report and every data set's log and model in list order, stopping where
// the batch would stop.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "experiments/experiment_figures.h"
#include "experiments/job_plan.h"
#include "experiments/job_result.h"
#include "store/status.h"
#include "store/workbench.h"

namespace velk {

/// Refused, like the batch, when the list can not be opened.
Status PlanBatchJobs(const Workbench& wb, const std::string& listBase, const std::string& resultBase,
                     JobPlan& plan);

void RunBatchJob(const JobPlan& plan, std::uint32_t job, const std::string& scratchBase, JobResult& result);

/// The files of the batch from its jobs' results, and the session's table
/// as the batch leaves it: the last data set trained.
Status MergeBatchJobs(Workbench& wb, const JobPlan& plan, const std::vector<JobResult>& results,
                      BatchFigures& figures);

}  // namespace velk
