// Fuzzes the job result reader, alone and through the merge of a one-run
// random test planned in this process's scratch folder. The merge sees the
// fuzz bytes after a correct heading and job record, so that they reach the
// outcome, figures, texts, confusion cells and trained rows. A refused file
// leaves the result, the session and the run's folder as they were; an
// accepted one writes back to text that reads and writes the same, and
// merges to the same files as that text does. The merge's input ends in a
// true checksum when the fuzz bytes end a result without one, so that the
// checks behind it are reached. Reading holds no more memory at once than a
// small multiple of the input.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "experiments/jobs/job_files.h"
#include "experiments/jobs/job_result.h"
#include "experiments/jobs/jobs.h"
#include "experiments/jobs/random_test_jobs.h"
#include "experiments/jobs/job_fields.h"
#include "tests/fuzz/allocation_peak.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

using namespace velk;

std::string Written(const JobResult& result) {
  std::ostringstream out;
  WriteJobResult(out, result);
  return out.str();
}

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void CheckReader(const std::string& text) {
  JobResult kept;
  kept.job = 7;
  kept.log = "kept";
  JobResult result = kept;
  std::istringstream in(text);
  fuzz::ResetAllocationPeak();
  const bool read = ReadJobResult(in, "fuzz.result", result).ok();
  if (fuzz::AllocationPeak() > 32 * text.size() + (1u << 20)) {
    fuzz::Fail("job result: reading took memory ahead of its input");
  }
  if (!read) {
    if (Written(result) != Written(kept)) fuzz::Fail("job result: a refused file changed the result");
    return;
  }
  const std::string once = Written(result);
  JobResult again;
  std::istringstream back(once);
  if (!ReadJobResult(back, "written", again).ok() || Written(again) != once) {
    fuzz::Fail("job result: a written result does not read back the same");
  }
}

// A job of several units: the results one after another.
void CheckSeveralReader(const std::string& text) {
  JobResult kept;
  kept.job = 7;
  std::vector<JobResult> results = {kept};
  std::istringstream in(text);
  if (!ReadJobResults(in, "fuzz.result", results).ok()) {
    if (results.size() != 1 || Written(results[0]) != Written(kept)) {
      fuzz::Fail("job results: a refused file changed the results");
    }
    return;
  }
  if (results.empty()) fuzz::Fail("job results: an accepted file with no result");
  std::string once;
  for (const JobResult& r : results) once += Written(r);
  std::vector<JobResult> again;
  std::istringstream back(once);
  std::string twice;
  if (ReadJobResults(back, "written", again).ok()) {
    for (const JobResult& r : again) twice += Written(r);
  }
  if (twice != once) fuzz::Fail("job results: written results do not read back the same");
  // The same bytes twice over are twice the results.
  std::vector<JobResult> doubled;
  std::istringstream both(once + once);
  if (!ReadJobResults(both, "doubled", doubled).ok() || doubled.size() != 2 * results.size()) {
    fuzz::Fail("job results: two files' results one after the other do not read as both");
  }
}

// The run's files after a merge, by name; the job files left out.
std::map<std::string, std::string> RunFiles() {
  std::map<std::string, std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(fuzz::ScratchDir() + "/run")) {
    const std::string name = entry.path().filename().string();
    if (name.ends_with(".result") || name.ends_with(".plan") || name.ends_with(".jobs")) continue;
    files[name] = ReadText(entry.path().string());
  }
  return files;
}

struct OneRunPlan {
  std::string jobs;
  std::string heading;  // the result's heading and job record
};

const OneRunPlan& Planned() {
  static const OneRunPlan planned = [] {
    std::filesystem::create_directories(fuzz::ScratchDir() + "/run");
    const std::string folder = fuzz::ScratchDir() + "/run/";
    std::ofstream(folder + "six.net") << "# Inputs 2 Outputs 1 Instances 6  0 0 0  0 1 1  1 0 1  1 1 0  2 2 0  3 1 1\n";
    Workbench wb;
    wb.settings.PartitionStart = 50;
    wb.settings.PartitionEnd = 50;
    JobPlan plan;
    if (!PlanRandomTestJobs(wb, folder + "six", folder + "r", plan).ok() || plan.JobCount() != 1 ||
        !WriteJobs(plan, "velk", folder + "run").ok() || !RunJob(folder + "run", 1).ok()) {
      fuzz::Fail("job result: the one-run plan could not be made");
    }
    const std::string result = ReadText(JobResultFile(folder + "run", 1));
    const std::size_t second = result.find('\n', result.find('\n') + 1);
    return OneRunPlan{folder + "run", result.substr(0, second + 1)};
  }();
  return planned;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  CheckReader(text);
  CheckSeveralReader(text);

  const OneRunPlan& planned = Planned();
  const std::string file = JobResultFile(planned.jobs, 1);
  std::string merged = planned.heading + text;
  if (merged.ends_with("\nend\n") && merged.find("\nchecksum ") == std::string::npos) {
    const std::string body = merged.substr(0, merged.size() - 4);
    merged = body + "checksum " + std::to_string(Fingerprint(body)) + "\nend\n";
  }
  std::ofstream(file, std::ios::binary | std::ios::trunc) << merged;
  for (const char* name : {"r.out", "r.pac", "p0.tes", "Dummy.out", "six.log"}) {
    std::filesystem::remove(fuzz::ScratchDir() + "/run/" + name);
  }
  JobResult read;
  std::istringstream in(merged);
  fuzz::ResetAllocationPeak();
  const bool accepted = ReadJobResult(in, file, read).ok();
  if (fuzz::AllocationPeak() > 32 * merged.size() + (1u << 20)) {
    fuzz::Fail("job result: reading took memory ahead of its input");
  }

  Workbench wb;
  const fuzz::Snapshot before(wb);
  MergedJobs result;
  const Status status = MergeJobs(wb, planned.jobs, result);
  if (!accepted) {
    if (status.ok()) fuzz::Fail("job result: the merge took a file the reader refuses");
    fuzz::RequireUnchanged(before, wb, "job result");
    if (wb.RandomState != 1) fuzz::Fail("job result: a refused file moved the generator");
    if (RunFiles().size() != 1) fuzz::Fail("job result: a refused file wrote run files");
    return 0;
  }
  fuzz::RequireConsistent(wb.table, "job result");
  const auto first = RunFiles();
  std::ofstream(file, std::ios::binary | std::ios::trunc) << Written(read);
  Workbench again;
  MergedJobs secondResult;
  const Status second = MergeJobs(again, planned.jobs, secondResult);
  if (second.ok() != status.ok() || RunFiles() != first || again.RandomState != wb.RandomState) {
    fuzz::Fail("job result: the file and its written form merge differently");
  }
  return 0;
}
