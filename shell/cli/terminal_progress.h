// The progress of the running work as one line on a terminal: what runs, a
// bar, the percentage, the time taken and the time left, redrawn in place a
// few times a second and erased before anything else is printed.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "store/work_progress.h"

namespace velk::cli {

/// "0:07", "12:30", "1:02:03".
std::string ClockText(std::chrono::seconds time);

/// The line for `done` of `total` steps of the work called `name` after
/// `elapsed`; the time left is shown once a second has gone and a step is
/// done. A total of 0: `done` is the step now running.
std::string ProgressLine(std::string_view name, std::uint64_t done, std::uint64_t total,
                         std::chrono::milliseconds elapsed);

class TerminalProgress final : public WorkProgress {
 public:
  using Clock = std::function<std::chrono::steady_clock::time_point()>;
  /// Draws on `err` only when `enabled` (a terminal, no JSON lines).
  TerminalProgress(std::ostream& err, bool enabled, Clock now = std::chrono::steady_clock::now)
      : err_(err), enabled_(enabled), now_(std::move(now)) {}

  void Advance(Work work, std::uint64_t done, std::uint64_t total) override;
  /// A bar of the progress display (DisplayInfo on): `i` of `n` under
  /// `caption` since `start`. From then on until Finish the display's bars
  /// are the line, with their captions, and the counts of the work are not.
  void DrawBar(const std::string& caption, std::uint32_t i, std::uint32_t n,
               std::chrono::steady_clock::time_point start);
  std::chrono::steady_clock::time_point Now() const { return now_(); }
  bool enabled() const { return enabled_; }
  /// Erases the line, so that other output starts at the left margin.
  void EndLine();
  /// The command ended: the line goes, the next work is timed from its start.
  void Finish();

 private:
  std::ostream& err_;
  const bool enabled_;
  Clock now_;
  std::mutex mutex_;
  std::optional<Work> work_;
  std::uint64_t lastDone_ = 0;
  std::chrono::steady_clock::time_point start_;
  std::chrono::steady_clock::time_point drawn_;
  bool lineOpen_ = false;
  bool barsShown_ = false;
};

}  // namespace velk::cli
