// A cross-validation split into jobs: the plan assigns the folds once; a job
// runs one fold, writing that fold's log and report as the single-process
// run does; the merge writes RESULT.cv.out, .cv.csv and .matrix.csv.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "experiments/cross_validation.h"
#include "experiments/jobs/job_plan.h"
#include "experiments/jobs/job_result.h"
#include "store/status.h"
#include "store/workbench.h"

namespace velk {

/// Refused where the cross-validation would be refused.
Status PlanCrossValidationJobs(const Workbench& wb, const std::string& dataBase, const std::string& resultBase,
                               const FoldChoice& choice, JobPlan& plan);

/// Trains and tests fold `job` (1-based) on `threads` threads. Refused, with
/// no result, when the data set is not the one planned.
Status RunCrossValidationJob(const JobPlan& plan, std::uint32_t job, unsigned threads, JobResult& result);

Status MergeCrossValidationJobs(const JobPlan& plan, const std::vector<JobResult>& results,
                                CrossValidationFigures& figures);

}  // namespace velk
