// Random partition testing: for every training-set size, MAX_RUNS runs that
// draw a random training part from a pool of the whole data set, train on it
// and test on the rest. The run files p0.tes, p1.tes, ... and Dummy.out go to
// the folder of the result file.
#include "experiments/random_testing.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <new>
#include <vector>

#include "experiments/random_generator.h"
#include "experiments/random_test_report.h"
#include "experiments/test_part_writer.h"
#include "learn/accuracy_test.h"
#include "learn/training.h"
#include "store/file_names.h"
#include "store/instance_file.h"
#include "store/instance_table.h"
#include "store/progress.h"
#include "store/row_allocation.h"
#include "store/text_format.h"

namespace velk {
namespace {

constexpr double kDrawScale = 50000.0;

// The copy of the whole data set that the runs of one size draw from; rows
// are row-major blocks like the table's.
struct Pool {
  std::vector<double> PoolInputs;
  std::vector<double> PoolOutputs;
  std::uint32_t PoolCount = 0;
  std::uint32_t numInputs = 0;
  std::uint32_t numOutputs = 0;
};

// Gives DisplayInfo back its kept value however the runs of a size end.
class DisplaySuspension {
 public:
  explicit DisplaySuspension(Settings& settings) : settings_(settings), kept_(settings.DisplayInfo) {
    settings_.DisplayInfo = 0;
  }
  ~DisplaySuspension() { settings_.DisplayInfo = kept_; }
  DisplaySuspension(const DisplaySuspension&) = delete;
  DisplaySuspension& operator=(const DisplaySuspension&) = delete;
  int kept() const { return kept_; }

 private:
  Settings& settings_;
  int kept_;
};

// The number of runs per size; a setup file may hold 0 or a negative value,
// which both mean no runs.
std::uint32_t RunCount(const Settings& settings) {
  return settings.MAX_RUNS > 0 ? static_cast<std::uint32_t>(settings.MAX_RUNS) : 0;
}

// The average written for a size: AccuracySum / MAX_RUNS, or 0 when there
// were no runs (the quotient 0/0 would print "-nan").
double Average(double accuracySum, std::uint32_t runs) { return runs == 0 ? 0.0 : accuracySum / runs; }

// The training-part size: (size × 0.01) × pool rows, truncated, kept in a
// double until it is known to fit the pool.
double TrainingPart(std::uint32_t partitionSize, std::uint32_t poolCount) {
  return std::trunc((static_cast<double>(partitionSize) * 0.01) * static_cast<double>(poolCount));
}

// Refuses a training part larger than the rows the draw can name, which
// would never be completed.
Status CheckDrawReach(const std::string& dataFile, std::uint32_t partitionSize, std::uint32_t poolCount) {
  const double part = TrainingPart(partitionSize, poolCount);
  const std::uint32_t reach = DrawReach(poolCount);
  if (part <= reach) return Status::Ok();
  return Status::Fail(
      Format("Can not random test \"%s\" at partition size %u %%: its training part of %.0f "
             "rows is larger than the %u of its %u rows that the random draw can pick.",
             dataFile.c_str(), partitionSize, part, reach, poolCount));
}

bool SameNameIgnoringCase(const std::string& a, const char* b) {
  std::size_t k = 0;
  for (; k < a.size() && b[k] != '\0'; ++k) {
    const auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(a[k]) != lower(b[k])) return false;
  }
  return k == a.size() && b[k] == '\0';
}

class RandomTestRun {
 public:
  RandomTestRun(Workbench& wb, const std::string& dataBase, const std::string& resultBase,
                RandomTestFigures& figures)
      : wb_(wb),
        dataBase_(dataBase),
        reportFile_(WithExtension(resultBase, ".out")),
        tableFile_(WithExtension(resultBase, ".pac")),
        runFolder_(DirectoryOf(resultBase)),
        figures_(figures) {}

  const std::string& reportFile() const { return reportFile_; }
  const std::string& tableFile() const { return tableFile_; }

  Status CheckBeforeStart();
  Status StartReport(std::ostream& report);
  Status Run(std::ostream& report, std::ostream& table);

 private:
  Status RunPartitionSize(std::ostream& report, PartitionSizeFigures& size);
  Status FillPool();
  Status AllocatePool();
  Status MakePartition(std::uint32_t run);
  void DrawTrainingPart(std::vector<int>& taken);
  void CopyPoolRow(std::uint32_t poolRow, std::uint32_t tableRow);

  Status ReportFailure() const {
    return Status::Fail(Format("Can not write the random testing report \"%s\".", reportFile_.c_str()));
  }
  Status TableFailure() const {
    return Status::Fail(Format("Can not write the size table \"%s\".", tableFile_.c_str()));
  }

