// The settings sheets' pages per module and the colours chosen on them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "boomvis/core/SettingsSheets.h"
#include "boomvis/tests/FakeSettingsStore.h"

using namespace vis;

namespace {

// Each case pairs a module kind with its dialog caption and its page ids in order. Digital has
// only the shared page, while every other kind puts its own page first. Digital's caption also
// differs from the other three.
TEST(VisSheets, EachModulesOwnPageComesBeforeTheGeneralPage) {
  const struct {
    ModuleKind kind;
    std::string caption;
    std::vector<int> pages;
  } cases[] = {
      {ModuleKind::Digital, "Vantu Speakers v1.0", {130}},
      {ModuleKind::Analog, "Vantu Speakers v1.01", {122, 130}},
      {ModuleKind::WooferTweeter, "Vantu Speakers v1.01", {107, 130}},
      {ModuleKind::Glow, "Vantu Speakers v1.01", {126, 130}},
  };
  for (const auto& c : cases) {
    const SheetLayout layout = sheetLayout(c.kind);
    EXPECT_EQ(layout.caption, c.caption);
    // `layout.pages` is an array with a separate count, so it is copied into a vector to compare
    // the whole sequence, order included.
    EXPECT_EQ(std::vector<int>(layout.pages, layout.pages + layout.pageCount), c.pages);
  }
}

// The colour dialog opens with the colour from where the module keeps it, and its answer goes
// back there: Cancel answers the colour it opened with, which is written all the same.
TEST(VisSheets, ChosenColoursGoWhereEachModuleKeepsThem) {
  // The three components differ, so a key written with another channel's value would show in
  // `written`.
  const Color picked = {12, 34, 56};
  const struct {
    SheetColor which;
    Color before;  // nothing in the file: the defaults
    std::vector<std::string> written;
    // This is the picture `needsArt` refers to. Fade colours use their fade index, the woofer uses
    // 0 and the tweeter uses 1.
    int artIndex;
  } cases[] = {
      {{SheetColor::FadeStart, 0},
       {100, 0, 0},
       {"Analog Color 0/RedStart=12", "Analog Color 0/GreenStart=34",
        "Analog Color 0/BlueStart=56"},
       0},
      {{SheetColor::FadeFinish, 2},
       {0, 0, 255},
       {"Analog Color 2/RedFinish=12", "Analog Color 2/GreenFinish=34",
        "Analog Color 2/BlueFinish=56"},
       2},
      {{SheetColor::Woofer, 0},
       {255, 255, 0},
       {"Woofer and Tweeter/RedLow=12", "Woofer and Tweeter/GreenLow=34",
        "Woofer and Tweeter/BlueLow=56"},
       0},
      {{SheetColor::Tweeter, 0},
       {255, 0, 0},
       {"Woofer and Tweeter/RedHigh=12", "Woofer and Tweeter/GreenHigh=34",
        "Woofer and Tweeter/BlueHigh=56"},
       1},
  };
  for (const auto& c : cases) {
    // A fresh store and fresh settings for each case mean `written` holds only this case's three
    // keys, and `before` reads an empty file.
    FakeStore file;
    // Analog defaults serve every case here, including the woofer and tweeter colours.
    ModuleSettings settings = defaultSettings(ModuleKind::Analog);
    EXPECT_EQ(currentColor(c.which, settings, file), c.before);
    keepColor(c.which, picked, settings, file);
    EXPECT_EQ(file.written, c.written);
    EXPECT_EQ(currentColor(c.which, settings, file), picked);
    // Every colour in these cases needs its art redrawn; the Glow colours below do not.
    EXPECT_TRUE(c.which.needsArt());
    EXPECT_EQ(c.which.artIndex(), c.artIndex);
  }
}

TEST(VisSheets, ACancelledFadeColourRewritesItsThreeKeysWithTheirValues) {
  FakeStore file;
  file.Set("Analog Color 1", "RedFinish", "7");
  // BlueFinish is left unset and reads as its default, 0.
  file.Set("Analog Color 1", "GreenFinish", "300");  // out of range: its own default, 255
  ModuleSettings settings = defaultSettings(ModuleKind::Analog);
  const SheetColor to = {SheetColor::FadeFinish, 1};
  const Color offered = currentColor(to, settings, file);
  EXPECT_EQ(offered, (Color{7, 255, 0}));
  // Writing back the offered colour, as a cancel does, stores 255 over the out-of-range 300 and
  // writes BlueFinish even though it was never in the file.
  keepColor(to, offered, settings, file);
  EXPECT_EQ(file.written, (std::vector<std::string>{"Analog Color 1/RedFinish=7",
                                                    "Analog Color 1/GreenFinish=255",
                                                    "Analog Color 1/BlueFinish=0"}));
}

TEST(VisSheets, GlowColoursStayInMemoryUntilSaved) {
  FakeStore file;
  file.Set("Glow", "RedHigh", "1");  // read at load only, not when the sheet offers the colour
  ModuleSettings settings = defaultSettings(ModuleKind::Glow);
  settings.lowColor = {9, 8, 7};
  const SheetColor low = {SheetColor::GlowLow, 0};
  const SheetColor high = {SheetColor::GlowHigh, 0};
  EXPECT_EQ(currentColor(low, settings, file), (Color{9, 8, 7}));
  // The high colour comes from the settings' defaults, not from RedHigh=1 in the file.
  EXPECT_EQ(currentColor(high, settings, file), (Color{255, 255, 0}));
  keepColor(low, {1, 2, 3}, settings, file);
  keepColor(high, {4, 5, 6}, settings, file);
  // Glow colours reach the file only through `saveSettings`, which writes them after Log.
  EXPECT_TRUE(file.written.empty());
  EXPECT_EQ(settings.lowColor, (Color{1, 2, 3}));
  EXPECT_EQ(settings.highColor, (Color{4, 5, 6}));
  EXPECT_FALSE(low.needsArt());
  EXPECT_FALSE(high.needsArt());
}

}  // namespace
