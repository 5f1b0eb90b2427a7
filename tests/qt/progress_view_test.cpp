// The progress display's pixels, read back from a grab of the widget: bar
// fills and their widths, colours, captions' text colour, the status panel,
// the title's fitting and the erasing operations.
#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QImage>

#include <string>

#include "shell/qt/progress_view.h"

namespace velk {
namespace {

// Draws through the widget's public calls, grabs it as an image and compares exact colours at
// fixed pixels, so every expectation depends on the window size set here and on the bar
// rectangles. Where a drawing call depends on what is already there, the test makes the earlier
// call first: a caption lays down the empty bar that a fill then covers. The title tests work out
// the expected height on their own, by trying font heights from the largest down.
constexpr int kWidth = 640;
constexpr int kHeight = 447;

// One fixed format without transparency lets single pixels be compared with plain colours and two
// shots with each other.
QImage Shot(ProgressView& view) { return view.grab().toImage().convertToFormat(QImage::Format_RGB32); }

QColor At(const QImage& image, int x, int y) { return image.pixelColor(x, y); }

/// Pixels of `colour` in the rectangle [x0, x1) × [y0, y1).
int Count(const QImage& image, const QColor& colour, int x0, int y0, int x1, int y1) {
  // The comparison adds 0 or 1. The right and bottom limits are excluded, so a bar's own rectangle
  // can be passed as it is.
  int n = 0;
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) n += image.pixelColor(x, y) == colour;
  }
  return n;
}

// Half way down a bar, a row crosses the fill and the side outlines but misses the top and bottom
// ones.
int MiddleRow(const BarRect& r) { return (r.top + r.bottom) / 2; }

class ProgressViewTest : public ::testing::Test {
 protected:
  // Each test gets a new fixture and so a new view; nothing drawn by one test shows in another.
  void SetUp() override { view.resize(kWidth, kHeight); }
  ProgressView view;
};

// One step i of n and the fill width it must give: 400 · i / n rounded down, with limits for odd
// input.
struct FillCase {
  const char* name;
  std::uint32_t i;
  std::uint32_t n;
  int width;  ///< 0: nothing drawn at all
};

// For 1 of 3, 400 / 3 gives 133. For 5 of 4 the fill is 500, longer than the bar. An n of zero
// draws nothing, and 4000000000 of 1, whose product with 400 exceeds 32 bits, must end at 65536
// without wrapping.
const FillCase kFillCases[] = {
    {"half", 1, 2, 200},
    {"none_of_five", 0, 5, 0},
    {"whole", 3, 3, 400},
    {"truncated_third", 1, 3, 133},
    {"past_the_end", 5, 4, 500},
    {"of_zero", 1, 0, 0},
    {"huge_i_capped", 4000000000u, 1, 65536},
};

class BarFillTest : public ::testing::TestWithParam<FillCase> {};

