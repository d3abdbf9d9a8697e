// Digital Speakers' drawing decisions on a recording canvas.
#include <gtest/gtest.h>

#include "boomvis/core/Digital.h"
#include "boomvis/tests/FakeCanvas.h"

using namespace vis;
using namespace vis::digital;
using vis_test::FakeCanvas;
using vis_test::Op;

namespace {

// These are the full panel, its doubled size, the bar strip and its doubled size, in pixels.
constexpr Geometry kFull = {51, 116};
constexpr Geometry kFullDouble = {102, 232};
constexpr Geometry kBar = {51, 14};
constexpr Geometry kBarDouble = {102, 28};

TEST(VisDigital, LampAndCellCounts) {
  const struct {
    float level;
    int lamps, cells;
  } cases[] = {{1.0f, 7, 8}, {0.999f, 6, 7}, {0.14f, 0, 1}, {0.143f, 1, 1},
               {0.0f, 0, 0}, {0.5f, 3, 4},   {0.124f, 0, 0}, {0.125f, 0, 1}};
  for (const auto& c : cases) {
    EXPECT_EQ(lampCount(c.level), c.lamps) << c.level;
    EXPECT_EQ(cellCount(c.level), c.cells) << c.level;
  }
}

// Lamp 1 sits at rows 96 to 106 and each later lamp is 14 rows higher, so lamp 7 is at 96 - 6 x 14
// = 12. Doubling doubles every coordinate. Lamps 1 to 3 are green, 4 and 5 yellow, and 6 and 7
// red.
TEST(VisDigital, LampPlacesAndPictures) {
  EXPECT_EQ(lampBox(1, false), (Rect{9, 96, 43, 106}));
  EXPECT_EQ(lampBox(7, false), (Rect{9, 12, 43, 22}));
  EXPECT_EQ(lampBox(1, true), (Rect{18, 192, 86, 212}));
  EXPECT_EQ(lampBox(7, true), (Rect{18, 24, 86, 44}));
  const SurfaceId pictures[] = {kLampGreen,  kLampGreen, kLampGreen, kLampYellow,
                                kLampYellow, kLampRed,   kLampRed};
  for (int k = 1; k <= kLamps; ++k) EXPECT_EQ(lampPicture(k), pictures[k - 1]) << k;
}

// 0.2 x 7 = 1.4 gives one lamp and 0.5 x 7 = 3.5 gives three. So only lamps 2 and 3 are copied, in
// rising order, each from the picture's 34x10 origin block.
TEST(VisDigital, RisingCopiesOnlyTheNewlyLitLamps) {
  FakeCanvas window;
  drawLevelFull(window, 0.5f, 0.2f, false);  // 1 lamp lit before, 3 now
  EXPECT_EQ(window.ops, (std::vector<Op>{
                            {Op::Copy, {9, 82, 43, 92}, kLampGreen, {0, 0, 34, 10}},
                            {Op::Copy, {9, 68, 43, 78}, kLampGreen, {0, 0, 34, 10}},
                        }));
}

// 2/7 + 0.01 gives two lamps, so lamps 3 to 7 are covered with the unlit picture in ascending
// order.
TEST(VisDigital, DropFromSevenToTwoTurnsLampsThreeToSevenUnlit) {
  FakeCanvas window;
  drawLevelFull(window, 2.0f / 7.0f + 0.01f, 1.0f, false);
  ASSERT_EQ(window.ops.size(), 5u);
  for (int k = 3; k <= 7; ++k) {
    const Op& op = window.ops[k - 3];
    EXPECT_EQ(op.kind, Op::Copy);
    EXPECT_EQ(op.source, kLampUnlit);
    EXPECT_EQ(op.to, lampBox(k, false));
  }
}

// 0.75 x 7 = 5.25 and 0.72 x 7 = 5.04 both give five lamps. A zero level over a zero previous
// level draws nothing at double size either.
TEST(VisDigital, UnchangedLampCountDrawsNothing) {
  FakeCanvas window;
  drawLevelFull(window, 0.75f, 0.72f, false);  // both five lamps
  drawLevelFull(window, 0.0f, 0.0f, true);
  EXPECT_TRUE(window.ops.empty());
}

TEST(VisDigital, DoubleSizeStretchesTheLamps) {
  FakeCanvas window;
  drawLevelFull(window, 1.0f, 0.8f, true);  // five lamps lit before (5.6), seven now
  EXPECT_EQ(window.ops, (std::vector<Op>{
                            {Op::Stretch, lampBox(6, true), kLampRed, {0, 0, 34, 10}},
                            {Op::Stretch, lampBox(7, true), kLampRed, {0, 0, 34, 10}},
                        }));
}

// Cells are 5 wide on a 6-pixel pitch: on the right, cell 8 starts at 3 + 7 x 6 = 45. The left
// side mirrors this, so cell 3 starts at 45 - 2 x 6 = 33.
TEST(VisDigital, BarCellsRunOutwardFromThePlayer) {
  const struct {
    Side side;
    int cell;
    Rect box;
  } cases[] = {{Side::Right, 1, {3, 3, 8, 11}},  {Side::Right, 8, {45, 3, 50, 11}},
               {Side::Left, 1, {45, 3, 50, 11}}, {Side::Left, 8, {3, 3, 8, 11}},
               {Side::Left, 3, {33, 3, 38, 11}}};
  for (const auto& c : cases) {
    EXPECT_EQ(cellBox(c.side, c.cell), c.box) << static_cast<int>(c.side) << " " << c.cell;
  }
}

// 0.8 x 8 = 6.4 gives six cells. All eight cells are redrawn on the strip with their ink or the
// unlit ink, and the whole strip is then copied to the window. At double size the strip is
// stretched to 102x28 instead.
TEST(VisDigital, BarRedrawsAllCellsAndCopiesTheStrip) {
  FakeCanvas strip, window;
  drawLevelBar(strip, window, Side::Left, 0.8f, kBar, false);  // 6 cells
  const Ink inks[] = {kGreenInk, kGreenInk, kGreenInk, kYellowInk,
                      kYellowInk, kYellowInk, kUnlitInk, kUnlitInk};
  ASSERT_EQ(strip.ops.size(), 8u);
  for (int i = 1; i <= 8; ++i) {
    EXPECT_EQ(strip.ops[i - 1], (Op{Op::Rectangle, cellBox(Side::Left, i), inks[i - 1]})) << i;
  }
  EXPECT_EQ(window.ops, (std::vector<Op>{{Op::Copy, {0, 0, 51, 14}, kStrip, {0, 0, 51, 14}}}));

  FakeCanvas strip2, window2;
  drawLevelBar(strip2, window2, Side::Right, 1.0f, kBarDouble, true);
  EXPECT_EQ(strip2.ops.back(), (Op{Op::Rectangle, cellBox(Side::Right, 8), kRedInk}));
  EXPECT_EQ(window2.ops, (std::vector<Op>{{Op::Stretch, {0, 0, 102, 28}, kStrip, {0, 0, 51, 14}}}));
}

// The bar path redraws every cell and the strip even when the level is unchanged, while the full
// path draws nothing in that case.
TEST(VisDigital, BarModeDrawsEveryFrameEvenWhenUnchanged) {
  FakeCanvas strip, window;
  drawLevel(strip, window, Side::Right, 0.3f, 0.3f, kBar, false);
  EXPECT_EQ(strip.ops.size(), 8u);
  EXPECT_EQ(window.ops.size(), 1u);
  FakeCanvas fullStrip, fullWindow;
  drawLevel(fullStrip, fullWindow, Side::Right, 0.3f, 0.3f, kFull, false);
  EXPECT_TRUE(fullStrip.ops.empty());
  EXPECT_TRUE(fullWindow.ops.empty());
}

// Full geometries show only the panel. Bar geometries also repaint all eight cells unlit on the
// strip before showing it. In every case both stored previous levels end at zero.
TEST(VisDigital, PaintShowsTheBarePictureAndResetsBothPreviousLevels) {
  const struct {
    Geometry g;
    bool doubled;
    Op background;
    size_t cells;
  } cases[] = {
      {kFull, false, {Op::Copy, {0, 0, 51, 116}, kPanel, {0, 0, 51, 116}}, 0},
      {kFullDouble, true, {Op::Stretch, {0, 0, 102, 232}, kPanel, {0, 0, 51, 116}}, 0},
      {kBar, false, {Op::Copy, {0, 0, 51, 14}, kStrip, {0, 0, 51, 14}}, 8},
      {kBarDouble, true, {Op::Stretch, {0, 0, 102, 28}, kStrip, {0, 0, 51, 14}}, 8},
  };
  for (const auto& c : cases) {
    SpeakerState state;
    state.setPrevious(Slot::Left, 0.7f);
    state.setPrevious(Slot::Right, 0.9f);
    FakeCanvas strip, window;
    paintSpeaker(strip, window, Side::Right, c.g, c.doubled, state);
    EXPECT_EQ(state.previous(Slot::Left), 0.0f);
    EXPECT_EQ(state.previous(Slot::Right), 0.0f);
    EXPECT_EQ(window.ops, std::vector<Op>{c.background});
    ASSERT_EQ(strip.ops.size(), c.cells);
    for (const Op& op : strip.ops) EXPECT_EQ(op.source, kUnlitInk);
  }
}

}  // namespace
