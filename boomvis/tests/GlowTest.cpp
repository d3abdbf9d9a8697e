// Glow's colour blend, half-ellipse regions, window shapes and its one fill per frame.
#include <gtest/gtest.h>

#include "boomvis/core/Glow.h"
#include "boomvis/tests/FakeCanvas.h"

using namespace vis;
using namespace vis::glow;
using vis_test::FakeCanvas;
using vis_test::Op;

namespace {

// Products truncate, so 0.5 × 255 = 127.5 gives 127.
TEST(VisGlow, ColourBetweenLowAndHigh) {
  const Color low = {0, 0, 0}, high = {255, 255, 0};
  EXPECT_EQ(blend(low, high, 0.0f), low);
  EXPECT_EQ(blend(low, high, 1.0f), high);
  EXPECT_EQ(blend(low, high, 0.5f), (Color{127, 127, 0}));
  // Falling components truncate toward zero too: 255 - 127.5 gives 128.
  EXPECT_EQ(blend({255, 255, 255}, {0, 0, 0}, 0.5f), (Color{128, 128, 128}));
  // 10 + 0.25 × 10 = 12.5 truncates to 12, 200 - 0.25 × 100 gives 175, and an equal component
  // stays 30.
  EXPECT_EQ(blend({10, 200, 30}, {20, 100, 30}, 0.25f), (Color{12, 175, 30}));
}

// For a box at 5,5 that is 41 by 105, the ellipse box is twice the width (5 + 82 = 87, bottom 5 +
// 105 = 110). The clip box keeps the given width (5 + 41 = 46). The right half differs only in its
// flag and an offset of minus the width, -41.
TEST(VisGlow, HalfEllipses) {
  EXPECT_EQ(halfEllipseRegion(5, 5, 41, 105, Half::Left),
            (HalfEllipse{{5, 5, 87, 110}, {5, 5, 46, 110}, true, 0}));
  EXPECT_EQ(halfEllipseRegion(5, 5, 41, 105, Half::Right),
            (HalfEllipse{{5, 5, 87, 110}, {5, 5, 46, 110}, false, -41}));
}

// The window shape starts at 0,0 with the window's full size. The glow is inset by the listed
// margins: 51x116 gives 41x105 at 5,5, and the bar's 20x15 gives 16x11 at 2,2. Doubled sizes
// double every number.
TEST(VisGlow, ShapesForEachModeAndSize) {
  const struct {
    bool full, doubled;
    int32_t w, h, gx, gy, gw, gh;
  } cases[] = {
      {true, false, 51, 116, 5, 5, 41, 105},
      {false, false, 20, 15, 2, 2, 16, 11},
      {true, true, 102, 232, 10, 10, 82, 210},
      {false, true, 40, 30, 4, 4, 32, 22},
  };
  for (const auto& c : cases) {
    for (Side side : {Side::Left, Side::Right}) {
      const Half half = side == Side::Left ? Half::Left : Half::Right;
      const Shapes shapes = shapesOf(side, c.full, c.doubled);
      EXPECT_EQ(shapes.window, halfEllipseRegion(0, 0, c.w, c.h, half)) << c.w;
      EXPECT_EQ(shapes.glow, halfEllipseRegion(c.gx, c.gy, c.gw, c.gh, half)) << c.w;
    }
  }
}

// Each call makes exactly one fill clipped to its side's glow region. The fill covers the whole
// window: 51x116 single, 102x232 doubled. Its colour is the blend at the level, so 0.5 gives
// 127,127,0.
TEST(VisGlow, OneClippedFillPerWindowAndFrame) {
  FakeCanvas left, right;
  drawLevel(left, Side::Left, 0.5f, {0, 0, 0}, {255, 255, 0}, false);
  drawLevel(right, Side::Right, 1.0f, {0, 0, 0}, {255, 255, 0}, true);
  EXPECT_EQ(left.ops, (std::vector<Op>{{Op::ClippedFill, {0, 0, 51, 116}, kLeftGlow, {}, {127, 127, 0}}}));
  EXPECT_EQ(right.ops, (std::vector<Op>{{Op::ClippedFill, {0, 0, 102, 232}, kRightGlow, {}, {255, 255, 0}}}));
}

// Full mode copies the side's 51x116 picture, doubled size stretches that same source to 102x232,
// and a bar (height 28) gets a plain black fill with no picture (-1).
TEST(VisGlow, PaintShowsTheFrameInFullModeAndBlackOnTheBar) {
  FakeCanvas full, doubled, bar;
  paintSpeaker(full, Side::Right, {51, 116}, false);
  paintSpeaker(doubled, Side::Left, {102, 232}, true);
  paintSpeaker(bar, Side::Left, {40, 28}, true);
  EXPECT_EQ(full.ops, (std::vector<Op>{{Op::Copy, {0, 0, 51, 116}, kRightPicture, {0, 0, 51, 116}}}));
  EXPECT_EQ(doubled.ops, (std::vector<Op>{{Op::Stretch, {0, 0, 102, 232}, kLeftPicture, {0, 0, 51, 116}}}));
  EXPECT_EQ(bar.ops, (std::vector<Op>{{Op::Fill, {0, 0, 40, 28}, -1, {}, {0, 0, 0}}}));
}

}  // namespace