TEST_P(BarFillTest, FillsTheLeftPartOfBarOneWithAnOutline) {
  const FillCase& c = GetParam();
  ProgressView view;
  view.resize(kWidth, kHeight);
  // The caption call also draws the empty bar, which is the white background the checks below
  // expect to the right of the fill.
  view.ShowCaption(Bar::One, "Loading Instances");
  const QImage before = Shot(view);
  view.ShowProgress(Bar::One, Colour::Green, c.i, c.n);
  const QImage after = Shot(view);
  // A width of zero must leave the whole picture unchanged, so not even an outline may appear.
  if (c.width == 0) {
    EXPECT_EQ(before, after);
    return;
  }
  const int y = MiddleRow(kBarOne);
  const int left = kBarOne.left;
  // The outline takes the first and the last column of the fill; the last
  // may lie beyond the window's edge.
  const bool cut = c.width > kWidth - left;
  const int visible = std::min(c.width, kWidth - left);
  // A fill of 200 that ends inside the window shows 198 green pixels, as both outline columns are
  // taken off. A fill cut by the window's edge loses just the left one.
  EXPECT_EQ(Count(after, QColor(0, 255, 0), 0, y, kWidth, y + 1), std::max(0, visible - (cut ? 1 : 2)));
  if (!cut) {
    EXPECT_EQ(At(after, left + c.width - 1, y), QColor(Qt::black));
  }
  // Offset 399 is the last column of the 400 pixel bar, its own black outline. Shorter fills still
  // have white bar to their right.
  if (c.width < 399) {
    EXPECT_EQ(At(after, left + c.width, y), QColor(Qt::white));
  }
  // Column left + 1 lies between the side outlines when the fill is wider than two. The bottom is
  // exclusive: row bottom - 1 carries the outline and row bottom stays as it was.
  if (c.width > 2) {
    EXPECT_EQ(At(after, left + 1, kBarOne.top), QColor(Qt::black));
    EXPECT_EQ(At(after, left + 1, kBarOne.bottom - 1), QColor(Qt::black));
    EXPECT_EQ(At(after, left + 1, kBarOne.bottom), At(before, left + 1, kBarOne.bottom));
  }
}

