// Independent trainings (the runs of a random test, the folds of a
// cross-validation, the data sets of a batch) on pooled threads, with their
// results taken up in job order on the calling thread while later jobs still
// run.
#pragma once

#include <cstddef>
#include <functional>
#include <vector>

namespace velk {

/// Runs work(job) for every job 0..jobs-1 on min(threads, jobs) pooled
/// threads (RunWithHelpers), which take the jobs in the order `start` lists
/// (a permutation of 0..jobs-1; empty: 0, 1, ...); the jobs' own sweeps
/// (ParallelBlocks) are shared (SharedBlocks) with the rest of the `threads`
/// and with the job threads once out of jobs (HelpOpenBlocks). The
/// calling thread does none of the work unless no thread can be started for
/// it: it calls done(p), with rising p, as soon as jobs 0..p-1 are all
/// finished, and done(jobs) last. With one thread, or one job, the calling
/// thread runs the jobs itself in job order, calling done after each.
void ParallelJobs(std::size_t jobs, unsigned threads, const std::vector<std::size_t>& start,
                  const std::function<void(std::size_t job)>& work,
                  const std::function<void(std::size_t finished)>& done);

}  // namespace velk
