// How far the running work has come, for the window's status bar: the
// worker reports its counts (any thread), the window reads the share done
// and the time at its pace a few times a second. It counts whatever
// DisplayInfo says. An experiment's count (folds, runs, batch entries)
// is the one shown while it lasts, not the trainings inside it.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>

#include "store/work_progress.h"

namespace velk {

class WorkGauge final : public WorkProgress {
 public:
  using Clock = std::function<std::chrono::steady_clock::time_point()>;
  explicit WorkGauge(Clock now = std::chrono::steady_clock::now) : now_(std::move(now)), commandStart_(now_()) {}

  void Advance(Work work, std::uint64_t done, std::uint64_t total) override;
  /// Called after a count (on the counting thread), at most once every
  /// `interval` and at a work's last step.
  void SetListener(std::function<void()> listener, std::chrono::milliseconds interval) {
    listener_ = std::move(listener);
    interval_ = interval;
  }

  /// What the gauge shows now.
  struct Reading {
    std::string name;       ///< "Training radii", ...; empty before any count
    double fraction = -1;   ///< 0..1; negative when the total is not known
    double workSeconds = 0; ///< since this work (this count from its start) began
    double commandSeconds = 0;  ///< since the command began (Reset)
  };
  Reading Read() const;
  /// A new command starts now: nothing counted yet.
  void Reset();

 private:
  struct Count {
    Work work;
    std::uint64_t done = 0;
    std::uint64_t total = 0;
    std::chrono::steady_clock::time_point start;
  };
  Clock now_;
  mutable std::mutex mutex_;
  std::optional<Count> outer_;  ///< an experiment's runs, timed from the command's start
  std::optional<Count> inner_;  ///< a training's or a test's steps, timed from their first count
  std::chrono::steady_clock::time_point commandStart_;
  std::function<void()> listener_;
  std::chrono::milliseconds interval_{0};
  std::optional<std::chrono::steady_clock::time_point> told_;  ///< when the listener was last called
};

/// The status bar while a command works: its work's name and share with the
/// time left at this work's pace when the gauge knows them (else the first
/// bar of the progress drawing, `barFraction`, negative when none), and the
/// time the command has taken; "Stopping…" once Stop was asked.
/// A command that can not be stopped (a test, a classification) says
/// nothing of Stop.
std::string GaugeText(const WorkGauge::Reading& reading, double barFraction, double elapsedSeconds, bool stopping,
                      bool stoppable = true);

}  // namespace velk