INSTANTIATE_TEST_SUITE_P(Widths, BarFillTest, ::testing::ValuesIn(kFillCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ProgressViewTest, EmptyBarIsWhiteInsideABlackOutline) {
  view.ShowCaption(Bar::Two, "Predictive Error Rate");
  const QImage image = Shot(view);
  const BarRect& r = kBarTwo;
  EXPECT_EQ(At(image, r.left, MiddleRow(r)), QColor(Qt::black));
  EXPECT_EQ(At(image, r.right - 1, MiddleRow(r)), QColor(Qt::black));
  EXPECT_EQ(At(image, r.right - 2, r.bottom - 1), QColor(Qt::black));
  // The rectangle is shrunk by one pixel on each side, so every pixel within the outline has to be
  // white.
  EXPECT_EQ(Count(image, QColor(Qt::white), r.left + 1, r.top + 1, r.right - 1, r.bottom - 1),
            (r.right - r.left - 2) * (r.bottom - r.top - 2));
  // The right edge is exclusive, so this pixel is the first one outside the bar.
  EXPECT_EQ(At(image, r.right, MiddleRow(r)), kBackgroundGrey);
  EXPECT_EQ(At(image, r.left - 1, MiddleRow(r)), kBackgroundGrey);
}

TEST_F(ProgressViewTest, EachColourFillsWithItsValue) {
  const std::pair<Colour, QColor> colours[] = {
      {Colour::Black, {0, 0, 0}},   {Colour::White, {255, 255, 255}}, {Colour::Grey, {128, 128, 128}},
      {Colour::Green, {0, 255, 0}}, {Colour::Red, {255, 0, 0}},       {Colour::Blue, {0, 0, 255}},
  };
  for (const auto& [colour, value] : colours) {
    SCOPED_TRACE(std::string(ColourName(colour)));
    // Each round starts from an empty bar, so the colour of the round before can not be mistaken
    // for this one.
    view.ShowCaption(Bar::Two, "x");
    view.ShowProgress(Bar::Two, colour, 1, 1);
    // The value is checked twice: as drawn, and as the lookup function reports it.
    EXPECT_EQ(At(Shot(view), 300, MiddleRow(kBarTwo)), value);
    EXPECT_EQ(DisplayColour(colour), value);
  }
}

TEST_F(ProgressViewTest, RisingCallsExtendTheFillAndWhiteOneOfOneEmptiesTheBar) {
  view.ShowCaption(Bar::Two, "Number of Iterations");
  const int y = MiddleRow(kBarTwo);
  // The last step, 3 of 4, gives 300 columns less two for the outline. The steps before it end at
  // 100 and 200, and their right outlines must be painted over or the count would fall short.
  for (std::uint32_t i = 1; i <= 3; ++i) view.ShowProgress(Bar::Two, Colour::Blue, i, 4);
  EXPECT_EQ(Count(Shot(view), QColor(Qt::blue), 0, y, kWidth, y + 1), 300 - 2);
  // A full-width white fill with its black outline looks just like an empty bar, which is how a
  // bar is emptied without touching its caption.
  view.ShowProgress(Bar::Two, Colour::White, 1, 1);
  const QImage image = Shot(view);
  EXPECT_EQ(Count(image, QColor(Qt::blue), 0, 0, kWidth, kHeight), 0);
  EXPECT_EQ(At(image, kBarTwo.left, y), QColor(Qt::black));
  // The caption below the bar stays.
  EXPECT_GT(Count(image, QColor(Qt::black), kBarTwo.left + 100, kBarTwo.bottom, kWidth, kBarTwo.bottom + 16), 0);
}

TEST_F(ProgressViewTest, RepeatedFillAfterOtherDrawingIsDrawnAgain) {
  // A skipped repeat must not leave a bar empty that another call repainted.
  view.ShowCaption(Bar::One, "a");
  view.ShowProgress(Bar::One, Colour::Green, 1, 2);
  view.ShowCaption(Bar::One, "a");
  // This has the same arguments as the call before the caption, but the caption has emptied the
  // bar in between, so it must draw again.
  view.ShowProgress(Bar::One, Colour::Green, 1, 2);
  EXPECT_EQ(At(Shot(view), kBarOne.left + 100, MiddleRow(kBarOne)), QColor(Qt::green));
  // The same holds after the display is erased: the caption brings back an empty bar and the
  // repeated fill must show in it.
  view.ClearDisplay();
  view.ShowCaption(Bar::One, "a");
  view.ShowProgress(Bar::One, Colour::Green, 1, 2);
  EXPECT_EQ(At(Shot(view), kBarOne.left + 100, MiddleRow(kBarOne)), QColor(Qt::green));
}

TEST_F(ProgressViewTest, StatusPanelIsGreenWithRedTextOnGrey) {
  view.ShowCaption(Bar::Two, "left over");
  view.ShowStatus("Training Instances!");
  const QImage image = Shot(view);
  // The panel covers columns 100 to 499 and rows 100 to 249. Its outline is one pixel thick, so
  // (498, 248) is already green and (500, 200) is outside.
  EXPECT_EQ(At(image, 100, 100), QColor(Qt::black));
  EXPECT_EQ(At(image, 499, 249), QColor(Qt::black));
  EXPECT_EQ(At(image, 120, 120), QColor(Qt::green));
  EXPECT_EQ(At(image, 498, 248), QColor(Qt::green));
  EXPECT_EQ(At(image, 500, 200), kBackgroundGrey);
  EXPECT_EQ(At(image, 300, 250), kBackgroundGrey);
  // The earlier bar is erased.
  EXPECT_EQ(At(image, 300, 280), kBackgroundGrey);
  // Red text on an opaque grey cell from (150, 150), 36 pixels high.
  EXPECT_GT(Count(image, QColor(Qt::red), 150, 150, 500, 186), 100);
  EXPECT_EQ(Count(image, QColor(Qt::red), 0, 0, kWidth, 150), 0);
  // Grey among the first letters shows that the text brings its own background instead of lying on
  // the green.
  EXPECT_GT(Count(image, kBackgroundGrey, 150, 150, 200, 170), 0);
  EXPECT_EQ(view.textColour(), QColor(Qt::red));
}

TEST_F(ProgressViewTest, TitleIsBlackAndCentredAtTheTopThenCaptionsAreRed) {
  // Blue is set first so that the black title and the red left afterwards can come from nothing
  // but ShowTitle.
  view.SetDisplayColour(Colour::Blue);
  view.ShowTitle("iris");
  EXPECT_EQ(view.textColour(), QColor(Qt::red));
  EXPECT_EQ(view.titleHeight(), 36);
  QImage image = Shot(view);
  // The limits start crossed over. If no black pixel is found, maxX stays at -1 and the assertion
  // after the loop stops the test.
  int minX = kWidth, maxX = -1;
  for (int y = 0; y < 40; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      if (image.pixelColor(x, y) == QColor(Qt::black)) {
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
      }
    }
  }
  ASSERT_GE(maxX, 0);
  // The inked part of slanted text need not fill its measured width evenly, hence the few pixels
  // of tolerance.
  EXPECT_NEAR((minX + maxX) / 2.0, kWidth / 2.0, 4.0);
  EXPECT_EQ(Count(image, QColor(Qt::black), 0, 40, kWidth, kHeight), 0);

  view.ShowCaption(Bar::One, "Determining Instance Neighborhood");
  image = Shot(view);
  EXPECT_GT(Count(image, QColor(Qt::red), 100, 85, 140, 100), 0);         // "0%"
  EXPECT_GT(Count(image, QColor(Qt::red), 285, 85, 330, 100), 0);         // "50%"
  EXPECT_GT(Count(image, QColor(Qt::red), 465, 85, 510, 100), 0);         // "100%"
  EXPECT_GT(Count(image, QColor(Qt::red), 200, 175, kWidth, 191), 0);     // caption
  // The caption's row holds no red before column 200, so the caption starts there and not at the
  // bar's left edge.
  EXPECT_EQ(Count(image, QColor(Qt::red), 100, 175, 200, 191), 0);

  // A colour set after the title replaces red for the labels and the caption drawn next.
  view.SetDisplayColour(Colour::Blue);
  view.ShowCaption(Bar::Two, "Instance Storage Savings");
  image = Shot(view);
  EXPECT_GT(Count(image, QColor(Qt::blue), 100, 210, 140, 225), 0);
  EXPECT_GT(Count(image, QColor(Qt::blue), 200, 300, kWidth, 316), 0);
}

