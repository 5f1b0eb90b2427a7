// Drawing of the progress display into the off-screen picture of the client
// area, and the throttled refresh that shows it.
#include "shell/qt/progress_view.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QPaintEvent>
#include <QPainter>
#include <QPalette>
#include <QResizeEvent>
#include <QThread>

#include <algorithm>

namespace velk {
namespace {

/// The screen is refreshed at most this often while an operation draws.
constexpr qint64 kRefreshIntervalMs = 40;

constexpr int kTitleStartHeight = 36;
constexpr int kLabelHeight = 16;
constexpr int kStatusHeight = 36;

const BarRect& RectOf(Bar bar) { return bar == Bar::Two ? kBarTwo : kBarOne; }

QString FromUtf8(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

QColor DisplayColour(Colour colour) {
  switch (colour) {
    case Colour::Black: return {0, 0, 0};
    case Colour::White: return {255, 255, 255};
    case Colour::Grey: return {128, 128, 128};
    case Colour::Green: return {0, 255, 0};
    case Colour::Red: return {255, 0, 0};
    case Colour::Blue: return {0, 0, 255};
  }
  return {0, 0, 0};
}

ProgressView::ProgressView(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("progressDisplay"));
  setAttribute(Qt::WA_OpaquePaintEvent);
  // The client area is grey; the menu bar keeps the desktop's colours.
  QPalette grey = palette();
  grey.setColor(QPalette::Window, kBackgroundGrey);
  setPalette(grey);
  if (QFontDatabase::families().contains(QStringLiteral("MS Serif"))) {
    serifFamily_ = QStringLiteral("MS Serif");
  } else {
    QFont probe(QStringLiteral("serif"));
    probe.setStyleHint(QFont::Serif);
    serifFamily_ = QFontInfo(probe).family();
  }
  FitPicture();
}

QFont ProgressView::DisplayFont(int height, bool italicUnderlined) const {
  height = std::max(1, height);
  auto key = std::make_tuple(height, italicUnderlined);
  if (auto it = fonts_.find(key); it != fonts_.end()) return it->second;
  // The height is the whole cell, ascent and descent together; take the
  // largest size of the face whose cell fits it.
  QFont font(serifFamily_);
  font.setStyleHint(QFont::Serif);
  font.setWeight(QFont::ExtraBold);
  font.setItalic(italicUnderlined);
  font.setUnderline(italicUnderlined);
  for (int size = height; size >= 1; --size) {
    font.setPixelSize(size);
    if (size == 1 || QFontMetrics(font).height() <= height) break;
  }
  fonts_.emplace(key, font);
  return font;
}

void ProgressView::Erase() {
  picture_.fill(kBackgroundGrey);
  lastFill_[0] = lastFill_[1] = LastFill{};
}

void ProgressView::FillOutlined(const BarRect& r, const QColor& fill) {
  // The rectangle covers left..right-1 and top..bottom-1, the outline is its
  // outermost pixel ring.
  const int w = r.right - r.left;
  const int h = r.bottom - r.top;
  if (w <= 0 || h <= 0) return;
  QPainter painter(&picture_);
  painter.fillRect(QRect(r.left, r.top, w, h), Qt::black);
  if (w > 2 && h > 2) painter.fillRect(QRect(r.left + 1, r.top + 1, w - 2, h - 2), fill);
}

void ProgressView::DrawText(int x, int y, int cellHeight, bool italicUnderlined, const QString& text) {
  QPainter painter(&picture_);
  painter.setFont(DisplayFont(cellHeight, italicUnderlined));
  const QFontMetrics metrics = painter.fontMetrics();
  // The cell is exactly the asked height; the face's own cell sits at its
  // bottom, the spare pixels above it as leading.
  const int cell = std::max(1, cellHeight);
  painter.fillRect(QRect(x, y, metrics.horizontalAdvance(text), cell), kBackgroundGrey);
  painter.setPen(textColour_);
  painter.drawText(x, y + std::max(0, cell - metrics.height()) + metrics.ascent(), text);
}

void ProgressView::Refresh(bool force) {
  if (force || !lastRefresh_.isValid() || lastRefresh_.elapsed() >= kRefreshIntervalMs) {
    repaint();
    lastRefresh_.restart();
  } else {
    update();
  }
}

void ProgressView::ShowTitle(std::string_view title) {
  if (!OnOwnThread()) return Queue([this, t = std::string(title)] { ShowTitle(t); });
  FitPicture();
  Erase();
  textColour_ = QColor(0, 0, 0);
  const QString text = FromUtf8(title);
  const int clientWidth = width();
  const int clientHeight = height();
  int fitted = 1;  // used unmeasured when no larger height fits
  for (int h = kTitleStartHeight; h >= 2; --h) {
    if (QFontMetrics(DisplayFont(h, true)).horizontalAdvance(text) < clientWidth && h < clientHeight) {
      fitted = h;
      break;
    }
  }
  titleHeight_ = fitted;
  const int textWidth = QFontMetrics(DisplayFont(fitted, true)).horizontalAdvance(text);
  DrawText((clientWidth - textWidth) / 2, 0, fitted, true, text);
  textColour_ = QColor(255, 0, 0);
  Refresh(true);
}

void ProgressView::ShowCaption(Bar bar, std::string_view caption) {
  if (bar == Bar::One) firstBar_ = -1.0;
  if (!OnOwnThread()) return Queue([this, bar, c = std::string(caption)] { ShowCaption(bar, c); });
  FitPicture();
  const BarRect& r = RectOf(bar);
  lastFill_[0] = lastFill_[1] = LastFill{};
  FillOutlined(r, Qt::white);
  DrawText(r.left, r.top - 15, kLabelHeight, false, QStringLiteral("0%"));
  DrawText(r.left + (r.right - r.left) / 2 - 15, r.top - 15, kLabelHeight, false, QStringLiteral("50%"));
  DrawText(r.right - 35, r.top - 15, kLabelHeight, false, QStringLiteral("100%"));
  DrawText(r.left + 100, r.bottom, kLabelHeight, false, FromUtf8(caption));
  Refresh(false);
}

void ProgressView::ShowProgress(Bar bar, Colour colour, std::uint32_t i, std::uint32_t n) {
  if (bar == Bar::One && n > 0) firstBar_ = std::min(1.0, static_cast<double>(i) / n);
  if (!OnOwnThread()) return QueueFill(bar, colour, i, n);
  if (n == 0) return;
  FitPicture();
  const BarRect& r = RectOf(bar);
  // Past the bar's end the fill runs on to the right; beyond the widest
  // screen it shows nothing more, so the width is capped before the
  // conversion to int.
  const double w = std::min(static_cast<double>(i) / static_cast<double>(n) * (r.right - r.left), 65536.0);
  const int width = static_cast<int>(w);
  LastFill& last = lastFill_[bar == Bar::Two ? 1 : 0];
  // The bars' rows do not overlap, so only this bar's last fill matters.
  if (last.width == width && last.colour == colour) return;
  FillOutlined(BarRect{r.left, r.top, r.left + width, r.bottom}, DisplayColour(colour));
  last = LastFill{width, colour};
  Refresh(false);
}

void ProgressView::ShowStatus(std::string_view text) {
  if (!OnOwnThread()) return Queue([this, t = std::string(text)] { ShowStatus(t); });
  FitPicture();
  Erase();
  FillOutlined(kStatusPanel, DisplayColour(Colour::Green));
  textColour_ = QColor(255, 0, 0);
  DrawText(150, 150, kStatusHeight, true, FromUtf8(text));
  Refresh(true);
}

void ProgressView::ClearDisplay() {
  if (!OnOwnThread()) return Queue([this] { ClearDisplay(); });
  FitPicture();
  Erase();
  Refresh(true);
}

void ProgressView::ShowText(int x, int y, int height, Colour colour, std::string_view text) {
  if (!OnOwnThread()) return Queue([=, this, t = std::string(text)] { ShowText(x, y, height, colour, t); });
  FitPicture();
  lastFill_[0] = lastFill_[1] = LastFill{};
  textColour_ = DisplayColour(colour);
  DrawText(x, y, height, false, FromUtf8(text));
  Refresh(false);
}

void ProgressView::SetDisplayColour(Colour colour) {
  if (!OnOwnThread()) return Queue([this, colour] { SetDisplayColour(colour); });
  textColour_ = DisplayColour(colour);
}

bool ProgressView::OnOwnThread() const { return QThread::currentThread() == thread(); }

void ProgressView::Queue(std::function<void()> call) {
  std::lock_guard lock(queueMutex_);
  queue_.push_back(QueuedCall{std::move(call), {}});
  PostDrain();
}

void ProgressView::QueueFill(Bar bar, Colour colour, std::uint32_t i, std::uint32_t n) {
  std::lock_guard lock(queueMutex_);
  // A fill that reaches at least as far as the one still waiting before it,
  // on the same bar in the same colour, draws every pixel that one would.
  if (!queue_.empty() && queue_.back().fill) {
    QueuedFill& last = *queue_.back().fill;
    if (last.bar == bar && last.colour == colour && last.n == n && i >= last.i) {
      last.i = i;
      return;
    }
  }
  queue_.push_back(QueuedCall{{}, QueuedFill{bar, colour, i, n}});
  PostDrain();
}

void ProgressView::PostDrain() {
  if (drainPosted_) return;
  drainPosted_ = true;
  QMetaObject::invokeMethod(this, &ProgressView::DrainQueue, Qt::QueuedConnection);
}

void ProgressView::DrainQueue() {
  std::vector<QueuedCall> calls;
  {
    std::lock_guard lock(queueMutex_);
    calls.swap(queue_);
    drainPosted_ = false;
  }
  for (const QueuedCall& c : calls) {
    if (c.fill) {
      ShowProgress(c.fill->bar, c.fill->colour, c.fill->i, c.fill->n);
    } else {
      c.call();
    }
  }
}

void ProgressView::paintEvent(QPaintEvent*) {
  FitPicture();
  QPainter painter(this);
  painter.drawImage(QPoint(0, 0), picture_);
}

void ProgressView::resizeEvent(QResizeEvent* event) {
  FitPicture();
  QWidget::resizeEvent(event);
}

void ProgressView::FitPicture() {
  // A hidden widget gets its resize event only when shown; every drawing
  // call fits the picture to the widget first. The picture has the screen's
  // own pixels, so texts stay sharp on a scaled screen; drawing on it is in
  // window pixels.
  const qreal ratio = devicePixelRatioF();
  const QSize size(std::max(1, qRound(width() * ratio)), std::max(1, qRound(height() * ratio)));
  if (picture_.size() == size && picture_.devicePixelRatio() == ratio) return;
  QImage resized(size, QImage::Format_RGB32);
  resized.setDevicePixelRatio(ratio);
  resized.fill(kBackgroundGrey);
  if (!picture_.isNull()) {
    QPainter painter(&resized);
    painter.drawImage(QPoint(0, 0), picture_);
  }
  picture_ = std::move(resized);
}

}  // namespace velk
