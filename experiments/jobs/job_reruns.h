// What the merge says about jobs it can not use: which, and the commands
// that run exactly those again under Slurm or GNU parallel.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace velk {

/// Job numbers (rising) as ranges: "2,4-7".
std::string JobRanges(const std::vector<std::uint32_t>& jobs);

/// That `jobs` (rising, at least one) of the list left no result; `example`
/// names the first one's result file.
std::string UnfinishedJobsText(const std::string& jobListFile, const std::vector<std::uint32_t>& jobs,
                               const std::string& example);

/// The `sbatch --array=...` line and the GNU parallel line that run exactly
/// `jobs` (rising, at least one) of the list again.
std::string RerunJobsText(const std::string& jobListFile, const std::vector<std::uint32_t>& jobs);

}  // namespace velk
