// Writing a random test's files and drawing its progress, step by step, from
// runs trained beforehand.
#include "experiments/random_test_replay.h"

#include <algorithm>
#include <new>
#include <utility>

#include "experiments/random_test_report.h"
#include "store/file_names.h"
#include "store/instance_file.h"
#include "store/named_instances.h"
#include "store/progress.h"
#include "store/row_allocation.h"
#include "store/text_format.h"
#include "store/workbench.h"

namespace velk {

RandomTestFiles::RandomTestFiles(const std::string& dataSetBase, const std::string& resultBase)
    : dataBase(dataSetBase),
      report(WithExtension(resultBase, ".out")),
      table(WithExtension(resultBase, ".pac")),
      runFolder(DirectoryOf(resultBase)) {}

PartitionFiles RandomTestFiles::OfRun(std::uint32_t run) const {
  return PartitionFiles{WithExtension(dataBase, ".log"), runFolder + Format("p%u.tes", run),
                        runFolder + "Dummy.out"};
}

Status RandomTestReplay::ReportFailure() const {
  return Status::Fail(Format("Can not write the random testing report \"%s\".", files_.report.c_str()));
}

Status RandomTestReplay::TableFailure() const {
  return Status::Fail(Format("Can not write the size table \"%s\".", files_.table.c_str()));
}

void RandomTestReplay::UpTo(std::size_t finished, std::ostream& report, std::ostream& table) {
  while (failure_ && nextStep_ < steps_.size()) {
    const RandomTestStep& step = steps_[nextStep_];
    if (step.kind == RandomTestStep::Kind::Run && step.job >= finished) return;
    // A stop asked for ends the test before its next step; the caller puts
    // back what the steps before it wrote.
    try {
      failure_ = wb_.StopRequested() ? Status::Stopped() : Step(step, report, table);
    } catch (const std::bad_alloc&) {
      failure_ = Status::OutOfMemory("Not enough memory to train the instances.");
    }
    if (!failure_) stopped_.store(true, std::memory_order_relaxed);
    ++nextStep_;
  }
}

Status RandomTestReplay::Finish(const ForEachIndex& each) {
  // The files every run rewrites end as the last run replayed left them.
  const Status flushed = latest_.Flush(each);
  if (failure_ && !flushed) failure_ = flushed;
  return failure_;
}

Status RandomTestReplay::Step(const RandomTestStep& step, std::ostream& report, std::ostream& table) {
  switch (step.kind) {
    case RandomTestStep::Kind::SizeStart: return StartSize(step.partitionSize, report);
    case RandomTestStep::Kind::Run: return ReplayRun(step.job, report);
    case RandomTestStep::Kind::SizeEnd: return EndSize(report, table);
  }
  return Status::Ok();
}

// Each size starts from the data set as it was read before the start, as a
// fresh read of an unchanged file gives it: the partitions were drawn from
// those rows, and the file is parsed once.
Status RandomTestReplay::InstallDataSet() {
  try {
    InstanceTable fresh = dataSet_.rows;
    fresh.activeFlags = wb_.table.activeFlags;
    fresh.processedFlags = wb_.table.processedFlags;
    ResetInstanceFlags(fresh);
    wb_.table = std::move(fresh);
  } catch (const std::bad_alloc&) {
    return Status::OutOfMemory("Out of Memory when loading Instances (inputs).");
  }
  wb_.named.schema = dataSet_.schema;
  wb_.named.dropped = dataSet_.dropped;
  return Status::Ok();
}

Status RandomTestReplay::StartSize(std::uint32_t partitionSize, std::ostream& report) {
  const Settings& settings = wb_.settings;
  if (ShowsProgress(wb_)) {
    ShowProgress(wb_, Bar::One, Colour::Green, partitionSize, settings.PartitionEnd);
    ShowProgress(wb_, Bar::Two, Colour::White, 1, 1);
  }
  PartitionSize = partitionSize;
  size_ = PartitionSizeFigures{};
  size_.partitionSize = partitionSize;
  AccuracySum = 0.0;
  // The runs train and test on workbenches of their own, whose display
  // shows nothing; the session's draws only the test's own bars.
  if (Status s = InstallDataSet(); !s) return s;
  if (Status s = ReservePool(); !s) return s;
  if (Status s = CutToTrainingPart(); !s) return s;
  if (wb_.table.NumInstances == 0) return Status::Ok();
  if (!report) return ReportFailure();
  return Status::Ok();
}

Status RandomTestReplay::ReplayRun(std::size_t job, std::ostream& report) {
  const DrawnPartition& partition = partitions_[job];
  PartitionRun& run = runs_[job];
  const std::uint32_t runs = RandomTestRunCount(wb_.settings);
  const std::uint32_t i = partition.run;
  wb_.ReportWork(Work::RandomTest, job + 1, partitions_.size());
  if (ShowsProgress(wb_)) ShowProgress(wb_, Bar::Two, Colour::Blue, i + 1, runs);
  WriteRunHeading(report, PartitionSize);
  if (Status s = WriteTestPartFile(job); !s) {
    // The test part is written before the draw: the generator stays where
    // that draw found it.
    wb_.RandomState = partition.stateBefore;
    return s;
  }
  // The session's table becomes the run's training part, trained.
  InstanceTable& table = wb_.table;
  if (!run.trainingFailed) {
    table.inputValues = run.table.inputValues;
    table.radiusValues = run.table.radiusValues;
    table.outputValues = run.table.outputValues;
    table.EnsureFlagRows(table.NumInstances);
    std::copy_n(run.table.activeFlags.begin(), table.NumInstances, table.activeFlags.begin());
    std::copy_n(run.table.processedFlags.begin(), table.NumInstances, table.processedFlags.begin());
  }
  const PartitionFiles files = files_.OfRun(i);
  if (run.trainingFailed) return run.status;
  PutOffFolderSyncs* const folderSyncs = folderSyncs_;
  const Status logged = latest_.Put(files.log, [target = files.log, text = std::move(run.log), folderSyncs] {
    return WriteFileAtomically(
        target, "training log",
        [&](std::ostream& log) {
          log << text;
          return Status::Ok();
        },
        folderSyncs);
  });
  if (!logged) return logged;
  // The run's report holds what the test wrote, also when it stopped.
  const Status reported =
      latest_.Put(files.report, [target = files.report, text = std::move(run.report), status = run.status,
                                 folderSyncs] {
        AtomicFile dummy(target, folderSyncs);
        if (Status s = dummy.Begin("report"); !s) return s;
        dummy.stream() << text;
        return dummy.Finish(status, "report");
      });
  if (!reported) return reported;
  if (!run.status) return run.status;
  size_.runs.push_back(run.figures);
  WriteRunAccuracy(report, i + 1, run.figures.accuracy);
  AccuracySum += run.figures.accuracy;
  ShowText(wb_, 0, 300, 19, Colour::Blue,
           Format("Partition Size %u %%: Run %u of %u, Accuracy = %6.3f %%", PartitionSize, i + 1, runs,
                  run.figures.accuracy));
  run = PartitionRun{};
  return Status::Ok();
}

Status RandomTestReplay::EndSize(std::ostream& report, std::ostream& table) {
  const std::uint32_t runs = RandomTestRunCount(wb_.settings);
  if (wb_.table.NumInstances != 0) {
    WriteSizeAverage(report, runs, runs == 0 ? 0.0 : AccuracySum / runs);
    report.flush();
    if (!report) return ReportFailure();
  }
  // No runs write 0 (the quotient 0/0 would print "-nan").
  size_.averageAccuracy = runs == 0 ? 0.0 : AccuracySum / runs;
  WriteSizeRow(table, PartitionSize, size_.averageAccuracy);
  table.flush();
  if (!table) return TableFailure();
  figures_.sizes.push_back(std::move(size_));
  return Status::Ok();
}

// The memory a size's pool of the whole data set takes is asked for as it
// always was, so that a machine short of it stops here with the message that
// names the pool. The runs draw from the data set as read before the start,
// so the pool holds nothing and is let go at once.
Status RandomTestReplay::ReservePool() {
  const InstanceTable& table = wb_.table;
  const std::size_t rows = table.NumInstances;
  std::vector<double> inputs;
  std::vector<double> outputs;
  try {
    AppendRowValues(wb_.rowAllocation, inputs, rows * table.NumInputs);
  } catch (const std::bad_alloc&) {
    return Status::OutOfMemory("Out of Memory creating Pool Inputs.");
  }
  try {
    AppendRowValues(wb_.rowAllocation, outputs, rows * table.NumOutputs);
  } catch (const std::bad_alloc&) {
    return Status::OutOfMemory("Out of Memory creating Pool Outputs.");
  }
  return Status::Ok();
}

// The table keeps the size's training part of the rows: the runs' trained
// rows take their place one by one.
Status RandomTestReplay::CutToTrainingPart() {
  InstanceTable& table = wb_.table;
  const std::uint32_t poolCount = table.NumInstances;
  if (Status s = CheckDrawReach(DataSetFileName(files_.dataBase), PartitionSize, poolCount); !s) return s;
  // Within the reach, so within the pool: the table's blocks hold that many rows.
  table.NumInstances = static_cast<std::uint32_t>(TrainingPartRows(PartitionSize, poolCount));
  // The rows above the training part are no longer part of the table.
  table.inputValues.resize(std::size_t{table.NumInstances} * table.NumInputs);
  table.radiusValues.resize(std::size_t{table.NumInstances} * table.NumInputs);
  table.outputValues.resize(std::size_t{table.NumInstances} * table.NumOutputs);
  return Status::Ok();
}

Status RandomTestReplay::WriteTestPartFile(std::size_t job) {
  const std::string testFile = files_.OfRun(partitions_[job].run).testPart;
  return latest_.Put(testFile, [testFile, text = std::move(runs_[job].testPart), folderSyncs = folderSyncs_] {
    AtomicFile out(testFile, folderSyncs);
    if (Status s = BeginReport(out, "partition test file"); !s) return s;
    out.stream() << text;
    return out.Finish(Status::Ok(), "partition test file");
  });
}

}  // namespace velk
