// Analog Speakers' drawing decisions: the gradients' bands, the bar's blocks and columns.
#include <gtest/gtest.h>

#include "boomvis/core/Analog.h"
#include "boomvis/tests/FakeCanvas.h"

using namespace vis;
using namespace vis::analog;
using vis_test::FakeCanvas;
using vis_test::Op;

namespace {

constexpr Geometry kBar = {51, 14};

// Each band is three rows high, so 95 rows make 31 full bands and a 32nd cut to rows 93 to 95. The
// colour starts at the second colour, 255, and moves 5 per band toward the first. Band 30 is 255 -
// 150 = 105, and band 31 lands exactly on 100.
TEST(VisAnalog, VerticalGradientOfTheFirstFade) {
  FakeCanvas picture;
  drawVerticalGradient(picture, {100, 0, 0}, {255, 0, 0}, {0, 0, 35, 95});
  ASSERT_EQ(picture.ops.size(), 32u);  // bands 0 to 31, the last one cut
  for (size_t k = 0; k < picture.ops.size(); ++k) {
    const Op& band = picture.ops[k];
    EXPECT_EQ(band.kind, Op::Fill);
    EXPECT_EQ(band.to, (Rect{0, static_cast<int32_t>(3 * k), 35,
                             std::min(static_cast<int32_t>(3 * k + 3), 95)})) << k;
    EXPECT_EQ(band.colour, (Color{static_cast<uint8_t>(255 - 5 * k), 0, 0})) << k;
  }
  EXPECT_EQ(picture.ops[0].colour, (Color{255, 0, 0}));
  EXPECT_EQ(picture.ops[30].colour, (Color{105, 0, 0}));
  EXPECT_EQ(picture.ops[31].colour, (Color{100, 0, 0}));
  EXPECT_EQ(picture.ops[31].to, (Rect{0, 93, 35, 95}));
}

// Horizontal bands are three columns wide: 47 columns give 16 bands, the last cut to 45 to 47.
// Unlike the vertical fade, the colour starts at the first colour, 100, and steps +10 per band. It
// ends at 250 and never reaches 255.
TEST(VisAnalog, HorizontalGradientStepsByTenFromTheStartColour) {
  FakeCanvas picture;
  drawHorizontalGradient(picture, {100, 0, 0}, {255, 0, 0}, {0, 0, 47, 9});
  ASSERT_EQ(picture.ops.size(), 16u);
  for (size_t k = 0; k < 16; ++k) {
    EXPECT_EQ(picture.ops[k].to, (Rect{static_cast<int32_t>(3 * k), 0,
                                       std::min(static_cast<int32_t>(3 * k + 3), 47), 9}));
    EXPECT_EQ(picture.ops[k].colour, (Color{static_cast<uint8_t>(100 + 10 * k), 0, 0})) << k;
  }
  EXPECT_EQ(picture.ops[15].colour, (Color{250, 0, 0}));
}

// The gradient is placed inside the given box: band 0 starts at its top-left corner (19, 26).
// Starting from {30, 225, 7} with steps of -1, +1 and 0, band 30 arrives at {0, 255, 7}. Band 31
// would be {-1, 256, 7}, which is clamped per component back to {0, 255, 7}.
TEST(VisAnalog, GradientsKeepTheirPlaceAndEachComponentInRange) {
  FakeCanvas preview;
  drawVerticalGradient(preview, {0, 255, 0}, {30, 225, 7}, {19, 26, 54, 121});
  ASSERT_EQ(preview.ops.size(), 32u);
  EXPECT_EQ(preview.ops[0].to, (Rect{19, 26, 54, 29}));
  EXPECT_EQ(preview.ops[30].colour, (Color{0, 255, 7}));   // steps -1, +1, 0
  EXPECT_EQ(preview.ops[31].colour, (Color{0, 255, 7}));   // -1 and 256 held at the ends
  // Ten rows give ten one-row bands, so the band count is bounded by the rows rather than always
  // 32.
  FakeCanvas low;
  drawVerticalGradient(low, {0, 0, 0}, {255, 255, 255}, {0, 0, 10, 10});
  EXPECT_EQ(low.ops.size(), 10u);  // rows of one: the bands still come to an end
}

TEST(VisAnalog, FullModeBarRisesFromTheGradientAndFallsBackToTheWell) {
  const struct {
    float level, previous;
    bool doubled;
    Op op;
  } cases[] = {
      {1.0f, 0.0f, false, {Op::Copy, {9, 11, 43, 106}, kGradient, {0, 0, 34, 95}}},
      {0.5f, 0.0f, false, {Op::Copy, {9, 59, 43, 106}, kGradient, {0, 48, 34, 95}}},
      {0.632f, 0.5f, false, {Op::Copy, {9, 46, 43, 59}, kGradient, {0, 35, 34, 48}}},
      {0.211f, 0.632f, false, {Op::Copy, {9, 46, 43, 86}, kPanel, {9, 46, 43, 86}}},
      {1.0f, 0.0f, true, {Op::Stretch, {18, 22, 86, 212}, kGradient, {0, 0, 34, 95}}},
      {0.211f, 0.632f, true, {Op::Stretch, {18, 92, 86, 172}, kPanel, {9, 46, 43, 86}}},
  };
  for (const auto& c : cases) {
    FakeCanvas window;
    drawLevelFull(window, c.level, c.previous, c.doubled);
    EXPECT_EQ(window.ops, std::vector<Op>{c.op}) << c.level << " after " << c.previous;
  }
  // Both 0.5 and 0.501 truncate to 47 rows, so no row changes and nothing may be drawn.
  FakeCanvas unchanged;
  drawLevelFull(unchanged, 0.5f, 0.501f, false);  // both 47
  EXPECT_TRUE(unchanged.ops.empty());
}

// On the right speaker, columns grow rightward from x = 3; on the left, they grow leftward from x
// = 47. In both cases column j copies gradient column j, rows 0 to 9, into rows 3 to 12. Levels
// 0.1, 0.05 and 0.03 give four, two and one columns.
TEST(VisAnalog, BarModeGrowsOutwardColumnByColumn) {
  FakeCanvas right, left;
  drawLevelBar(right, Side::Right, 0.1f, 0.0f, false);  // four columns
  drawLevelBar(left, Side::Left, 0.1f, 0.0f, false);
  ASSERT_EQ(right.ops.size(), 4u);
  ASSERT_EQ(left.ops.size(), 4u);
  for (int j = 0; j < 4; ++j) {
    EXPECT_EQ(right.ops[j], (Op{Op::Copy, {3 + j, 3, 4 + j, 12}, kGradient, {j, 0, j + 1, 9}}));
    EXPECT_EQ(left.ops[j], (Op{Op::Copy, {47 - j, 3, 48 - j, 12}, kGradient, {j, 0, j + 1, 9}}));
  }
  // When the bar falls, the lost columns are restored from the strip picture at their own place.
  // They are restored outermost first as seen from the player: 47, then 46.
  FakeCanvas falling;
  drawLevelBar(falling, Side::Left, 0.0f, 0.05f, false);  // two columns back to the strip
  EXPECT_EQ(falling.ops, (std::vector<Op>{
                             {Op::Copy, {47, 3, 48, 12}, kStrip, {47, 3, 48, 12}},
                             {Op::Copy, {46, 3, 47, 12}, kStrip, {46, 3, 47, 12}},
                         }));
  // At double size one column becomes 2 wide and 18 high, rows 6 to 24. The mirrored left column
  // 47 lands at 94 to 96.
  FakeCanvas doubled;
  drawLevelBar(doubled, Side::Right, 0.03f, 0.0f, true);  // one column, 2 x 18
  EXPECT_EQ(doubled.ops, (std::vector<Op>{{Op::Stretch, {6, 6, 8, 24}, kGradient, {0, 0, 1, 9}}}));
  FakeCanvas mirrored;
  drawLevelBar(mirrored, Side::Left, 0.0f, 0.03f, true);
  EXPECT_EQ(mirrored.ops, (std::vector<Op>{{Op::Stretch, {94, 6, 96, 24}, kStrip, {47, 3, 48, 12}}}));
}

// A paint shows only the bare background: the panel for full geometries, the strip for the bar. It
// zeroes both stored previous levels so that the next level is drawn up from nothing.
TEST(VisAnalog, PaintShowsTheBarePictureAndResetsThePreviousLevels) {
  const struct {
    Geometry g;
    bool doubled;
    Op op;
  } cases[] = {
      {{51, 116}, false, {Op::Copy, {0, 0, 51, 116}, kPanel, {0, 0, 51, 116}}},
      {{102, 232}, true, {Op::Stretch, {0, 0, 102, 232}, kPanel, {0, 0, 51, 116}}},
      {kBar, false, {Op::Copy, {0, 0, 51, 14}, kStrip, {0, 0, 51, 14}}},
  };
  for (const auto& c : cases) {
    SpeakerState state;
    state.setPrevious(Slot::Left, 0.4f);
    state.setPrevious(Slot::Right, 0.6f);
    FakeCanvas window;
    paintSpeaker(window, c.g, c.doubled, state);
    EXPECT_EQ(window.ops, std::vector<Op>{c.op});
    EXPECT_EQ(state.previous(Slot::Left), 0.0f);
    EXPECT_EQ(state.previous(Slot::Right), 0.0f);
  }
}

// Fades cycle 0, 1, 2, 3 and then back to 0, so four steps from any start return to it.
TEST(VisAnalog, FourStepsReturnToTheFadeInUse) {
  EXPECT_EQ(nextFade(0), 1);
  EXPECT_EQ(nextFade(2), 3);
  EXPECT_EQ(nextFade(3), 0);
  for (int start = 0; start < 4; ++start) {
    EXPECT_EQ(nextFade(nextFade(nextFade(nextFade(start)))), start);
  }
}

}  // namespace
