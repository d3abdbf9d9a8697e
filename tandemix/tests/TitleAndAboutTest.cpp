// The gradient title bar's band, fade and text rules, and the about box's label layout.
#include <gtest/gtest.h>

#include "tandemix/core/AboutLayout.h"
#include "tandemix/core/CaptionBand.h"

namespace {

// The main window's frame at the classic metrics: sizing frame 4, caption 18 + 1, buttons 18.
CaptionFrame MainWindow(int width) {
  CaptionFrame f;
  f.windowWidth = width;
  f.systemMenu = true;
  f.sizeBoxes = true;
  f.frameWidth = 4;
  f.frameHeight = 4;
  f.captionHeight = 18;
  f.buttonWidth = 18;
  return f;
}

// For width 496 the band runs from 4 + 18 = 22 to 496 - 4 - 54 - 4 = 434, and from the frame top 4
// down to 22. Dropping the system menu removes the icon and one button. Dropping the size boxes
// leaves only the close box.
TEST(CaptionBand, LiesBetweenTheIconAndTheButtons) {
  CaptionFrame noMenu = MainWindow(496);
  noMenu.systemMenu = false;
  CaptionFrame menuOnly = MainWindow(496);
  menuOnly.sizeBoxes = false;
  const struct {
    const char* behaviour;
    CaptionFrame frame;
    CaptionRect band;
  } cases[] = {
      {"icon and three buttons", MainWindow(496), {4 + 18, 4, 496 - 4 - 3 * 18 - 4, 4 + 18}},
      {"no system menu: no icon, two buttons", noMenu, {4, 4, 496 - 4 - 2 * 18 - 4, 4 + 18}},
      {"system menu only: icon and close box", menuOnly, {4 + 18, 4, 496 - 4 - 18 - 4, 4 + 18}},
  };
  for (const auto& c : cases) {
    const std::optional<CaptionRect> band = CaptionBand(c.frame);
    ASSERT_TRUE(band) << c.behaviour;
    EXPECT_EQ(*band, c.band) << c.behaviour;
  }
}

TEST(CaptionBand, NoneWhenTheWindowIsTooNarrow) {
  // 4 + 18 on the left, 4 + 54 + 4 on the right: 84 pixels leave nothing between.
  EXPECT_FALSE(CaptionBand(MainWindow(84)));
  EXPECT_FALSE(CaptionBand(MainWindow(10)));
  // At 85 the right edge is 85 - 62 = 23 against a left edge of 22, so one pixel remains.
  const std::optional<CaptionRect> one = CaptionBand(MainWindow(85));
  ASSERT_TRUE(one);
  EXPECT_EQ(one->width(), 1);
}

// With kCaptionBands at 256 (the white loop below implies it), the widths 255, 256 and 257 sit
// either side of the strip count. Narrower bands must leave some strips empty, and the non-empty
// ones must still tile the band exactly from left to right.
TEST(CaptionFade, StripsCoverTheBandWithoutGapsOrOverlaps) {
  for (int width : {1, 100, 255, 256, 257, 406, 1000}) {
    const CaptionRect band = {22, 4, 22 + width, 22};
    int next = band.left;
    int drawn = 0;
    for (int i = 0; i < kCaptionBands; ++i) {
      const CaptionRect strip = FadeStrip(band, i);
      EXPECT_EQ(strip.top, band.top);
      EXPECT_EQ(strip.bottom, band.bottom);
      // Empty strips are skipped rather than checked for position, since a narrow band cannot give
      // every strip a pixel.
      if (strip.right <= strip.left) continue;
      EXPECT_EQ(strip.left, next) << "width " << width << ", strip " << i;
      next = strip.right;
      ++drawn;
    }
    // Reaching band.right proves that the last drawn strip closes the band, so no pixels are left
    // unfilled at the right end.
    EXPECT_EQ(next, band.right) << "width " << width;
    EXPECT_EQ(drawn, std::min(width, kCaptionBands)) << "width " << width;
  }
}

TEST(CaptionFade, RunsFromBlackToTheCaptionColour) {
  const CaptionColour caption = {10, 36, 106};
  // Each part is scaled by i / 255 with truncation. At 128, for example, 10 → 5, 36 → 18 and 106 →
  // 53.
  EXPECT_EQ(FadeColour(caption, 0), (CaptionColour{0, 0, 0}));
  EXPECT_EQ(FadeColour(caption, kCaptionBands - 1), caption);
  // Halfway, each part is its share of the way, the fraction dropped.
  EXPECT_EQ(FadeColour(caption, 128), (CaptionColour{10 * 128 / 255, 36 * 128 / 255, 106 * 128 / 255}));
  // With white as the caption colour, strip i must come out as grey level i, which checks every
  // step of the ramp.
  const CaptionColour white = {255, 255, 255};
  for (int i = 0; i < kCaptionBands; ++i) {
    EXPECT_EQ(FadeColour(white, i), (CaptionColour{uint8_t(i), uint8_t(i), uint8_t(i)}));
  }
}

TEST(CaptionText, DarkTextTurnsWhiteOnTheFadeOnly) {
  const struct {
    CaptionColour system;
    TGradientMode mode;
    CaptionColour shown;
  } cases[] = {
      {{0, 0, 0}, geSmart, {255, 255, 255}},
      {{127, 128, 128}, geSmart, {255, 255, 255}},  // 383: below half
      {{128, 128, 128}, geSmart, {128, 128, 128}},  // 384: half and over stay
      {{255, 255, 255}, geSmart, {255, 255, 255}},
      {{0, 0, 0}, geNever, {0, 0, 0}},
      {{200, 200, 0}, geSmart, {200, 200, 0}},
  };
  // Under geSmart a text colour whose parts sum below 384 (half of 3 × 255) is shown white. At 384
  // or above it stays, as 200 + 200 + 0 = 400 does. geNever never changes it.
  for (const auto& c : cases) {
    EXPECT_EQ(CaptionTextColour(c.system, c.mode), c.shown)
        << int(c.system.red) << "," << int(c.system.green) << "," << int(c.system.blue);
  }
}

TEST(CaptionText, PartsAndTheirSeparator) {
  using Texts = std::vector<std::string>;
  const auto texts = [](const std::vector<CaptionPart>& parts) {
    Texts t;
    for (const CaptionPart& p : parts) t.push_back(p.text);
    return t;
  };
  EXPECT_EQ(texts(CaptionParts("", "Tandemix v2.00", "Tandemix ")),
            (Texts{"Tandemix v2.00", " - ", "Tandemix "}));
  EXPECT_EQ(texts(CaptionParts("", "Tandemix v2.00", "")), (Texts{"Tandemix v2.00"}));
  EXPECT_EQ(texts(CaptionParts("", "", "Tandemix ")), (Texts{"Tandemix "}));
  // A non-empty first argument becomes a bold-italic prefix with a trailing space. The " - "
  // separator appears only when both the second and third texts are present.
  EXPECT_EQ(texts(CaptionParts("quenby", "App", "Doc")), (Texts{"quenby ", "App", " - ", "Doc"}));
  const std::vector<CaptionPart> parts = CaptionParts("quenby", "App", "Doc");
  EXPECT_TRUE(parts[0].bold && parts[0].italic);
  EXPECT_TRUE(parts[1].bold && !parts[1].italic);
  EXPECT_FALSE(parts[2].bold || parts[3].bold || parts[3].italic);
}

TEST(AboutLayout, LabelsHugTheirTextsInTheirCorners) {
  AboutTexts texts;
  texts.credits = {220, 13};
  texts.version = {70, 13};
  texts.address = {190, 13};
  texts.email = {150, 13};
  // The box is 412 by 240 with an 8-pixel margin, and OK is 75 by 25 in the bottom-right corner.
  // Rows stack 13 + 3 apart, so for example the version top is 240 - 8 - 16 - 13 = 203.
  const TAboutLayout l = ComputeAboutLayout(texts);
  const struct {
    const char* name;
    TRect got, expected;
  } cases[] = {
      {"OK", l.ok, {412 - 75 - 8, 240 - 25 - 8, 75, 25}},
      {"credits at the bottom left", l.credits, {8, 240 - 8 - 13, 220, 13}},
      {"version above the credits", l.version, {8, 240 - 8 - 16 - 13, 70, 13}},
      {"web address above OK", l.address, {412 - 8 - 190, 240 - 25 - 16 - 13, 190, 13}},
      {"mail above the web address", l.email, {412 - 8 - 150, 240 - 25 - 16 - 16 - 13, 150, 13}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.got.left, c.expected.left) << c.name;
    EXPECT_EQ(c.got.top, c.expected.top) << c.name;
    EXPECT_EQ(c.got.width, c.expected.width) << c.name;
    EXPECT_EQ(c.got.height, c.expected.height) << c.name;
  }
  // The links end where OK ends, and nothing overlaps OK.
  EXPECT_EQ(l.address.right(), l.ok.right());
  EXPECT_EQ(l.email.right(), l.ok.right());
  EXPECT_LE(l.address.bottom(), l.ok.top);
}

TEST(AboutLayout, EachRowMovesWithItsOwnTextHeight) {
  AboutTexts texts;
  texts.credits = {10, 20};
  texts.version = {10, 15};
  texts.address = {10, 20};
  texts.email = {10, 15};
  // An upper row's bottom sits its own height plus 3 above the bottom of the row beneath it. Here
  // the version bottom is 232 - 18 = 214, even though the credits are 20 high. The address bottom
  // stays 16 above OK's top, whatever its own height.
  const TAboutLayout l = ComputeAboutLayout(texts);
  EXPECT_EQ(l.credits.bottom(), 240 - 8);
  EXPECT_EQ(l.version.bottom(), 240 - 8 - (15 + 3));
  EXPECT_EQ(l.address.bottom(), 240 - 25 - 16);
  EXPECT_EQ(l.email.bottom(), 240 - 25 - 16 - (15 + 3));
}

}  // namespace
