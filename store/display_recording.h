// A display that keeps every call instead of drawing it, to be drawn later
// on another display in the same order: how work done on another thread
// shows its progress from the thread that owns the real display.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "store/progress_display.h"

namespace velk {

class DisplayRecording final : public ProgressDisplay {
 public:
  void ShowTitle(std::string_view title) override;
  void ShowCaption(Bar bar, std::string_view caption) override;
  void ShowProgress(Bar bar, Colour colour, std::uint32_t i, std::uint32_t n) override;
  void ShowStatus(std::string_view text) override;
  void ClearDisplay() override;
  void ShowText(int x, int y, int height, Colour colour, std::string_view text) override;
  void SetDisplayColour(Colour colour) override;

  /// Draws every kept call on `display`, in the order they were made.
  void ReplayOn(ProgressDisplay& display) const;

 private:
  enum class Kind : std::uint8_t { Title, Caption, Progress, Status, Clear, Text, Colour };
  struct Call {
    Kind kind;
    Bar bar = Bar::One;
    Colour colour = Colour::Black;
    std::uint32_t i = 0;  // Progress: i of n
    std::uint32_t n = 0;
    int x = 0;
    int y = 0;
    int height = 0;
    std::string text;
  };
  std::vector<Call> calls_;
};

}  // namespace velk
