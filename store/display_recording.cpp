// Keeping and replaying display calls.
#include "store/display_recording.h"

namespace velk {

// Stores each display call as one entry of calls_, and ReplayOn makes the same calls on another
// display. Each entry lists its values in the order of Call's fields, with fillers for those its
// kind does not use. Nothing here locks, so recording must have ended before another thread
// replays.
void DisplayRecording::ShowTitle(std::string_view title) {
  calls_.push_back({Kind::Title, Bar::One, Colour::Black, 0, 0, 0, 0, 0, std::string(title)});
}
void DisplayRecording::ShowCaption(Bar bar, std::string_view caption) {
  // Copied into a string, as the view's characters may be gone by the time of the replay.
  calls_.push_back({Kind::Caption, bar, Colour::Black, 0, 0, 0, 0, 0, std::string(caption)});
}
void DisplayRecording::ShowProgress(Bar bar, Colour colour, std::uint32_t i, std::uint32_t n) {
  calls_.push_back({Kind::Progress, bar, colour, i, n, 0, 0, 0, {}});
}
void DisplayRecording::ShowStatus(std::string_view text) {
  calls_.push_back({Kind::Status, Bar::One, Colour::Black, 0, 0, 0, 0, 0, std::string(text)});
}
void DisplayRecording::ClearDisplay() { calls_.push_back({Kind::Clear, Bar::One, Colour::Black, 0, 0, 0, 0, 0, {}}); }
void DisplayRecording::ShowText(int x, int y, int height, Colour colour, std::string_view text) {
  calls_.push_back({Kind::Text, Bar::One, colour, 0, 0, x, y, height, std::string(text)});
}
void DisplayRecording::SetDisplayColour(Colour colour) {
  calls_.push_back({Kind::Colour, Bar::One, colour, 0, 0, 0, 0, 0, {}});
}

// The calls are kept, so replaying twice draws everything twice. A kind without a case in the
// switch would be skipped silently.
void DisplayRecording::ReplayOn(ProgressDisplay& display) const {
  for (const Call& c : calls_) {
    switch (c.kind) {
      case Kind::Title: display.ShowTitle(c.text); break;
      case Kind::Caption: display.ShowCaption(c.bar, c.text); break;
      case Kind::Progress: display.ShowProgress(c.bar, c.colour, c.i, c.n); break;
      case Kind::Status: display.ShowStatus(c.text); break;
      case Kind::Clear: display.ClearDisplay(); break;
      case Kind::Text: display.ShowText(c.x, c.y, c.height, c.colour, c.text); break;
      case Kind::Colour: display.SetDisplayColour(c.colour); break;
    }
  }
}

}  // namespace velk
