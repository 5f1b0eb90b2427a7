// Composing the status bar's line from the workbench.
#include "shell/qt/status_text.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "learn/measure_table.h"

namespace velk {
namespace {

// "%g" keeps up to six significant digits and drops trailing zeros, so 0.050000 reads "0.05" and
// 1.0 reads "1".
std::string Shortest(double value) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%g", value);
  return buffer;
}

// "1 output", "3 outputs".
std::string Count(std::uint32_t n, const char* thing) {
  // Only 1 is singular; zero gives "0 outputs".
  return std::to_string(n) + " " + thing + (n == 1 ? "" : "s");
}

std::string BareName(const std::string& base) {
  const std::size_t slash = base.find_last_of('/');
  return slash == std::string::npos ? base : base.substr(slash + 1);
}

std::string_view MeasureName(Metric measure) {
  const NamedMeasure* named = FindMeasure(measure);
  return named != nullptr ? named->dialogName : "no measure";
}

}  // namespace

std::string StatusBarText(const Workbench& wb, bool trained) {
  const InstanceTable& t = wb.table;
  const Settings& s = wb.settings;
  std::string text;
  // Both must be empty: a named table without rows still shows its name with "0 instances", and
  // rows without a name show as "(unnamed)".
  if (t.NumInstances == 0 && wb.DataSetName.empty()) {
    text = "No data set";
  } else {
    text = wb.DataSetName.empty() ? std::string("(unnamed)") : BareName(wb.DataSetName);
    text += " — " + Count(t.NumInstances, "instance");
    if (trained) text += " (" + std::to_string(CountActive(t)) + " kept)";
    text += ", " + Count(t.NumInputs, "input") + ", " + Count(t.NumOutputs, "output");
  }
  text += " │ ";
  // Every mode other than Velk2 reads as VELK-1.
  text += s.LEARN_MODE == LearnMode::Velk2 ? "VELK-2" : "VELK-1";
  text += " │ ";
  text += MeasureName(s.DistanceMeasure);
  text += " │ α " + Shortest(s.ALPHA) + "  δ " + Shortest(s.DELTA) + "  ε " + Shortest(s.EPSILON);
  // The fallback is told only when it is not the nearest instance.
  if (s.FallbackVotes >= 2) text += " │ vote of " + std::to_string(s.FallbackVotes);
  text += " │ runs " + std::to_string(s.MAX_RUNS);
  return text;
}

namespace {

std::string Clock(double seconds) {
  // Rounding comes before the split into fields, so 59.6 s becomes 60 and reads "1:00", never
  // "0:60". Negative times count as zero.
  const long s = std::lround(std::max(0.0, seconds));
  char text[32];
  if (s >= 3600) {
    // 3725 s gives 1, 62 % 60 = 2 and 5: "1:02:05".
    std::snprintf(text, sizeof text, "%ld:%02ld:%02ld", s / 3600, s / 60 % 60, s % 60);
  } else {
    std::snprintf(text, sizeof text, "%ld:%02ld", s / 60, s % 60);
  }
  return text;
}

}  // namespace

std::string WorkingText(double elapsedSeconds, double fraction, bool stopping) {
  // With no work named, the whole elapsed time serves as the work's time, so the pace is that of
  // the command.
  return WorkingText(elapsedSeconds, fraction, stopping, {}, elapsedSeconds);
}

std::string WorkingText(double elapsedSeconds, double fraction, bool stopping, std::string_view work,
                        double workSeconds) {
  std::string text = stopping ? "Stopping… " : "Working… ";
  // A space leads into the percentage ("Pruning 42 %"); without one, a comma leads into the time
  // ("Pruning, 0:12 elapsed").
  if (!work.empty()) text += std::string(work) + (fraction >= 0 ? " " : ", ");
  // A pace is worth telling once a little of the work is done.
  const bool paced = fraction >= 0.01 && fraction < 1.0 && workSeconds >= 1.0;
  // The cast cuts off decimals, so 0.999 still shows 99 %.
  if (fraction >= 0) text += std::to_string(static_cast<int>(fraction * 100)) + " % — ";
  text += Clock(elapsedSeconds) + " elapsed";
  // Time left is time spent times the undone share over the done one: 12 s at 0.42 gives 12 * 0.58
  // / 0.42 = 16.6, shown as "0:17". The lower bound in `paced` keeps the divisor off zero.
  if (paced && !stopping) text += ", about " + Clock(workSeconds * (1 - fraction) / fraction) + " left";
  text += stopping ? "; the work ends at its next check." : ". Stop or Escape ends it.";
  return text;
}

}  // namespace velk
