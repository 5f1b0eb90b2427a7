// The figures of a learning curve: for each training-set size the accuracy of
// every run, summarised as mean, standard deviation, minimum and maximum.
// Taken from a random test's figures, or read from its report or table by
// `velk plot curve`.
#pragma once

#include <istream>
#include <optional>
#include <string>
#include <vector>

#include "experiments/result_figures.h"

namespace velk {

struct CurvePoint {
  double size = 0;   ///< training-set size in percent
  double mean = 0;   ///< accuracies in percent
  double sd = 0;     ///< sample standard deviation; 0 for a single run
  double min = 0;
  double max = 0;
  std::size_t runs = 0;
};

struct LearningCurve {
  std::string dataSet;
  std::vector<CurvePoint> points;  ///< in the order of the sizes
};

/// One size's summary from the accuracies of its runs (at least one).
CurvePoint SummariseRuns(double size, const std::vector<double>& accuracies);

/// The curve of a random test's figures, as the session holds them after
/// the test: a point per size that ran, with the spread computed with them.
LearningCurve LearningCurveOf(const RandomTestResult& result);

/// The curve of a random test's report RESULT.out: its "Partition Size" and
/// "Run N Accuracy" lines. Nothing when the text is not such a report.
std::optional<LearningCurve> ReadRandomTestReport(std::istream& report);

/// ReadRandomTestReport on a file; nothing when it cannot be read.
std::optional<LearningCurve> ReadRandomTestReportFile(const std::string& path);

/// The curve of a learning-curve table RESULT.curve.csv ("size,run1,..,
/// mean,sd,min,max,mean_kept"); nothing when the text is not one.
std::optional<LearningCurve> ReadLearningCurveTable(std::istream& table, std::string dataSet);

/// The curve of the random test whose result is `resultPath`, taken as a
/// file dialog's answer (its last extension goes: "run" and "run.out" are
/// the same): from RESULT.curve.csv when it is current (all digits), else
/// from RESULT.out.
std::optional<LearningCurve> ReadLearningCurveFile(const std::string& resultPath);

}  // namespace velk
