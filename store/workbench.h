// The state of one session of the workbench: the instance table, the
// settings, the base names and the installed display. Each front end's main
// creates one; each test builds its own, so nothing is hidden in globals.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "store/fields_ahead.h"
#include "store/instance_table.h"
#include "store/named_data_state.h"
#include "store/progress_display.h"
#include "store/row_allocation.h"
#include "store/settings.h"
#include "store/status.h"
#include "store/training_options.h"
#include "store/work_progress.h"

namespace velk {

/// Receives messages an operation shows without stopping (the "WARNING"
/// boxes, a log that could not be created). The shell turns them into boxes.
class NoticeSink {
 public:
  virtual ~NoticeSink() = default;
  virtual void Notice(const Message& message) = 0;
};

struct Workbench {
  Workbench() = default;
  Workbench(const Workbench&) = delete;
  Workbench& operator=(const Workbench&) = delete;

  InstanceTable table;
  Settings settings;
  /// Threads and knobs of the training sweeps.
  TrainingOptions training;
  /// Where every row block grows; tests make it fail.
  RowAllocation rowAllocation;
  /// Parses the instance file's values in pieces on several threads; null:
  /// it is read field by field on the calling thread.
  const PieceRunner* pieceRunner = nullptr;
  /// Attribute names, class labels and scaling of a table read from CSV or ARFF.
  NamedDataState named;

  // Base names: a path without its extension. Operations append their own
  // extension; titles and messages show only the file part (BareName).
  std::string DataSetName;
  std::string TestSetName;
  std::string ResultName;
  std::string SetupName;

  /// State of the random partition generator: 1 at start, never reseeded,
  /// so its sequence runs on from one random test to the next.
  std::uint32_t RandomState = 1;

  /// Seed of the cross-validation folds (`seed N`): the same data set and
  /// seed give the same folds on every machine.
  std::uint32_t FoldSeed = 1;

  /// Set (from any thread) to ask the running training, random test,
  /// cross-validation or batch to end at its next step with Status::Stopped().
  std::atomic<bool> stopRequested{false};
  bool StopRequested() const { return stopRequested.load(std::memory_order_relaxed); }

  /// The installed display; never null (a NullDisplay until one is set).
  ProgressDisplay& display() { return *display_; }
  const ProgressDisplay& display() const { return *display_; }
  void SetDisplay(ProgressDisplay* display) { display_ = display ? display : &nullDisplay_; }

  /// Shows a message without ending the operation.
  void Notice(const Message& message) {
    if (notices_) notices_->Notice(message);
  }
  void SetNoticeSink(NoticeSink* sink) { notices_ = sink; }

  /// Where the running operation reports how far it has come; null: nowhere.
  WorkProgress* workProgress = nullptr;
  void ReportWork(Work work, std::uint64_t done, std::uint64_t total) {
    if (workProgress) workProgress->Advance(work, done, total);
  }

 private:
  NullDisplay nullDisplay_;
  ProgressDisplay* display_ = &nullDisplay_;
  NoticeSink* notices_ = nullptr;
};

}  // namespace velk