struct TitleCase {
  const char* name;
  std::string title;
  int clientWidth;
  int clientHeight;
};

const TitleCase kTitleCases[] = {
    {"short_name", "iris", 640, 447},
    {"empty_name", "", 640, 447},
    {"too_wide", "a_data_set_with_a_rather_long_name", 300, 447},
    {"too_low", "iris", 640, 20},
    {"nothing_fits", "wide", 3, 447},
};

class TitleFitTest : public ::testing::TestWithParam<TitleCase> {};

TEST_P(TitleFitTest, TakesTheLargestHeightThatFitsTheClientArea) {
  const TitleCase& c = GetParam();
  ProgressView view;
  // The size has to be set before ShowTitle, which fits the title to the client area it finds.
  view.resize(c.clientWidth, c.clientHeight);
  view.ShowTitle(c.title);
  const QString text = QString::fromStdString(c.title);
  // Both limits are strict. In a client area 20 pixels high, height 20 fails and 19 is the first
  // that can pass.
  auto fits = [&](int h) {
    return QFontMetrics(view.DisplayFont(h, true)).horizontalAdvance(text) < c.clientWidth && h < c.clientHeight;
  };
  // Height 1 is the result when nothing from 36 down to 2 fits, as with "wide" in 3 columns.
  int expected = 1;
  for (int h = 36; h >= 2; --h) {
    if (fits(h)) {
      expected = h;
      break;
    }
  }
  EXPECT_EQ(view.titleHeight(), expected);
  // An empty title has no width, so the largest height passes at once.
  if (c.title.empty()) {
    EXPECT_EQ(view.titleHeight(), 36);
  }
  if (std::string(c.name) == "nothing_fits") {
    EXPECT_EQ(view.titleHeight(), 1);
  }
  if (std::string(c.name) == "too_wide") {
    EXPECT_LT(view.titleHeight(), 36);
    EXPECT_GT(view.titleHeight(), 1);
  }
}

