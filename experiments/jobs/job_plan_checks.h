// What a plan must hold beyond its form before any job runs from it: the
// settings the dialogs keep, so that a plan edited by hand (DELTA nan, START
// above END) is refused when it is read rather than run and merged.
#pragma once

#include <string>

#include "experiments/jobs/job_plan.h"
#include "store/settings.h"

namespace velk {

/// Empty when every setting lies within what the dialogs keep; otherwise
/// the first one that does not, as "DELTA nan (a finite number from 0 up)".
std::string PlanSettingsFault(JobKind kind, const Settings& settings);

/// Empty when a random test's runs are the ones its settings draw from its
/// pool, size by size and run by run (a plan whose partition settings were
/// edited holds others); otherwise what differs.
std::string PlanRunsFault(const JobPlan& plan);

}  // namespace velk
