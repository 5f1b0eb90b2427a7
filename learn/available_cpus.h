// How many processors this process may really use: the hardware threads,
// narrowed by the CPU affinity mask and by the container's CPU quota.
#pragma once

#include <optional>
#include <string_view>

namespace velk {

/// The processors a default thread count should use (at least 1): the
/// hardware threads, no more than the affinity mask allows, and no more than
/// the CPU quota of the process's control groups (rounded up).
unsigned AvailableCpus();

/// The processors a cgroup quota text "QUOTA PERIOD" grants, rounded up;
/// nullopt when it sets no limit ("max PERIOD", a v1 quota of -1) or does
/// not read as one.
std::optional<unsigned> CpusOfQuota(std::string_view cpuMax);

}  // namespace velk
