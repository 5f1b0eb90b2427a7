// The texts of the merge's listing of jobs to run again.
#include "experiments/jobs/job_reruns.h"

#include "experiments/jobs/job_files.h"
#include "store/text_format.h"

namespace velk {
namespace {

// Consecutive jobs as [first, last] pairs.
std::vector<std::pair<std::uint32_t, std::uint32_t>> Runs(const std::vector<std::uint32_t>& jobs) {
  std::vector<std::pair<std::uint32_t, std::uint32_t>> runs;
  for (const std::uint32_t job : jobs) {
    // Extends the last pair only when the job is exactly one past it, so 2, 4, 5, 6, 7 become [2,
    // 2] and [4, 7]. A repeated or falling number would open a new pair, which is why the callers'
    // lists must rise.
    if (!runs.empty() && runs.back().second + 1 == job) {
      runs.back().second = job;
    } else {
      runs.emplace_back(job, job);
    }
  }
  return runs;
}

}  // namespace

std::string JobRanges(const std::vector<std::uint32_t>& jobs) {
  std::string text;
  for (const auto& [first, last] : Runs(jobs)) {
    if (!text.empty()) text += ',';
    // A pair of one job is written as a single number, which gives the list form that sbatch's
    // --array option takes.
    text += first == last ? Format("%u", first) : Format("%u-%u", first, last);
  }
  return text;
}

std::string UnfinishedJobsText(const std::string& jobListFile, const std::vector<std::uint32_t>& jobs,
                               const std::string& example) {
  if (jobs.size() == 1) {
    return Format("Job %u of \"%s\" has not finished: there is no result \"%s\".", jobs[0], jobListFile.c_str(),
                  example.c_str());
  }
  return Format("Jobs %s of \"%s\" have not finished: %zu jobs left no result (the first: \"%s\").",
                JobRanges(jobs).c_str(), jobListFile.c_str(), jobs.size(), example.c_str());
}

// Builds one sed print command for each range, so jobs 2, 4, 5, 6, 7 give `2p;4,7p`. The -n option
// suppresses every other line. This relies on job N standing on line N of the job list.
std::string RerunJobsText(const std::string& jobListFile, const std::vector<std::uint32_t>& jobs) {
  std::string lines;
  for (const auto& [first, last] : Runs(jobs)) {
    if (!lines.empty()) lines += ';';
    lines += first == last ? Format("%up", first) : Format("%u,%up", first, last);
  }
  // The file name goes into both shell commands, so it is quoted once here and not put between
  // plain quotes as in the messages.
  const std::string list = ShellQuoted(jobListFile);
  return Format("Run exactly these again with Slurm: sbatch --array=%s scripts/velk_jobs.sbatch %s\n"
                "or with GNU parallel: sed -n '%s' %s | parallel",
                JobRanges(jobs).c_str(), list.c_str(), lines.c_str(), list.c_str());
}

}  // namespace velk
