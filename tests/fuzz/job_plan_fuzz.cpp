// Fuzzes the job plan reader. A refused plan leaves the plan as it was and
// no job runs from it (no result file appears); an accepted one holds as
// many jobs as it says and writes back to text that reads the same. Accepted
// plans are not run: they may name any file of the machine. Reading holds
// no more memory at once than a small multiple of the input.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <sstream>
#include <string>

#include "experiments/jobs/job_files.h"
#include "experiments/jobs/job_plan.h"
#include "experiments/jobs/jobs.h"
#include "tests/fuzz/allocation_peak.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

using namespace velk;

std::string Written(const JobPlan& plan) {
  std::ostringstream out;
  WriteJobPlan(out, plan);
  return out.str();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  JobPlan kept;
  kept.kind = JobKind::Batch;
  kept.entries = {"kept"};
  JobPlan plan = kept;
  std::istringstream in(text);
  fuzz::ResetAllocationPeak();
  const bool read = ReadJobPlan(in, "fuzz.plan", plan).ok();
  if (fuzz::AllocationPeak() > 32 * size + (1u << 20)) fuzz::Fail("job plan: reading took memory ahead of its input");
  if (!read) {
    if (Written(plan) != Written(kept)) fuzz::Fail("job plan: a refused file changed the plan");
    fuzz::WriteScratchFile("fuzz.plan", data, size);
    const std::string jobs = fuzz::ScratchDir() + "/fuzz";
    if (RunJob(jobs, 1).ok()) fuzz::Fail("job plan: a job ran from a refused plan");
    if (std::filesystem::exists(JobResultFile(jobs, 1))) fuzz::Fail("job plan: a refused plan left a result");
    return 0;
  }
  if (plan.kind == JobKind::RandomTest) {
    for (const PlannedRun& run : plan.runs) {
      for (const std::uint32_t row : run.drawn) {
        if (row >= plan.poolCount) fuzz::Fail("job plan: a drawn row outside the pool");
      }
    }
  }
  if (plan.kind == JobKind::CrossValidation) {
    for (const std::uint32_t f : plan.assignment.foldOf) {
      if (f < 1 || f > plan.assignment.folds) fuzz::Fail("job plan: a fold outside 1..K");
    }
  }
  // Every unit in exactly one job, the jobs in order.
  if (plan.chunk < 1) fuzz::Fail("job plan: a chunk of no unit");
  std::uint32_t next = 1;
  for (std::uint32_t job = 1; job <= plan.JobCount(); ++job) {
    if (plan.FirstUnit(job) != next || plan.LastUnit(job) < next || plan.JobOfUnit(next) != job) {
      fuzz::Fail("job plan: jobs that do not take the units in turn");
    }
    next = plan.LastUnit(job) + 1;
  }
  if (next != plan.UnitCount() + 1) fuzz::Fail("job plan: units no job takes");
  const std::string once = Written(plan);
  JobPlan again;
  std::istringstream back(once);
  if (!ReadJobPlan(back, "written", again).ok() || Written(again) != once) {
    fuzz::Fail("job plan: a written plan does not read back the same");
  }
  return 0;
}
