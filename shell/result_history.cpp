// Elapsed times, remaining features and the texts of the history boxes.
#include "shell/result_history.h"

#include <cmath>

#include "store/text_format.h"

namespace velk {

// Splits by taking each larger unit off the rest: 3725 seconds give 1 hour, leaving 125, then 2
// minutes, leaving 5 seconds. As each rest is found by subtraction, the parts add up to the whole
// again, which SecondsOf relies on.
ElapsedTime ComputeElapsedTime(std::int64_t startTime, std::int64_t stopTime) {
  // The factors are the doubles nearest 1/3600 and 1/60; each step truncates.
  const double e = static_cast<double>(stopTime - startTime);
  ElapsedTime t;
  const double hours = std::trunc(e * 0.0002777777777777778);
  const double x = e - hours * 3600;
  const double minutes = std::trunc(x * 0.016666666666666666);
  const double seconds = std::trunc(x - minutes * 60);
  // A clock that went backwards gives no negative parts.
  t.hours = hours > 0 ? static_cast<std::uint32_t>(hours) : 0;
  // Tested before the cast, since converting a negative double to an unsigned type is undefined.
  t.minutes = minutes > 0 ? static_cast<std::uint32_t>(minutes) : 0;
  t.seconds = seconds > 0 ? static_cast<std::uint32_t>(seconds) : 0;
  return t;
}

// Counts by mode. For VELK-1 it is plain arithmetic: 150 rows less 30 removed, with 4 inputs,
// leave 480; `numRemoved` must not exceed the rows, as the subtraction is unsigned. For VELK-2
// `numRemoved` is not used: the active flags and the radii decide.
std::uint32_t RemainingFeatures(const Workbench& wb, std::uint32_t numRemoved) {
  const InstanceTable& table = wb.table;
  if (wb.settings.LEARN_MODE == LearnMode::Velk1) {
    return (table.NumInstances - numRemoved) * table.NumInputs;
  }
  std::uint32_t count = 0;
  for (std::uint32_t k = 0; k < table.NumInstances; ++k) {
    if (!table.active(k)) continue;
    const double* radii = table.radii(k);
    for (std::uint32_t j = 0; j < table.NumInputs; ++j) {
      if (radii[j] < UnboundedRadius) ++count;  // false for a NaN radius too
    }
  }
  return count;
}

namespace {

const char* ModeName(LearnMode learnMode) { return learnMode == LearnMode::Velk1 ? "VELK-1" : "VELK-2"; }

// A ratio whose denominator is 0 (a data set without inputs) shows as 0.
double Ratio(double numerator, double denominator) {
  return denominator == 0 ? 0.0 : numerator / denominator;
}

}  // namespace

namespace {

// Widened before multiplying, so that a large hour count does not wrap at 32 bits.
std::int64_t SecondsOf(std::uint32_t hours, std::uint32_t minutes, std::uint32_t seconds) {
  return static_cast<std::int64_t>(hours) * 3600 + static_cast<std::int64_t>(minutes) * 60 + seconds;
}

}  // namespace

// Turns the split time back into seconds, 1 hour, 2 minutes and 5 seconds into 3725; the other
// figures are passed on as recorded.
TrainingResult TrainingResultOf(const TrainingRecord& r) {
  return TrainingResult{{r.name, r.learnMode, SecondsOf(r.hours, r.minutes, r.seconds)},
                        r.totalInstances,
                        r.inputCount,
                        r.outputCount,
                        r.removedInstances,
                        r.remainingFeatures};
}

// Hands the recorded figures to the overload that takes them singly; the accuracy is the recorded
// one, not worked out again from the counts.
TestResult TestResultOf(const AccuracyRecord& r) {
  return TestResultOf({r.name, r.learnMode, SecondsOf(r.hours, r.minutes, r.seconds)}, r.accuracy, r.patternsTested,
                      r.misclassified, 0, {});
}

// With 150 instances of 4 inputs, 30 removed and 480 features remaining, the box tells 600
// features in total and a saving of 0.200 in both ratios.
Message TrainingRecordMessage(const TrainingRecord& r) {
  const std::uint32_t totalFeatures = r.totalInstances * r.inputCount;
  std::string text = Format("Trained Instances %s in\n%u Hours, %u Minutes, %u Seconds\n", r.name.c_str(),
                            r.hours, r.minutes, r.seconds);
  text += Format("Inputs = %u, Outputs = %u\n", r.inputCount, r.outputCount);
  text += Format("Total Instances = %u\n", r.totalInstances);
  text += Format("Removed Instances = %u\n", r.removedInstances);
  text += Format("Instance Savings Ratio = %6.3f\n", Ratio(r.removedInstances, r.totalInstances));
  // The cast matches %ld, which needs a long whatever the width of the count.
  text += Format("Total Features = %ld\n", static_cast<long>(totalFeatures));
  text += Format("Remaining Features = %ld\n", static_cast<long>(r.remainingFeatures));
  // No features at all is a case of its own: Ratio would give 0 there, and 1 less 0 would show as
  // a full saving.
  text += Format("Features Saving Ratio = %6.3f",
                 totalFeatures == 0 ? 0.0 : 1.0 - Ratio(r.remainingFeatures, totalFeatures));
  return Message{std::move(text), Format("Training Results (%s) for %s", ModeName(r.learnMode), r.name.c_str()),
                 MessageIcon::Warning};
}

Message AccuracyRecordMessage(const AccuracyRecord& r) {
  std::string text = Format("Tested Instances %s in\n%u Hours, %u Minutes, %u Seconds\n", r.name.c_str(),
                            r.hours, r.minutes, r.seconds);
  text += Format("Patterns tested: %u\n", r.patternsTested);
  text += Format("Misclassified Instances: %u\n", r.misclassified);
  text += Format("Accuracy: %6.3f%c", r.accuracy, '%');
  return Message{std::move(text), Format("Accuracy Results (%s) for %s", ModeName(r.learnMode), r.name.c_str()),
                 MessageIcon::Warning};
}

// The name goes in as an argument, so a percent sign in it is shown as it stands.
std::string HistoryItemText(const std::string& name, LearnMode learnMode) {
  return Format("%s (%s)", name.c_str(), ModeName(learnMode));
}

}  // namespace velk
