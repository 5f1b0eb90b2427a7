// A random test split into jobs: the plan draws every partition of every
// size in the order a single-process test draws them; a job trains and tests
// one drawn partition; the merge writes the report, the size table, the test
// parts, Dummy.out and the training log as the single-process test leaves
// them, and puts the generator where that test leaves it.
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

/// Refused, with nothing drawn, where a random test would be refused, and
/// for VELK-2 after a rule import, whose runs each start from the radii the
/// run before left. Advances wb.RandomState past every draw.
Status PlanRandomTestJobs(Workbench& wb, const std::string& dataBase, const std::string& resultBase,
                          JobPlan& plan);

/// Runs run `job` (1-based) of the plan on `threads` threads, its files kept
/// in the result. Refused, with no result, when the data set is not the one
/// planned (changed, or unreadable on this host).
Status RunRandomTestJob(const JobPlan& plan, std::uint32_t job, unsigned threads, JobResult& result);

/// Runs the random test under the plan's settings with every run read back
/// from its job's result (one per job, in order): the files, the session's
/// table and results and the generator end as the test in one process
/// leaves them.
Status MergeRandomTestJobs(Workbench& wb, const JobPlan& plan, const std::vector<JobResult>& results,
                           RandomTestFigures& figures);

}  // namespace velk
