// Summarising runs, taking them from a random test's figures and reading
// them back from its report.
#include "shell/plot/learning_curve_figures.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "experiments/accuracy_spread.h"

#include "store/c_number.h"
#include "store/file_names.h"

namespace velk {

namespace {

// Turns the accuracies of repeated runs into the points of a learning curve, from figures in
// memory, a text report or a comma-separated table. The two text readers gather the run accuracies
// of a size and pass them to SummariseRuns, while LearningCurveOf takes spreads that are already
// computed. ReadLearningCurveFile chooses between report and table by their file times. A reader
// gives nullopt when the text has the wrong form, but a well-formed text without runs gives a
// curve with no points, so callers must test for both.
CurvePoint PointOf(double size, const AccuracySpread& spread, std::size_t runs) {
  return CurvePoint{size, spread.mean, spread.sd, spread.min, spread.max, runs};
}

}  // namespace

CurvePoint SummariseRuns(double size, const std::vector<double>& accuracies) {
  return PointOf(size, SpreadOf(accuracies), accuracies.size());
}

LearningCurve LearningCurveOf(const RandomTestResult& result) {
  LearningCurve curve;
  curve.dataSet = result.heading.dataName;
  // The spreads run parallel to the sizes, so k indexes both; the loop ends with the shorter list.
  for (std::size_t k = 0; k < result.figures.sizes.size() && k < result.spreads.size(); ++k) {
    const PartitionSizeFigures& size = result.figures.sizes[k];
    // A size that never ran has no spread to show. It is skipped here, not removed, so that k
    // still points at the matching spread.
    if (size.runs.empty()) continue;
    curve.points.push_back(PointOf(size.partitionSize, result.spreads[k], size.runs.size()));
  }
  return curve;
}

std::optional<LearningCurve> ReadRandomTestReport(std::istream& report) {
  LearningCurve curve;
  std::string line;
  if (!std::getline(report, line)) return std::nullopt;
  const std::string head = "Batch Results for data set ";
  // The prefix ends in a blank, so a line that also ends in ':' is longer than it and the length
  // in the next substr cannot wrap. "Batch Results for data set iris:" gives "iris".
  if (line.rfind(head, 0) != 0 || line.empty() || line.back() != ':') return std::nullopt;
  curve.dataSet = line.substr(head.size(), line.size() - head.size() - 1);

  bool haveSize = false;
  unsigned size = 0;
  std::vector<double> runs;
  // Closes the size being read. It runs at each change of size and once more after the loop,
  // because no further size line follows the last one.
  auto finish = [&] {
    if (haveSize && !runs.empty()) curve.points.push_back(SummariseRuns(size, runs));
    runs.clear();
  };
  while (std::getline(report, line)) {
    unsigned value = 0;
    unsigned run = 0;
    int used = 0;
    // Every run repeats its size's line; a new size starts a new point.
    if (std::sscanf(line.c_str(), "Partition Size %u", &value) == 1) {
      // Only the size just before is compared, so runs of one size must stand together: 10, 10, 20
      // gives two points, but 10, 20, 10 gives three.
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

std::optional<LearningCurve> ReadLearningCurveTable(std::istream& table, std::string dataSet) {
  std::string line;
  if (!std::getline(table, line) || line.rfind("size,", 0) != 0) return std::nullopt;
  LearningCurve curve;
  curve.dataSet = std::move(dataSet);
  const std::size_t columns = static_cast<std::size_t>(std::count(line.begin(), line.end(), ',')) + 1;
  // Six is the size column plus the five summary columns, so the indices counted back from the end
  // below stay in range.
  if (columns < 6) return std::nullopt;
  while (std::getline(table, line)) {
    if (line.empty()) continue;
    std::vector<std::optional<double>> fields;
    std::size_t start = 0;
    for (;;) {
      const std::size_t comma = line.find(',', start);
      const std::string field = line.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
      char* end = nullptr;
      const double value = StringToDouble(field.c_str(), &end);
      // An empty field, or one with text after its number, is kept as a missing value so that the
      // later columns hold their positions.
      fields.push_back(field.empty() || *end != '\0' ? std::nullopt : std::optional<double>(value));
      if (comma == std::string::npos) break;
      start = comma + 1;
    }
    if (fields.size() != columns || !fields[0]) return std::nullopt;
    // size, the runs (a size with fewer runs leaves some empty), then
    // mean, sd, min, max and the mean kept.
    std::vector<double> runs;
    // Written as k + 5 < columns to leave out the five summary columns without an unsigned
    // subtraction. With 8 columns the runs are fields 1 and 2.
    for (std::size_t k = 1; k + 5 < columns; ++k) {
      if (fields[k]) runs.push_back(*fields[k]);
    }
    if (runs.empty()) continue;
    CurvePoint p = SummariseRuns(*fields[0], runs);
    // The table's own mean and sd replace the recomputed ones when present; min and max stay those
    // of the runs read.
    if (fields[columns - 5]) p.mean = *fields[columns - 5];
    if (fields[columns - 4]) p.sd = *fields[columns - 4];
    curve.points.push_back(p);
  }
  return curve;
}

std::optional<LearningCurve> ReadLearningCurveFile(const std::string& resultPath) {
  // A path is taken as a file dialog's answer: its last extension goes.
  const std::string base = WithoutExtension(resultPath);
  const std::string report = WithExtension(base, ".out");
  std::optional<LearningCurve> fromReport = ReadRandomTestReportFile(report);
  // The table is read only when it is not older than the report: a later
  // test that wrote no table must not show an earlier one's.
  const std::string tableFile = WithExtension(base, ".curve.csv");
  std::error_code error;
  const auto reportTime = std::filesystem::last_write_time(report, error);
  // Saved now because the next call overwrites the same error code.
  const bool reportThere = !error;
  const auto tableTime = std::filesystem::last_write_time(tableFile, error);
  // Equal times count as current, and a table without a report is used too.
  if (error || (reportThere && tableTime < reportTime)) return fromReport;
  std::ifstream table(tableFile);
  if (table) {
    if (auto curve = ReadLearningCurveTable(table, fromReport ? fromReport->dataSet : std::string())) return curve;
  }
  return fromReport;
}

}  // namespace velk
