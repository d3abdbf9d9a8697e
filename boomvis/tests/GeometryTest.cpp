// Speaker window geometry: width steps, display modes, double size and placement.
#include <gtest/gtest.h>

#include "boomvis/core/Geometry.h"

using namespace vis;

namespace {

// Width is 51 for each whole 275 pixels of the player's width, with the remainder dropped: 274
// gives 0, 549 gives 51, 550 gives 102 and 825 gives 153; the height always follows the player's
// 116.
TEST(VisGeometry, WidthGrowsInWholeStepsOfThePlayersBaseWidth) {
  const struct {
    int32_t hostWidth, width;
  } cases[] = {{0, 0}, {274, 0}, {275, 51}, {276, 51}, {549, 51}, {550, 102}, {825, 153}};
  for (const auto& c : cases) {
    // The rectangle runs left, top, right, bottom, so the player is c.hostWidth wide and 166 - 50
    // = 116 high.
    const SpeakerLayout layout = layoutSpeakers(ModuleKind::Digital, {100, 50, 100 + c.hostWidth, 166});
    EXPECT_EQ(layout.width, c.width) << c.hostWidth;
    EXPECT_EQ(layout.height, 116);
  }
}

// A 550-wide player gives 102. The left window ends at the player's left edge (200 - 102 = 98),
// the right one starts at its right edge (750), and both take its top and its height of 232.
TEST(VisGeometry, WindowsTouchThePlayersSidesAlongItsHeight) {
  const SpeakerLayout layout = layoutSpeakers(ModuleKind::Analog, {200, 300, 750, 532});
  EXPECT_EQ(layout.width, 102);
  EXPECT_EQ(layout.height, 232);
  EXPECT_EQ(layout.left.x, 98);
  EXPECT_EQ(layout.left.y, 300);
  EXPECT_EQ(layout.right.x, 750);
  EXPECT_EQ(layout.right.y, 300);
}

// The threshold of 116 is inclusive: 115 and below count as the bar.
TEST(VisGeometry, FullModeFrom116PixelsHigh) {
  EXPECT_TRUE(isFullMode(116));
  EXPECT_TRUE(isFullMode(232));
  EXPECT_FALSE(isFullMode(115));
  EXPECT_FALSE(isFullMode(14));
}

// On a bar Glow uses 20 per 275 pixels instead of 51, so 275x14 gives 20 and 550x28 gives 40. A
// height of 115 already counts as a bar.
TEST(VisGeometry, GlowIsNarrowInBarMode) {
  const struct {
    int32_t hostWidth, hostHeight, width;
  } cases[] = {{275, 116, 51}, {550, 232, 102}, {275, 14, 20}, {550, 28, 40}, {275, 115, 20}};
  for (const auto& c : cases) {
    EXPECT_EQ(layoutSpeakers(ModuleKind::Glow, {0, 0, c.hostWidth, c.hostHeight}).width, c.width)
        << c.hostWidth << "x" << c.hostHeight;
  }
  // The other modules keep their full width on a bar.
  EXPECT_EQ(layoutSpeakers(ModuleKind::WooferTweeter, {0, 0, 275, 14}).width, 51);
}

// Digital counts as doubled above 51, so 52 is already doubled, and a width of 0 is not. Glow is
// doubled only at 40 and 102 among these widths; 20, 51 and 153 are not.
TEST(VisGeometry, DoubleSize) {
  const struct {
    ModuleKind kind;
    int32_t width;
    bool doubled;
  } cases[] = {
      {ModuleKind::Digital, 51, false}, {ModuleKind::Digital, 52, true},
      {ModuleKind::Analog, 102, true},  {ModuleKind::WooferTweeter, 0, false},
      {ModuleKind::Glow, 40, true},     {ModuleKind::Glow, 102, true},
      {ModuleKind::Glow, 51, false},    {ModuleKind::Glow, 20, false},
      {ModuleKind::Glow, 153, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(isDoubleSize(c.kind, c.width), c.doubled)
        << static_cast<int>(c.kind) << " " << c.width;
  }
}

}  // namespace
