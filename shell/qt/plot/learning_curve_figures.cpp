// Summarising runs and reading them back from a random test's report.
#include "shell/qt/plot/learning_curve_figures.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <numeric>

#include "store/c_number.h"

namespace velk {

// Turns a random test's text report into the points of a learning curve. The reader takes the data
// set's name from the heading, gathers the accuracies listed under a partition size, and has each
// group summarised as mean, sample deviation and range. Other lines are skipped; a missing or
// malformed heading gives no curve.
CurvePoint SummariseRuns(double size, const std::vector<double>& accuracies) {
  CurvePoint p;
  p.size = size;
  p.runs = accuracies.size();
  if (accuracies.empty()) return p;
  const double n = static_cast<double>(accuracies.size());
  p.mean = std::accumulate(accuracies.begin(), accuracies.end(), 0.0) / n;
  double squares = 0;
  for (double a : accuracies) squares += (a - p.mean) * (a - p.mean);
  // Dividing by n - 1 needs two runs: 0.8 and 0.9 give squares of 0.005 and a deviation near
  // 0.071, while a single run gives 0.
  p.sd = accuracies.size() > 1 ? std::sqrt(squares / (n - 1)) : 0.0;
  auto [lo, hi] = std::minmax_element(accuracies.begin(), accuracies.end());
  p.min = *lo;
  p.max = *hi;
  return p;
}

std::optional<LearningCurve> ReadRandomTestReport(std::istream& report) {
  LearningCurve curve;
  std::string line;
  if (!std::getline(report, line)) return std::nullopt;
  const std::string head = "Batch Results for data set ";
  if (line.rfind(head, 0) != 0 || line.empty() || line.back() != ':') return std::nullopt;
  curve.dataSet = line.substr(head.size(), line.size() - head.size() - 1);

  bool haveSize = false;
  unsigned size = 0;
  std::vector<double> runs;
  // Also called after the loop, since no later size line closes the last group; a size without
  // runs adds no point.
  auto finish = [&] {
    if (haveSize && !runs.empty()) curve.points.push_back(SummariseRuns(size, runs));
    runs.clear();
  };
  while (std::getline(report, line)) {
    unsigned value = 0;
    unsigned run = 0;
    // Stays 0 unless the text up to the equals sign matched, because sscanf does not count %n in
    // its result.
    int used = 0;
    // Every run repeats its size's line; a new size starts a new point.
    if (std::sscanf(line.c_str(), "Partition Size %u", &value) == 1) {
      if (!haveSize || value != size) {
        finish();
        size = value;
        haveSize = true;
      }
    } else if (std::sscanf(line.c_str(), "Run %u Accuracy =%n", &run, &used) == 1 && used > 0 && haveSize) {
      char* end = nullptr;
      const double accuracy = StringToDouble(line.c_str() + used, &end);
      if (end != line.c_str() + used) runs.push_back(accuracy);
    }
  }
  finish();
  return curve;
}

std::optional<LearningCurve> ReadRandomTestReportFile(const std::string& path) {
  std::ifstream in(path);
  if (!in) return std::nullopt;
  return ReadRandomTestReport(in);
}

}  // namespace velk
