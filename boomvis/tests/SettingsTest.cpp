// "plugin.ini": defaults, accepted ranges, write orders, colour keys and the file's path.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "boomvis/core/Settings.h"
#include "boomvis/tests/FakeSettingsStore.h"

using namespace vis;

namespace {

// FallOff defaults differ by kind, while amplitude 50 and log 1 are shared by all four.
TEST(VisSettings, DefaultsWithoutAFile) {
  const FakeStore empty;
  const struct {
    ModuleKind kind;
    int32_t fallOff;
  } cases[] = {{ModuleKind::Digital, 9}, {ModuleKind::Analog, 6},
               {ModuleKind::WooferTweeter, 10}, {ModuleKind::Glow, 9}};
  for (const auto& c : cases) {
    const ModuleSettings s = loadSettings(c.kind, empty);
    EXPECT_EQ(s.level.fallOff, c.fallOff);
    EXPECT_EQ(s.level.amplitude, 50);
    EXPECT_EQ(s.level.logScale, 1);
  }
  const ModuleSettings glow = loadSettings(ModuleKind::Glow, empty);
  EXPECT_EQ(glow.lowColor, (Color{0, 0, 0}));
  EXPECT_EQ(glow.highColor, (Color{255, 255, 0}));
  EXPECT_EQ(loadSettings(ModuleKind::Analog, empty).fadeIndex, 0);
  EXPECT_EQ(loadSettings(ModuleKind::WooferTweeter, empty).split, 72);
}

TEST(VisSettings, ValuesOutsideTheirRangesLoadAsDefaults) {
  const struct {
    ModuleKind kind;
    const char* key;
    const char* text;
    int32_t ModuleSettings::*field;
    int32_t expected;
  } cases[] = {
      {ModuleKind::Digital, "FallOff", "25", nullptr, 9},
      {ModuleKind::Digital, "FallOff", "0", nullptr, 9},
      {ModuleKind::Analog, "FallOff", "25", nullptr, 6},
      {ModuleKind::WooferTweeter, "FallOff", "0", nullptr, 10},
      {ModuleKind::Glow, "FallOff", "-4", nullptr, 9},
      {ModuleKind::Glow, "FallOff", "24", nullptr, 24},
      {ModuleKind::Digital, "FallOff", "1", nullptr, 1},
      {ModuleKind::WooferTweeter, "Split", "575", &ModuleSettings::split, 72},
      {ModuleKind::WooferTweeter, "Split", "1", &ModuleSettings::split, 72},
      {ModuleKind::WooferTweeter, "Split", "574", &ModuleSettings::split, 574},
      {ModuleKind::WooferTweeter, "Split", "2", &ModuleSettings::split, 2},
      {ModuleKind::Analog, "Color Fade", "4", &ModuleSettings::fadeIndex, 0},
      {ModuleKind::Analog, "Color Fade", "-1", &ModuleSettings::fadeIndex, 0},
      {ModuleKind::Analog, "Color Fade", "3", &ModuleSettings::fadeIndex, 3},
  };
  for (const auto& c : cases) {
    FakeStore store;
    // The section is the kind's `descriptionText`, so WooferTweeter keys go under "Woofer and
    // Tweeter".
    store.Set(traitsOf(c.kind).descriptionText, c.key, c.text);
    const ModuleSettings s = loadSettings(c.kind, store);
    // From these cases, FallOff keeps 1 through 24 for every kind, Split keeps 2 through 574, and
    // Color Fade keeps 0 through 3. Anything else loads the kind's default.
    const int32_t got = c.field ? s.*c.field : s.level.fallOff;
    EXPECT_EQ(got, c.expected) << c.key << "=" << c.text;
  }
  const struct {
    const char* text;
    int32_t expected;
  } amplitudes[] = {{"100", 50}, {"0", 50}, {"99", 99}, {"1", 1}, {"x", 50},
                    {"4294967316", 50}};  // 2^32 + 20 does not wrap around to 20
  // Amplitude keeps 1 through 99. "x" parses as 0 and "4294967316" clamps to INT32_MAX; both are
  // out of range and so load as 50.
  for (const auto& a : amplitudes) {
    FakeStore store;
    store.Set("Digital", "Amplitude", a.text);
    EXPECT_EQ(loadSettings(ModuleKind::Digital, store).level.amplitude, a.expected) << a.text;
  }
  FakeStore anyLog;
  // Log has no range check, so any parsed value, even -7, is kept.
  anyLog.Set("Analog", "Log", "-7");
  EXPECT_EQ(loadSettings(ModuleKind::Analog, anyLog).level.logScale, -7);
}

// Each component is checked alone. RedHigh 256 falls back to 255, GreenHigh 7 stays, and BlueHigh
// is unset (0), giving {255,7,0}. For the low colour, GreenLow 255 is accepted because the upper
// end is inclusive, while BlueLow -1 falls back to 0.
TEST(VisSettings, AComponentOutOfRangeFallsBackToItsOwnDefault) {
  FakeStore store;
  store.Set("Glow", "RedHigh", "256");
  store.Set("Glow", "GreenHigh", "7");
  store.Set("Glow", "BlueLow", "-1");
  store.Set("Glow", "GreenLow", "255");
  const ModuleSettings glow = loadSettings(ModuleKind::Glow, store);
  EXPECT_EQ(glow.highColor, (Color{255, 7, 0}));
  EXPECT_EQ(glow.lowColor, (Color{0, 255, 0}));

  // Fade 2 defaults to {0,0,100} and {0,0,255}. RedStart 9 replaces only red in the start colour,
  // and BlueFinish 256 falls back to 255.
  store.Set("Analog Color 2", "BlueFinish", "256");
  store.Set("Analog Color 2", "RedStart", "9");
  const ColorFade fade = readColorFade(store, 2);
  EXPECT_EQ(fade.startColor, (Color{9, 0, 100}));
  EXPECT_EQ(fade.finishColor, (Color{0, 0, 255}));

  // The woofer defaults to {255,255,0}, so GreenLow 300 leaves it unchanged. The tweeter defaults
  // to {255,0,0}, and BlueHigh 40 gives {255,0,40}.
  store.Set("Woofer and Tweeter", "GreenLow", "300");
  store.Set("Woofer and Tweeter", "BlueHigh", "40");
  EXPECT_EQ(readCircleColor(store, Circle::Woofer), (Color{255, 255, 0}));
  EXPECT_EQ(readCircleColor(store, Circle::Tweeter), (Color{255, 0, 40}));
}

// Empty text returns the caller's default. Otherwise leading whitespace and one sign are skipped,
// then an optional lowercase 0x, 0o or 0b prefix, then digits up to the first one invalid for the
// base. No digits gives 0, and the result clamps to the int32 range.
TEST(VisSettings, AValuesTextReadsAsTheProfileReaderReadsIt) {
  const struct {
    const char* text;
    int32_t expected;
  } cases[] = {
      {"", 77},  // the default, as for a missing key
      {"12", 12},
      {"  12", 12},
      {"\t-12", -12},
      {"+12", 12},
      {"12abc", 12},
      {"1 2", 1},
      {"abc", 0},
      {"-", 0},
      // Base prefixes, lower case only, as the platform's reader takes them.
      {"0x10", 16},
      {"0xaF", 175},
      {"-0x10", -16},
      {"0o17", 15},
      {"0b101", 5},
      {"0X10", 0},
      {"0x", 0},
      {"0x1g", 1},
      {"0b2", 0},
      {"010", 10},
      {"0xFFFFFFFF", INT32_MAX},  // the platform's reader makes this -1
      {"0x7FFFFFFF", INT32_MAX},
      {"2147483647", INT32_MAX},
      {"-2147483648", INT32_MIN},
      // Past 32 bits: the nearest end, never a number wrapped around into a range.
      {"2147483648", INT32_MAX},
      {"4294967305", INT32_MAX},
      {"-2147483649", INT32_MIN},
      {"99999999999999999999999999999999999999", INT32_MAX},
      {"-99999999999999999999999999999999999999", INT32_MIN},
      {"000000000000000000000000000000000000005", 5},
  };
  // The default 77 matches no other case's result, so the empty-text case proves the default is
  // what comes back.
  for (const auto& c : cases) EXPECT_EQ(parseProfileInteger(c.text, 77), c.expected) << c.text;
}

// Each of the four fades starts at 100 and finishes at 255 in the same channels.
TEST(VisSettings, FadeDefaults) {
  const FakeStore empty;
  const ColorFade expected[] = {{{100, 0, 0}, {255, 0, 0}},
                                {{100, 100, 0}, {255, 255, 0}},
                                {{0, 0, 100}, {0, 0, 255}},
                                {{0, 100, 0}, {0, 255, 0}}};
  for (int fade = 0; fade < kFadeCount; ++fade) {
    EXPECT_EQ(readColorFade(empty, fade).startColor, expected[fade].startColor) << fade;
    EXPECT_EQ(readColorFade(empty, fade).finishColor, expected[fade].finishColor) << fade;
  }
}

// Every kind writes FallOff first, then its own key (Color Fade for Analog, Split for
// WooferTweeter), then Amplitude and Log. Glow then adds the low and the high colour, each in red,
// green, blue order.
TEST(VisSettings, SaveWritesEachModulesKeysInItsOrder) {
  const struct {
    ModuleKind kind;
    std::vector<std::string> order;
  } cases[] = {
      {ModuleKind::Digital, {"Digital/FallOff=3", "Digital/Amplitude=60", "Digital/Log=0"}},
      {ModuleKind::Analog,
       {"Analog/FallOff=3", "Analog/Color Fade=2", "Analog/Amplitude=60", "Analog/Log=0"}},
      {ModuleKind::WooferTweeter,
       {"Woofer and Tweeter/FallOff=3", "Woofer and Tweeter/Split=100",
        "Woofer and Tweeter/Amplitude=60", "Woofer and Tweeter/Log=0"}},
      {ModuleKind::Glow,
       {"Glow/FallOff=3", "Glow/Amplitude=60", "Glow/Log=0", "Glow/RedLow=1", "Glow/GreenLow=2",
        "Glow/BlueLow=3", "Glow/RedHigh=4", "Glow/GreenHigh=5", "Glow/BlueHigh=6"}},
  };
  for (const auto& c : cases) {
    ModuleSettings s = defaultSettings(c.kind);
    // The fields are fallOff, amplitude and logScale, as checked at 289–291.
    s.level = {3, 60, 0};
    s.fadeIndex = 2;
    s.split = 100;
    s.lowColor = {1, 2, 3};
    // Every field is set for every kind, so a key appearing under the wrong kind would break the
    // expected order.
    s.highColor = {4, 5, 6};
    FakeStore store;
    saveSettings(c.kind, s, store);
    EXPECT_EQ(store.written, c.order);
    // What was saved loads back.
    const ModuleSettings back = loadSettings(c.kind, store);
    EXPECT_EQ(back.level.fallOff, 3);
    EXPECT_EQ(back.level.amplitude, 60);
    EXPECT_EQ(back.level.logScale, 0);
  }
}

// FallOff 0, amplitude 100 and split 576 all lie outside the load ranges. `saveSettings` still
// writes them as they are, and loading replaces them with 10, 50 and 72.
TEST(VisSettings, SliderEndsAreSavedAndReplacedAtTheNextLoad) {
  ModuleSettings s = defaultSettings(ModuleKind::WooferTweeter);
  s.level = {0, 100, 1};
  s.split = 576;
  FakeStore store;
  saveSettings(ModuleKind::WooferTweeter, s, store);
  // `values` maps each (section, key) pair to the text last written.
  EXPECT_EQ(store.values[std::make_pair(std::string("Woofer and Tweeter"), std::string("Split"))], "576");
  const ModuleSettings back = loadSettings(ModuleKind::WooferTweeter, store);
  EXPECT_EQ(back.level.fallOff, 10);
  EXPECT_EQ(back.level.amplitude, 50);
  EXPECT_EQ(back.split, 72);
}

// Fade colours go to "Analog Color N" with a Start or Finish suffix. Circle colours go to "Woofer
// and Tweeter" with Low for the woofer and High for the tweeter.
TEST(VisSettings, ColourKeysAndSections) {
  FakeStore store;
  writeFadeColor(store, 3, FadeEnd::Finish, {10, 20, 30});
  writeCircleColor(store, Circle::Tweeter, {40, 50, 60});
  EXPECT_EQ(store.written,
            (std::vector<std::string>{
                "Analog Color 3/RedFinish=10", "Analog Color 3/GreenFinish=20",
                "Analog Color 3/BlueFinish=30", "Woofer and Tweeter/RedHigh=40",
                "Woofer and Tweeter/GreenHigh=50", "Woofer and Tweeter/BlueHigh=60"}));
  EXPECT_EQ(readColorFade(store, 3).finishColor, (Color{10, 20, 30}));
  EXPECT_EQ(readCircleColor(store, Circle::Tweeter), (Color{40, 50, 60}));
}

// The text after the last backslash is replaced by "plugin.ini". With no backslash the bare name
// comes back, and a leading backslash is kept.
TEST(VisSettings, FileLiesBesideThePlugin) {
  EXPECT_EQ(settingsPath("C:\\Program Files\\Winamp\\Plugins\\vis_boomvis.dll"),
            "C:\\Program Files\\Winamp\\Plugins\\plugin.ini");
  EXPECT_EQ(settingsPath("vis_boomvis.dll"), "plugin.ini");
  EXPECT_EQ(settingsPath(""), "plugin.ini");
  EXPECT_EQ(settingsPath("\\vis.dll"), "\\plugin.ini");
}

}  // namespace
