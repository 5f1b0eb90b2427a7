// Drawing a partition and running it on a table of its own.
#include "experiments/random_test_partitions.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <sstream>

#include "experiments/random_generator.h"
#include "experiments/test_part_writer.h"
#include "learn/accuracy_check.h"
#include "learn/training.h"

namespace velk {
namespace {

// Must equal the scale inside PartitionDraw, from which DrawReach is worked out.
constexpr double kDrawScale = 50000.0;

}  // namespace

bool RunsCarryRadii(const Settings& settings) {
  return settings.LEARN_MODE == LearnMode::Velk2 && settings.RulesImported != 0;
}

// Fills only the rows and the state before the draw; the size and run number stay 0 for the caller
// to set.
DrawnPartition DrawPartition(std::uint32_t& state, std::uint32_t poolCount, std::uint32_t trainingRows) {
  DrawnPartition partition;
  partition.stateBefore = state;
  partition.drawn.reserve(trainingRows);
  std::vector<char> taken(poolCount, 0);
  while (partition.drawn.size() < trainingRows) {
    const auto d = static_cast<std::uint32_t>(std::fabs(RandomOffset(state, kDrawScale)));
    const std::uint32_t row = d % poolCount;
    // The number is already spent here, and later draws depend on that. The loop ends only while
    // trainingRows is within DrawReach(poolCount).
    if (taken[row]) continue;
    taken[row] = 1;
    partition.drawn.push_back(row);
  }
  return partition;
}

void RunPartition(const InstanceTable& pool, const DrawnPartition& partition, const Settings& settings,
                  unsigned trainingThreads, const PartitionFiles& files, const std::vector<double>* startRadii,
                  PartitionRun& out) {
  out = PartitionRun{};
  // Running out of memory is turned into a status, so that this exception does not end the thread
  // a run was given to.
  try {
    Workbench wb;
    wb.settings = settings;
    wb.training.threads = trainingThreads;
    const auto rows = static_cast<std::uint32_t>(partition.drawn.size());
    wb.table.Reshape(pool.NumInputs, pool.NumOutputs, rows);
    std::vector<int> taken(pool.NumInstances, 0);
    for (std::uint32_t t = 0; t < rows; ++t) {
      const std::uint32_t row = partition.drawn[t];
      std::copy_n(pool.inputs(row), pool.NumInputs, wb.table.inputs(t));
      std::copy_n(pool.outputs(row), pool.NumOutputs, wb.table.outputs(t));
      taken[row] = 1;
    }
    // Radii of another size are passed over without a message: 105 rows of 4 inputs need exactly
    // 420 values.
    if (startRadii != nullptr && startRadii->size() == wb.table.radiusValues.size()) {
      wb.table.radiusValues = *startRadii;
    }
    ResetInstanceFlags(wb.table);

    std::ostringstream log;
    TrainingFigures training;
    // A failed training returns with no log, test part or table in `out`, only the status and the
    // flag.
    if (Status s = RunTraining(wb, log, files.log, &training); !s) {
      out.status = s;
      out.trainingFailed = true;
      return;
    }
    out.log = std::move(log).str();
    out.figures.kept = CountActive(wb.table);

    std::ostringstream testPart;
    WriteTestPart(testPart, RowBlocks{pool.inputValues, pool.outputValues, pool.NumInstances, pool.NumInputs,
                                      pool.NumOutputs},
                  taken);
    // Stored before the test runs, so the text is there even if the test fails.
    out.testPart = std::move(testPart).str();
    std::istringstream tests(out.testPart);
    std::ostringstream report;
    TestFigures test;
    // A failing test does not set trainingFailed: its report, figures and trained table are still
    // handed over below.
    out.status = RunAccuracyTest(wb, tests, files.testPart, report, files.report, test);
    out.report = std::move(report).str();
    out.figures.accuracy = test.TestAccuracy;
    out.figures.tested = test.NumTested;
    out.figures.errors = test.NumErrors;
    out.results.Take(training);
    out.results.Take(test);
    out.table = std::move(wb.table);
  } catch (const std::bad_alloc&) {
    out.status = Status::OutOfMemory("Not enough memory to train the instances.");
    // Marks the table as not usable, since it may never have been filled; RandomTestReplay copies
    // a run's table only when this flag is false.
    out.trainingFailed = true;
  }
}

}  // namespace velk