  Workbench& wb_;
  const std::string dataBase_;
  const std::string reportFile_;
  const std::string tableFile_;
  const std::string runFolder_;
  RandomTestFigures& figures_;
  Pool pool_;
  std::uint32_t PartitionSize = 0;
  double AccuracySum = 0.0;
};

// Everything that would stop the experiment half way is found before a file
// is written: the step, the report name, the data set and every size's draw.
Status RandomTestRun::CheckBeforeStart() {
  const Settings& settings = wb_.settings;
  if (settings.PartitionStep == 0) {
    return Status::Fail("Can not random test with a partition step of 0 %: the sizes would never advance.");
  }
  if (SameNameIgnoringCase(BareName(reportFile_), "Dummy.out")) {
    return Status::Fail(
        Format("Can not write the random testing report to \"%s\": every run writes its test "
               "report to that file.",
               reportFile_.c_str()));
  }
  // Only a regular file is read: a folder fails while it is read and a pipe
  // could wait for input forever.
  const std::string dataFile = WithExtension(dataBase_, ".net");
  std::error_code error;
  if (!std::filesystem::is_regular_file(dataFile, error)) {
    return Status::Fail(Format("Can not open the instance file \"%s\".", dataFile.c_str()));
  }
  Workbench scratch;
  scratch.settings = settings;
  scratch.settings.DisplayInfo = 0;
  if (Status s = CreateInstances(scratch, dataBase_); !s) return s;
  const std::uint32_t poolCount = scratch.table.NumInstances;
  for (std::uint32_t s = settings.PartitionStart; s <= settings.PartitionEnd; s += settings.PartitionStep) {
    if (Status check = CheckDrawReach(dataFile, s, poolCount); !check) return check;
    if (settings.PartitionEnd - s < settings.PartitionStep) break;
  }
  return Status::Ok();
}

Status RandomTestRun::StartReport(std::ostream& report) {
  WriteReportHeader(report, BareName(dataBase_));
  report.flush();
  return report ? Status::Ok() : ReportFailure();
}

Status RandomTestRun::Run(std::ostream& report, std::ostream& table) {
  const Settings& settings = wb_.settings;
  const std::uint32_t sizes = settings.PartitionEnd >= settings.PartitionStart
                                  ? (settings.PartitionEnd - settings.PartitionStart) / settings.PartitionStep + 1
                                  : 0;
  WriteSizeCount(table, sizes);
  table.flush();
  if (!table) return TableFailure();
  for (std::uint32_t s = settings.PartitionStart; s <= settings.PartitionEnd; s += settings.PartitionStep) {
    if (settings.DisplayInfo) {
      ShowProgress(wb_, Bar::One, Colour::Green, s, settings.PartitionEnd);
      ShowProgress(wb_, Bar::Two, Colour::White, 1, 1);
    }
    PartitionSize = s;
    PartitionSizeFigures size;
    size.partitionSize = s;
    if (Status run = RunPartitionSize(report, size); !run) return run;
    size.averageAccuracy = Average(AccuracySum, RunCount(settings));
    WriteSizeRow(table, s, size.averageAccuracy);
    table.flush();
    if (!table) return TableFailure();
    figures_.sizes.push_back(std::move(size));
    // The step is at least 1; stop before s + step could wrap around.
    if (settings.PartitionEnd - s < settings.PartitionStep) break;
  }
  return Status::Ok();
}

Status RandomTestRun::RunPartitionSize(std::ostream& report, PartitionSizeFigures& size) {
  AccuracySum = 0.0;
  // Loading, training and testing draw no progress of their own here.
  DisplaySuspension suspension(wb_.settings);
  if (Status s = CreateInstances(wb_, dataBase_); !s) return s;
  if (Status s = FillPool(); !s) return s;
  if (wb_.table.NumInstances == 0) return Status::Ok();

  if (!report) return ReportFailure();
  const std::uint32_t runs = RunCount(wb_.settings);
  for (std::uint32_t i = 0; i < runs; ++i) {
    if (suspension.kept()) ShowProgress(wb_, Bar::Two, Colour::Blue, i + 1, runs);
    WriteRunHeading(report, PartitionSize);
    if (Status s = MakePartition(i); !s) return s;
    ResetInstanceFlags(wb_.table);
    if (Status s = TrainIfLoaded(wb_, dataBase_); !s) return s;
    RunFigures run;
    run.kept = CountActive(wb_.table);
    if (Status s = TestInstances(wb_, runFolder_ + Format("p%u", i), runFolder_ + "Dummy"); !s) return s;
    run.accuracy = wb_.results.TestAccuracy;
    run.tested = wb_.results.NumTested;
    run.errors = wb_.results.NumErrors;
    size.runs.push_back(run);
    WriteRunAccuracy(report, i + 1, run.accuracy);
    AccuracySum += run.accuracy;
    ShowText(wb_, 0, 300, 19, Colour::Blue,
             Format("Partition Size %u %%: Run %u of %u, Accuracy = %6.3f %%", PartitionSize, i + 1, runs,
                    run.accuracy));
  }
  WriteSizeAverage(report, runs, runs == 0 ? 0.0 : AccuracySum / runs);
  report.flush();
  if (!report) return ReportFailure();
  return Status::Ok();
}

Status RandomTestRun::AllocatePool() {
  const InstanceTable& table = wb_.table;
  const std::size_t rows = table.NumInstances;
  std::vector<double>().swap(pool_.PoolInputs);
  std::vector<double>().swap(pool_.PoolOutputs);
  try {
    AppendRowValues(pool_.PoolInputs, rows * table.NumInputs);
  } catch (const std::bad_alloc&) {
    return Status::OutOfMemory("Out of Memory creating Pool Inputs.");
  }
  try {
    AppendRowValues(pool_.PoolOutputs, rows * table.NumOutputs);
  } catch (const std::bad_alloc&) {
    return Status::OutOfMemory("Out of Memory creating Pool Outputs.");
  }
  return Status::Ok();
}

Status RandomTestRun::FillPool() {
  if (Status s = AllocatePool(); !s) return s;
  InstanceTable& table = wb_.table;
  std::copy_n(table.inputValues.begin(), pool_.PoolInputs.size(), pool_.PoolInputs.begin());
  std::copy_n(table.outputValues.begin(), pool_.PoolOutputs.size(), pool_.PoolOutputs.begin());
  pool_.PoolCount = table.NumInstances;
  pool_.numInputs = table.NumInputs;
  pool_.numOutputs = table.NumOutputs;
  if (Status s = CheckDrawReach(WithExtension(dataBase_, ".net"), PartitionSize, pool_.PoolCount); !s)
    return s;
  // Within the reach, so within the pool: the table's blocks hold that many rows.
  table.NumInstances = static_cast<std::uint32_t>(TrainingPart(PartitionSize, pool_.PoolCount));
  // The rows above the training part are no longer part of the table.
  table.inputValues.resize(std::size_t{table.NumInstances} * table.NumInputs);
  table.radiusValues.resize(std::size_t{table.NumInstances} * table.NumInputs);
  table.outputValues.resize(std::size_t{table.NumInstances} * table.NumOutputs);
  return Status::Ok();
}

void RandomTestRun::CopyPoolRow(std::uint32_t poolRow, std::uint32_t tableRow) {
  InstanceTable& table = wb_.table;
  const double* inputs = pool_.PoolInputs.data() + std::size_t{poolRow} * pool_.numInputs;
  const double* outputs = pool_.PoolOutputs.data() + std::size_t{poolRow} * pool_.numOutputs;
  double* toInputs = table.inputs(tableRow);
  double* toOutputs = table.outputs(tableRow);
  for (std::uint32_t j = 0; j < pool_.numInputs; ++j) toInputs[j] = inputs[j];
  for (std::uint32_t j = 0; j < pool_.numOutputs; ++j) toOutputs[j] = outputs[j];
}

// Rejection sampling: a row already taken spends its random number. The
// reach check made sure that every row asked for can be drawn.
void RandomTestRun::DrawTrainingPart(std::vector<int>& taken) {
  for (std::uint32_t t = 0; t < wb_.table.NumInstances;) {
    const auto d = static_cast<std::uint32_t>(std::fabs(RandomOffset(wb_.RandomState, kDrawScale)));
    const std::uint32_t row = d % pool_.PoolCount;
    if (taken[row]) continue;
    CopyPoolRow(row, t);
    taken[row] = 1;
    ++t;
  }
}

// The run's test part file is created before the draw, so a file that cannot
// be written leaves the generator where it was.
Status RandomTestRun::MakePartition(std::uint32_t run) {
  std::vector<int> taken;
  try {
    taken.assign(pool_.PoolCount, 0);
  } catch (const std::bad_alloc&) {
    return Status::OutOfMemory("Out of Memory creating partitions (copied).");
  }
  const std::string testFile = runFolder_ + Format("p%u.tes", run);
  std::ofstream out(testFile, std::ios::trunc);
  if (!out) return Status::Fail(Format("Can not write the partition test file \"%s\".", testFile.c_str()));
  DrawTrainingPart(taken);
  WriteTestPart(out, RowBlocks{pool_.PoolInputs, pool_.PoolOutputs, pool_.PoolCount, pool_.numInputs, pool_.numOutputs},
                taken);
  out.flush();
  if (!out) return Status::Fail(Format("Can not write the partition test file \"%s\".", testFile.c_str()));
  return Status::Ok();
}

}  // namespace

Status RandomTest(Workbench& wb, const std::string& dataBase, const std::string& resultBase,
                  RandomTestFigures& figures) {
  figures = RandomTestFigures{};
  RandomTestRun run(wb, dataBase, resultBase, figures);
  if (Status s = run.CheckBeforeStart(); !s) return s;
  std::ofstream report(run.reportFile(), std::ios::trunc);
  if (Status s = run.StartReport(report); !s) return s;
  std::ofstream table(run.tableFile(), std::ios::trunc);
  return run.Run(report, table);
}

Status RandomTest(Workbench& wb, const std::string& dataBase, const std::string& resultBase) {
  RandomTestFigures figures;
  return RandomTest(wb, dataBase, resultBase, figures);
}

Status CheckRandomTest(Workbench& wb, const std::string& dataBase, const std::string& resultBase) {
  RandomTestFigures figures;
  RandomTestRun run(wb, dataBase, resultBase, figures);
  return run.CheckBeforeStart();
}

}  // namespace velk
