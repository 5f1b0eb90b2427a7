// What a merge checks before it believes a job's result: the figures against
// the plan (tested against the fold or the test part, rows against the
// training part) and against each other (errors within tested, the accuracy
// they give, the confusion cells and predictions rows they count, every
// number finite); and that the data the plan names is the data it planned.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "experiments/batch_training.h"
#include "experiments/jobs/job_plan.h"
#include "experiments/jobs/job_result.h"
#include "store/status.h"

namespace velk {

/// Refused, naming `fileName` and what does not hold, when job `job`'s result
/// claims what its plan or its own figures rule out.
Status CheckJobResult(const JobPlan& plan, std::uint32_t job, const JobResult& result, const std::string& fileName);

/// The data set of a random test or cross-validation as it was planned,
/// by its fingerprint; refused naming the file when it changed.
Status CheckPlannedDataSet(const JobPlan& plan);

/// Every entry's data set of a batch as it was planned; an entry whose file
/// could not be read when planned may still not be read (its job fails as
/// the batch in one process does).
Status CheckPlannedEntries(const JobPlan& plan, const std::vector<BatchEntry>& entries);

/// The fingerprint a plan keeps of an entry's data set: 0 when its file can
/// not be read.
std::uint64_t EntryFingerprint(const BatchEntry& entry);

/// Each fold's log and report, which its job wrote beside the run's result
/// base, is there.
Status CheckFoldFiles(const JobPlan& plan);

}  // namespace velk
