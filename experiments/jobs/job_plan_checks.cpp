// The dialogs' ranges applied to a plan's settings.
#include "experiments/jobs/job_plan_checks.h"

#include <cmath>

#include "experiments/parameter_limits.h"
#include "store/capacity.h"
#include "store/text_format.h"

namespace velk {
namespace {

// Gives an empty string when the value is finite and the caller's own test, passed in as `kept`,
// accepted it. The range supplies only the wording of the message, so changing its text changes no
// decision.
std::string RealFault(const char* name, double value, const ValueRange& range, bool kept) {
  if (std::isfinite(value) && kept) return {};
  return Format("%s %g (%s)", name, value, std::string(range.text).c_str());
}

// Both bounds are inclusive: a PartitionStep of 0 against 1 to 99 is a fault, while 1 and 99 pass.
// The comparison is made in long long, so one function serves settings of different integer types.
std::string WholeFault(const char* name, long long value, long long low, long long high, const char* text) {
  if (value >= low && value <= high) return {};
  return Format("%s %lld (%s)", name, value, text);
}

}  // namespace

// Every check in the list is evaluated before the loop looks at the first, and the list's order
// decides which fault is named: with both DELTA and MAX_RUNS out of range, DELTA is reported. The
// ranges are the same for every job kind.
std::string PlanSettingsFault(JobKind kind, const Settings& s) {
  for (std::string fault : {
           RealFault("EPSILON", s.EPSILON, kEpsilonRange, EpsilonKept(s.EPSILON)),
           RealFault("DELTA", s.DELTA, kDeltaRange, DeltaKept(s.DELTA)),
           RealFault("ALPHA", s.ALPHA, kAlphaRange, AlphaKept(s.ALPHA)),
           LearnModeKept(s.LEARN_MODE) ? std::string()
                                       : Format("LEARN_MODE %d (VELK-1 or VELK-2)", Number(s.LEARN_MODE)),
           DistanceMeasureKept(s.DistanceMeasure)
               ? std::string()
               : Format("DistanceMeasure %d (a known distance measure)", Number(s.DistanceMeasure)),
           WholeFault("DisplayInfo", s.DisplayInfo, 0, 1, "0 or 1"),
           WholeFault("ShowFiles", s.ShowFiles, 0, 1, "0 or 1"),
           // No run at all is a test that draws nothing, as in one process.
           WholeFault("MAX_RUNS", s.MAX_RUNS, 0, kMaxRunsLimit, "a whole number from 0 to 9999"),
           WholeFault("PartitionStart", s.PartitionStart, 0, 100, "a whole number from 0 to 100"),
           WholeFault("PartitionEnd", s.PartitionEnd, 0, 100, "a whole number from 0 to 100"),
           WholeFault("PartitionStep", s.PartitionStep, 1, 99, "a whole number from 1 to 99"),
           WholeFault("RulesImported", s.RulesImported, 0, 1, "0 or 1"),
           WholeFault("InstancesBeforeImport", s.InstancesBeforeImport, 0, kInstanceCapacity,
                      "a whole number from 0 to 1000000"),
           WholeFault("FallbackVotes", s.FallbackVotes, 0, kMaxFallbackVotes, "a whole number from 0 to 99"),
       }) {
    if (!fault.empty()) return fault;
  }
  (void)kind;
  return {};
}

// Replays the partition loop and compares each draw with the stored run at the same position. The
// settings must have passed PlanSettingsFault first: a PartitionStep of 0 would keep the loop on
// one size, and a negative MAX_RUNS would become a huge count.
std::string PlanRunsFault(const JobPlan& plan) {
  if (plan.kind != JobKind::RandomTest) return {};
  const Settings& s = plan.settings;
  const auto runs = static_cast<std::uint32_t>(s.MAX_RUNS);
  // Counts across all sizes: with three runs a size, run 1 of the second size is at index 4.
  std::size_t next = 0;
  // The sizes and runs in the order the test draws them; a size whose
  // training part has no row draws nothing.
  for (std::uint32_t size = s.PartitionStart; size <= s.PartitionEnd; size += s.PartitionStep) {
    // The fraction is cut, not rounded: 25 percent of a pool of 150 is 37.5, so 37 rows.
    const auto rows = static_cast<std::uint32_t>(
        std::trunc((static_cast<double>(size) * 0.01) * static_cast<double>(plan.poolCount)));
    for (std::uint32_t i = 0; rows > 0 && i < runs; ++i, ++next) {
      // Has to come before the indexing below, since an edited plan may hold fewer runs than the
      // settings draw.
      if (next >= plan.runs.size()) return Format("the settings draw run %u of size %u, which it lacks", i, size);
      const PlannedRun& run = plan.runs[next];
      if (run.partitionSize != size || run.run != i || run.drawn.size() != rows) {
        return Format("its run %zu is not run %u of size %u with %u rows, as the settings draw it", next + 1, i,
                      size, rows);
      }
    }
    // Stops before a step would pass the end: from 10 to 95 by 20, the loop leaves at 90 because 5
    // is less than 20. The loop condition keeps size within PartitionEnd, so the difference is not
    // negative.
    if (s.PartitionEnd - size < s.PartitionStep) break;
  }
  // Runs left over after the last draw are a fault too.
  if (next != plan.runs.size()) return Format("it holds %zu runs where the settings draw %zu", plan.runs.size(), next);
  return {};
}

}  // namespace velk
