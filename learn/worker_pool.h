// Threads kept waiting between parallel sweeps, so that a sweep of a few
// milliseconds does not spend most of them starting its threads. The pool
// grows to the most helpers the sweeps running at one time ask for.
#pragma once

#include <functional>

namespace velk {

/// Runs task(0) on the calling thread and task(h) on up to `helpers` pooled
/// threads, h = 1, 2, ... each at most once; returns when every call made has
/// returned. A helper that has not started by the time task(0) returns is not
/// waited for and does not start, so the task must leave no work that only
/// a helper would do (threads that can not be started are simply missing).
/// Called from within a helper's task (nested), only the helpers idle at the
/// time are taken: the pool does not grow for it.
void RunWithHelpers(unsigned helpers, const std::function<void(unsigned helper)>& task);

}  // namespace velk