INSTANTIATE_TEST_SUITE_P(Names, TitleFitTest, ::testing::ValuesIn(kTitleCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ProgressViewTest, FontsAreExtraBoldAndFitTheirCellHeight) {
  for (int height : {1, 16, 20, 36}) {
    SCOPED_TRACE(height);
    for (bool styled : {false, true}) {
      const QFont font = view.DisplayFont(height, styled);
      EXPECT_EQ(font.weight(), QFont::ExtraBold);
      EXPECT_EQ(font.italic(), styled);
      EXPECT_EQ(font.underline(), styled);
      // The upper limit is not asked of a height of one pixel.
      if (height > 1) {
        EXPECT_LE(QFontMetrics(font).height(), height);
      }
      // From 16 pixels up the font must also use its cell, falling short by at most three pixels.
      if (height >= 16) {
        EXPECT_GE(QFontMetrics(font).height(), height - 3);
      }
    }
  }
}

TEST_F(ProgressViewTest, ShowTextDrawsAtItsPositionAndMakesItsColourCurrent) {
  view.ShowText(10, 400, 20, Colour::Blue, "Run 3 of 10");
  const QImage image = Shot(view);
  EXPECT_GT(Count(image, QColor(Qt::blue), 10, 400, 300, 420), 20);
  // Nothing blue above row 400 or left of column 10 shows that the position is the cell's top left
  // corner.
  EXPECT_EQ(Count(image, QColor(Qt::blue), 0, 0, kWidth, 400), 0);
  EXPECT_EQ(Count(image, QColor(Qt::blue), 0, 0, 10, kHeight), 0);
  EXPECT_EQ(view.textColour(), QColor(Qt::blue));
}

TEST_F(ProgressViewTest, TextCellsAreOpaqueGreyAndExactlyTheirHeight) {
  // The caption draws white bar one first. The text cell lies inside it, so its grey edges stand
  // out against white at rows 119 and 140 and at column 149.
  view.ShowCaption(Bar::One, "a");
  view.ShowText(150, 120, 20, Colour::Blue, "WWW");
  const QImage image = Shot(view);
  EXPECT_EQ(At(image, 150, 120), kBackgroundGrey);
  EXPECT_EQ(At(image, 150, 139), kBackgroundGrey);
  EXPECT_EQ(At(image, 150, 119), QColor(Qt::white));
  EXPECT_EQ(At(image, 150, 140), QColor(Qt::white));
  EXPECT_EQ(At(image, 149, 130), QColor(Qt::white));
  EXPECT_GT(Count(image, QColor(Qt::blue), 150, 120, 250, 140), 20);
  EXPECT_EQ(Count(image, QColor(Qt::blue), 0, 140, kWidth, kHeight), 0);
}

TEST_F(ProgressViewTest, ClearDisplayErasesEverythingToGrey) {
  view.ShowTitle("iris");
  view.ShowCaption(Bar::One, "a");
  view.ShowProgress(Bar::One, Colour::Red, 1, 1);
  view.ShowText(0, 0, 36, Colour::White, "text");
  view.ClearDisplay();
  const QImage image = Shot(view);
  // Every pixel is counted, 640 × 447, so any leftover of title, bar or white text would lower the
  // number.
  EXPECT_EQ(Count(image, kBackgroundGrey, 0, 0, kWidth, kHeight), kWidth * kHeight);
}

TEST_F(ProgressViewTest, ResizingKeepsWhatIsDrawnAndGreysTheNewArea) {
  view.ShowCaption(Bar::One, "a");
  view.ShowProgress(Bar::One, Colour::Green, 1, 2);
  // The new size leaves (750, 550) outside the old 640 × 447 area, while the half-filled bar lies
  // within it.
  view.resize(800, 600);
  const QImage image = Shot(view);
  EXPECT_EQ(At(image, 150, MiddleRow(kBarOne)), QColor(Qt::green));
  EXPECT_EQ(At(image, 750, 550), kBackgroundGrey);
}

}  // namespace
}  // namespace velk
