// The progress display drawn on the main window's client area: two bars with
// percent labels and captions, a title, a status panel and free text, at
// fixed pixel positions. What is drawn is kept in an off-screen image, so a
// long loop draws at full speed and the screen is refreshed only a few dozen
// times a second. Calls from a worker thread are queued for the window's
// thread in their order.
#pragma once

#include <QElapsedTimer>
#include <QFont>
#include <QImage>
#include <QWidget>

#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <tuple>
#include <vector>

#include "store/progress_display.h"

namespace velk {

/// Window pixel rectangle as the display's tables give it: left, top, right,
/// bottom; right and bottom lie just outside the drawn area.
struct BarRect {
  int left, top, right, bottom;
};

inline constexpr BarRect kBarOne{100, 100, 500, 175};
inline constexpr BarRect kBarTwo{100, 225, 500, 300};
inline constexpr BarRect kStatusPanel{100, 100, 500, 250};

/// The RGB value of a display colour.
QColor DisplayColour(Colour colour);

/// The grey of the window background and of every text cell.
inline const QColor kBackgroundGrey{128, 128, 128};

class ProgressView final : public QWidget, public ProgressDisplay {
  Q_OBJECT

 public:
  explicit ProgressView(QWidget* parent = nullptr);

  void ShowTitle(std::string_view title) override;
  void ShowCaption(Bar bar, std::string_view caption) override;
  void ShowProgress(Bar bar, Colour colour, std::uint32_t i, std::uint32_t n) override;
  void ShowStatus(std::string_view text) override;
  void ClearDisplay() override;
  void ShowText(int x, int y, int height, Colour colour, std::string_view text) override;
  void SetDisplayColour(Colour colour) override;

  /// What the display shows, at the widget's size as of the last drawing
  /// (in screen pixels: window pixels times the screen's scale).
  const QImage& picture() const { return picture_; }
  /// The current text colour.
  QColor textColour() const { return textColour_; }
  /// How far the first bar is filled (0..1) since its caption was drawn;
  /// negative before any fill. Read from any thread.
  double firstBarFraction() const { return firstBar_.load(std::memory_order_relaxed); }
  /// Pixel height of the last title drawn (1..36).
  int titleHeight() const { return titleHeight_; }

  /// The display face at a cell height of `height` pixels, weight 800: "MS
  /// Serif" where installed, else the system's serif face.
  QFont DisplayFont(int height, bool italicUnderlined) const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  bool OnOwnThread() const;
  /// Queues a drawing call made on another thread.
  void Queue(std::function<void()> call);
  void QueueFill(Bar bar, Colour colour, std::uint32_t i, std::uint32_t n);
  void PostDrain();
  /// Runs the queued calls on the window's thread.
  void DrainQueue();

  /// Gives the picture the widget's size, keeping what is drawn.
  void FitPicture();
  void Erase();
  void FillOutlined(const BarRect& r, const QColor& fill);
  /// Draws `text` in the display font of `cellHeight` with its top-left
  /// corner at (x, y), on an opaque grey cell of that height.
  void DrawText(int x, int y, int cellHeight, bool italicUnderlined, const QString& text);
  /// Shows the picture: at once when forced or when the last refresh is
  /// old enough, otherwise at the next turn of the event loop.
  void Refresh(bool force);

  QImage picture_;
  QColor textColour_{0, 0, 0};
  int titleHeight_ = 36;
  QString serifFamily_;
  mutable std::map<std::tuple<int, bool>, QFont> fonts_;
  QElapsedTimer lastRefresh_;

  /// The last fill of each bar, so that a run of calls that draw the same
  /// pixels again costs nothing; forgotten by every other drawing.
  struct LastFill {
    int width = -1;
    Colour colour = Colour::Black;
  };
  LastFill lastFill_[2];

  struct QueuedFill {
    Bar bar;
    Colour colour;
    std::uint32_t i, n;
  };
  struct QueuedCall {
    std::function<void()> call;
    std::optional<QueuedFill> fill;
  };
  std::atomic<double> firstBar_{-1.0};
  std::mutex queueMutex_;
  std::vector<QueuedCall> queue_;
  bool drainPosted_ = false;
};

}  // namespace velk
