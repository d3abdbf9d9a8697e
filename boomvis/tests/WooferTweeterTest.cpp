// Woofer and Tweeter's drawing decisions: the disc boxes, falling and rising, the bar layout.
#include <gtest/gtest.h>

#include "boomvis/core/WooferTweeter.h"
#include "boomvis/tests/FakeCanvas.h"

using namespace vis;
using namespace vis::woofer;
using vis_test::FakeCanvas;
using vis_test::Op;

namespace {

// The values are width and height, as the paint rectangles below show: 51×116 when full, and a
// 51×14 strip.
constexpr Geometry kFull = {51, 116};
constexpr Geometry kBar = {51, 14};

// A box is the centre plus or minus the radius. The full woofer is centred at (26,87) with radius
// 20, giving {6,67,46,107}. Doubling scales every coordinate by 2.
TEST(VisWoofer, DiscBoxes) {
  const Spot woofer = spotOf(Circle::Woofer, Side::Left, true);
  EXPECT_EQ(discBox(woofer, radiusAt(1.0f, woofer.radius), false), (Rect{6, 67, 46, 107}));
  EXPECT_EQ(discBox(woofer, radiusAt(1.0f, woofer.radius), true), (Rect{12, 134, 92, 214}));
  const Spot tweeter = spotOf(Circle::Tweeter, Side::Right, true);
  // 0.5 of the tweeter's radius truncates to 7. Centred at (25,31), that gives {18,24,32,38}.
  EXPECT_EQ(radiusAt(0.5f, tweeter.radius), 7);
  EXPECT_EQ(discBox(tweeter, 7, false), (Rect{18, 24, 32, 38}));
  // 0.04 × 20 = 0.8, which truncates to 0; rounding would give 1.
  EXPECT_EQ(radiusAt(0.04f, 20), 0);
}

// In bar mode every spot sits at y 7 with radius 5, and the woofer's x follows the side.
TEST(VisWoofer, BarModePutsTheWooferOnThePlayersSide) {
  const struct {
    Circle circle;
    Side side;
    int32_t x;
  } cases[] = {{Circle::Woofer, Side::Left, 38},
               {Circle::Tweeter, Side::Left, 13},
               {Circle::Woofer, Side::Right, 13},
               {Circle::Tweeter, Side::Right, 38}};
  for (const auto& c : cases) {
    const Spot spot = spotOf(c.circle, c.side, false);
    EXPECT_EQ(spot.x, c.x);
    EXPECT_EQ(spot.y, 7);
    EXPECT_EQ(spot.radius, 5);
  }
  FakeCanvas window;
  drawCircle(window, Circle::Woofer, Side::Left, 1.0f, 0.0f, kBar, false);
  // The box is 38 ± 5 by 7 ± 5, drawn once because the previous level was 0.
  EXPECT_EQ(window.ops, (std::vector<Op>{{Op::Ellipse, {33, 2, 43, 12}, kWooferInk}}));
}

// When falling, the previous disc is blacked out before the new one is drawn. The woofer uses the
// same centre on the right as on the left: 0.5 gives radius 10, {16,77,36,97}, and 0.6 gives
// radius 12, {14,75,38,99}.
TEST(VisWoofer, FallingDrawsTheBlackOldDiscThenTheNewOne) {
  const struct {
    float level, previous;
    std::vector<Op> ops;
  } cases[] = {
      {0.5f, 1.0f,
       {{Op::Ellipse, {6, 67, 46, 107}, kBlackInk}, {Op::Ellipse, {16, 77, 36, 97}, kWooferInk}}},
      {0.6f, 0.3f, {{Op::Ellipse, {14, 75, 38, 99}, kWooferInk}}},  // rising: the new disc only
      {0.02f, 0.5f, {{Op::Ellipse, {16, 77, 36, 97}, kBlackInk}}},  // to radius 0: black only
      {0.04f, 0.0f, {}},                                            // radius 0 draws nothing
      {0.5f, 0.5f, {}},                                             // unchanged
  };
  for (const auto& c : cases) {
    FakeCanvas window;
    drawCircle(window, Circle::Woofer, Side::Right, c.level, c.previous, kFull, false);
    EXPECT_EQ(window.ops, c.ops) << c.level << " after " << c.previous;
  }
}

// The arguments are the woofer level, the tweeter level and a fall-off of 10. `state` keeps a
// previous level per slot, and the left slots stay at 0.
TEST(VisWoofer, EachCircleKeepsItsOwnPreviousLevelThroughPainting) {
  SpeakerState state;
  FakeCanvas window;
  drawSpeaker(window, Side::Right, 1.0f, 0.5f, 10, state, kFull, false);
  EXPECT_EQ(window.ops, (std::vector<Op>{{Op::Ellipse, {6, 67, 46, 107}, kWooferInk},
                                         {Op::Ellipse, {18, 24, 32, 38}, kTweeterInk}}));
  EXPECT_EQ(state.previous(Slot::Right), 1.0f);
  EXPECT_EQ(state.previous(Slot::RightTweeter), 0.5f);
  EXPECT_EQ(state.previous(Slot::Left), 0.0f);

  FakeCanvas picture;
  paintSpeaker(picture, kFull, false);
  // Painting copies only the box picture and leaves `state` as it is.
  EXPECT_EQ(picture.ops, (std::vector<Op>{{Op::Copy, {0, 0, 51, 116}, kBox, {0, 0, 51, 116}}}));
  // The same levels again: nothing, even after the window was painted.
  FakeCanvas again;
  drawSpeaker(again, Side::Right, 1.0f, 0.5f, 10, state, kFull, false);
  EXPECT_TRUE(again.ops.empty());
  // A drop falls by the fall-off step: 1.0 to 0.9, radius 20 to 18.
  FakeCanvas falling;
  drawSpeaker(falling, Side::Right, 0.0f, 0.5f, 10, state, kFull, false);
  // The tweeter's 0.5 is unchanged, so only the woofer draws.
  EXPECT_EQ(falling.ops, (std::vector<Op>{{Op::Ellipse, {6, 67, 46, 107}, kBlackInk},
                                          {Op::Ellipse, {8, 69, 44, 105}, kWooferInk}}));
}

// In bar mode only the box's top 14 rows are the source. Doubling stretches that source to the
// window's size.
TEST(VisWoofer, PaintCopiesTheBoxOrItsTopStrip) {
  const struct {
    Geometry g;
    bool doubled;
    Op op;
  } cases[] = {
      {kBar, false, {Op::Copy, {0, 0, 51, 14}, kBox, {0, 0, 51, 14}}},
      {{102, 28}, true, {Op::Stretch, {0, 0, 102, 28}, kBox, {0, 0, 51, 14}}},
      {{102, 232}, true, {Op::Stretch, {0, 0, 102, 232}, kBox, {0, 0, 51, 116}}},
  };
  for (const auto& c : cases) {
    FakeCanvas window;
    paintSpeaker(window, c.g, c.doubled);
    EXPECT_EQ(window.ops, std::vector<Op>{c.op});
  }
}

}  // namespace
