// Counting the work and telling it in the status bar.
#include "shell/qt/work_gauge.h"

#include <algorithm>

#include "shell/qt/status_text.h"

namespace velk {

namespace {

bool IsExperiment(Work work) {
  return work == Work::CrossValidation || work == Work::RandomTest || work == Work::Batch;
}

}  // namespace

void WorkGauge::Advance(Work work, std::uint64_t done, std::uint64_t total) {
  bool tell = false;
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    std::optional<Count>& count = IsExperiment(work) ? outer_ : inner_;
    // Other work, or the same counted again from the start: timed anew.
    if (!count || count->work != work || done < count->done) {
      count = Count{work, done, total, IsExperiment(work) ? commandStart_ : now_()};
    }
    count->done = done;
    count->total = total;
    if (listener_) {
      const auto now = now_();
      tell = !told_ || now - *told_ >= interval_ || (total != 0 && done >= total);
      if (tell) told_ = now;
    }
  }
  if (tell) listener_();
}

WorkGauge::Reading WorkGauge::Read() const {
  const std::lock_guard<std::mutex> lock(mutex_);
  Reading reading;
  const std::optional<Count>& count = outer_ ? outer_ : inner_;
  if (!count) return reading;
  reading.name = std::string(WorkName(count->work));
  if (count->total > 0) {
    reading.fraction = static_cast<double>(std::min(count->done, count->total)) / static_cast<double>(count->total);
  } else {
    reading.name.push_back(' ');  // then the step running, of a count not known
    reading.name.append(std::to_string(count->done));
  }
  reading.workSeconds = std::chrono::duration<double>(now_() - count->start).count();
  reading.commandSeconds = std::chrono::duration<double>(now_() - commandStart_).count();
  return reading;
}

void WorkGauge::Reset() {
  const std::lock_guard<std::mutex> lock(mutex_);
  outer_.reset();
  inner_.reset();
  told_.reset();
  commandStart_ = now_();
}

std::string GaugeText(const WorkGauge::Reading& reading, double barFraction, double elapsedSeconds, bool stopping,
                      bool stoppable) {
  // The counts of the work itself first; the drawing's first bar when the
  // work has no known total (pruning passes) and the display draws one.
  std::string text = reading.fraction >= 0
                         ? WorkingText(elapsedSeconds, reading.fraction, stopping, reading.name, reading.workSeconds)
                         : WorkingText(elapsedSeconds, barFraction, stopping, reading.name, elapsedSeconds);
  constexpr std::string_view kStop = " Stop or Escape ends it.";
  if (!stoppable && text.size() >= kStop.size() && text.compare(text.size() - kStop.size(), kStop.size(), kStop) == 0) {
    text.resize(text.size() - kStop.size());  // the full stop before it stays
  }
  return text;
}

}  // namespace velk
