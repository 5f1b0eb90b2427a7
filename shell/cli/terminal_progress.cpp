// Drawing the progress line.
#include "shell/cli/terminal_progress.h"

#include <cstdio>

namespace velk::cli {
namespace {

// Keeps one progress line on a terminal, rewriting it in place and erasing it when other output is
// due. Advance draws the counts of the work, at most once per interval except for the last step;
// DrawBar draws captioned bars and silences Advance until Finish. Both build their text with
// ProgressLine, and a mutex guards the state they share with EndLine and Finish.
constexpr int kBarWidth = 20;
constexpr auto kRedrawInterval = std::chrono::milliseconds(100);

}  // namespace

std::string ClockText(std::chrono::seconds time) {
  const long long s = time.count() < 0 ? 0 : time.count();
  char text[32];
  if (s >= 3600) {
    // 3723 seconds give 1, 62 % 60 = 2 and 3: "1:02:03".
    std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", s / 3600, s / 60 % 60, s % 60);
  } else {
    std::snprintf(text, sizeof text, "%lld:%02lld", s / 60, s % 60);
  }
  return text;
}

std::string ProgressLine(std::string_view name, std::uint64_t done, std::uint64_t total,
                         std::chrono::milliseconds elapsed) {
  using std::chrono::duration_cast;
  using std::chrono::seconds;
  std::string line(name);
  const std::string taken = ClockText(duration_cast<seconds>(elapsed));
  if (total == 0) return line + " " + std::to_string(done) + "  " + taken + " elapsed";
  // Without this the bar could be filled beyond its width, and the unsigned subtraction for the
  // dots would wrap around to a huge length.
  if (done > total) done = total;
  // Rounded down, so 100% appears only when all is done: 199 of 200 gives 99% and 19 marks.
  const auto percent = static_cast<int>(done * 100 / total);
  const auto filled = static_cast<std::size_t>(done * kBarWidth / total);
  line += " [" + std::string(filled, '#') + std::string(kBarWidth - filled, '.') + "] ";
  line += std::to_string(percent) + "%  " + taken + " elapsed";
  if (done > 0 && done < total && elapsed >= std::chrono::seconds(1)) {
    // Assumes the remaining steps take the average time so far: 30 of 120 after 60 seconds is 2000
    // ms a step, so 90 steps leave 3:00.
    const double perStep = static_cast<double>(elapsed.count()) / static_cast<double>(done);
    const auto left = std::chrono::milliseconds(static_cast<long long>(perStep * static_cast<double>(total - done)));
    // Rounds up to whole seconds, so 200 ms left reads 0:01 rather than 0:00.
    line += ", " + ClockText(duration_cast<seconds>(left + std::chrono::milliseconds(999))) + " left";
  }
  return line;
}

void TerminalProgress::Advance(Work work, std::uint64_t done, std::uint64_t total) {
  if (!enabled_) return;
  const std::lock_guard<std::mutex> lock(mutex_);
  if (barsShown_) return;
  const auto now = now_();
  // Other work, or the same counted again from the start: timed anew.
  if (work_ != work || done < lastDone_) {
    work_ = work;
    start_ = now;
    // Set one interval back, so the first call for new work draws at once.
    drawn_ = now - kRedrawInterval;
  }
  lastDone_ = done;
  const bool last = total != 0 && done >= total;
  if (now - drawn_ < kRedrawInterval && !last) return;
  drawn_ = now;
  const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(now - start_);
  // Returns to the left margin and clears to the end of the line, so a shorter text leaves no
  // remains of a longer one.
  err_ << "\r\033[K" << ProgressLine(WorkName(work), done, total, elapsed) << std::flush;
  lineOpen_ = true;
}

void TerminalProgress::DrawBar(const std::string& caption, std::uint32_t i, std::uint32_t n,
                               std::chrono::steady_clock::time_point start) {
  if (!enabled_) return;
  const std::lock_guard<std::mutex> lock(mutex_);
  barsShown_ = true;
  const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(now_() - start);
  err_ << "\r\033[K" << ProgressLine(caption, i, n, elapsed) << std::flush;
  lineOpen_ = true;
}

void TerminalProgress::EndLine() {
  const std::lock_guard<std::mutex> lock(mutex_);
  if (lineOpen_) err_ << "\r\033[K" << std::flush;
  lineOpen_ = false;
}

void TerminalProgress::Finish() {
  // Called before taking the lock, since EndLine locks the same mutex and a std::mutex can not be
  // locked twice by one thread.
  EndLine();
  const std::lock_guard<std::mutex> lock(mutex_);
  // With no work remembered, the next Advance starts a new timing even for the same kind of work.
  work_.reset();
  lastDone_ = 0;
  barsShown_ = false;
}

}  // namespace velk::cli
