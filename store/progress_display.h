// The progress display: two bars with captions, a title, a status panel and
// free text, drawn by whichever front end is installed. The working
// subsystems draw only through these operations; none of them tests
// DisplayInfo, the callers do (ShowsProgress).
#pragma once

#include <cstdint>
#include <string_view>

namespace velk {

enum class Bar { One = 1, Two = 2 };
enum class Colour { Black, White, Grey, Green, Red, Blue };

/// What a front end implements to draw the display. Every call draws at once.
class ProgressDisplay {
 public:
  virtual ~ProgressDisplay() = default;
  /// Erase the display, draw `title` at the top; the text colour becomes red.
  virtual void ShowTitle(std::string_view title) = 0;
  /// Draw `bar` empty with its "0%", "50%", "100%" labels and the caption
  /// below it, in the current text colour.
  virtual void ShowCaption(Bar bar, std::string_view caption) = 0;
  /// Fill the left i/n of `bar` with `colour`; nothing when n is 0.
  virtual void ShowProgress(Bar bar, Colour colour, std::uint32_t i, std::uint32_t n) = 0;
  /// Erase the display and show one status panel with `text`; colour red.
  virtual void ShowStatus(std::string_view text) = 0;
  /// Erase the display to the window background.
  virtual void ClearDisplay() = 0;
  /// One line of text at window pixel (x, y); the colour becomes current.
  virtual void ShowText(int x, int y, int height, Colour colour, std::string_view text) = 0;
  /// Later captions and texts use `colour`.
  virtual void SetDisplayColour(Colour colour) = 0;
  /// True for a display that draws nothing, which the operations then spare
  /// their progress (a run inside a random test, a scratch workbench).
  virtual bool DrawsNothing() const { return false; }
};

/// The display that draws nothing: the default until a front end installs one.
class NullDisplay final : public ProgressDisplay {
 public:
  void ShowTitle(std::string_view) override {}
  void ShowCaption(Bar, std::string_view) override {}
  void ShowProgress(Bar, Colour, std::uint32_t, std::uint32_t) override {}
  void ShowStatus(std::string_view) override {}
  void ClearDisplay() override {}
  void ShowText(int, int, int, Colour, std::string_view) override {}
  void SetDisplayColour(Colour) override {}
  bool DrawsNothing() const override { return true; }
};

/// Name of a colour as the display texts and test records spell it.
std::string_view ColourName(Colour colour);

}  // namespace velk
