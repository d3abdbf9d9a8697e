// "plugin.ini" through the platform's profile functions on a real file: every key of every
// module with text that is no number, negative, too big for 32 bits, empty or missing.
#include <gtest/gtest.h>
#include <windows.h>

#include <climits>
#include <fstream>
#include <string>

#include "boomvis/core/Settings.h"
#include "boomvis/tests/BoomvisTestSupport.h"
#include "boomvis/win32/IniSettingsStore.h"

using namespace vis;

namespace {

const char* const kComponents[] = {"Red", "Green", "Blue"};

// Every key of the file, each with the same text.
std::string EveryKey(const std::string& v) {
  std::string text = "[Digital]\r\nFallOff=" + v + "\r\nAmplitude=" + v + "\r\nLog=" + v + "\r\n";
  text += "[Analog]\r\nFallOff=" + v + "\r\nColor Fade=" + v + "\r\nAmplitude=" + v +
          "\r\nLog=" + v + "\r\n";
  for (int fade = 0; fade < kFadeCount; ++fade) {
    text += "[Analog Color " + std::to_string(fade) + "]\r\n";
    for (const char* role : {"Start", "Finish"}) {
      for (const char* c : kComponents) text += std::string(c) + role + "=" + v + "\r\n";
    }
  }
  text += "[Woofer and Tweeter]\r\nFallOff=" + v + "\r\nSplit=" + v + "\r\nAmplitude=" + v +
          "\r\nLog=" + v + "\r\n";
  for (const char* role : {"Low", "High"}) {
    for (const char* c : kComponents) text += std::string(c) + role + "=" + v + "\r\n";
  }
  text += "[Glow]\r\nFallOff=" + v + "\r\nAmplitude=" + v + "\r\nLog=" + v + "\r\n";
  for (const char* role : {"Low", "High"}) {
    for (const char* c : kComponents) text += std::string(c) + role + "=" + v + "\r\n";
  }
  return text;
}

constexpr Color kBlack = {0, 0, 0};

TEST(BoomvisIniFile, EveryKeyFallsBackFromTextThatIsNoUsableNumber) {
  const struct {
    const char* behaviour;
    const char* text;  // nullptr: no file at all
    int32_t log;       // "Log" accepts any number
    bool componentsZero;  // else every colour keeps its default
  } cases[] = {
      {"no file", nullptr, 1, false},
      {"empty values", "", 1, false},
      // The profile reader reads text without a digit as 0: in range for a colour component,
      // "Log" and "Color Fade" (whose default it is), the default for the others.
      {"text that is no number", "abc", 0, true},
      {"negative", "-5", -5, false},
      {"too big for 32 bits", "99999999999", INT32_MAX, false},
      // 2^32 + 9: the platform's own integer reader wraps this around to 9, which every range
      // would accept.
      {"2^32 + 9", "4294967305", INT32_MAX, false},
      // The platform's reader makes this -1.
      {"2^32 - 1 in hex", "0xFFFFFFFF", INT32_MAX, false},
  };
  boomvis_test::EmptyFolder folder;
  int files = 0;
  for (const auto& c : cases) {
    // A file of its own each time: the profile functions keep a file they read in memory for
    // as long as its size and time look the same.
    const std::string path = folder.Path() + "\\plugin" + std::to_string(++files) + ".ini";
    if (c.text) std::ofstream(path, std::ios::binary) << EveryKey(c.text);
    const IniSettingsStore store(path);
    const struct {
      ModuleKind kind;
      int32_t fallOff;
    } modules[] = {{ModuleKind::Digital, 9}, {ModuleKind::Analog, 6},
                   {ModuleKind::WooferTweeter, 10}, {ModuleKind::Glow, 9}};
    for (const auto& m : modules) {
      const ModuleSettings s = loadSettings(m.kind, store);
      const std::string where = std::string(c.behaviour) + ", " + traitsOf(m.kind).descriptionText;
      EXPECT_EQ(s.level.fallOff, m.fallOff) << where;
      EXPECT_EQ(s.level.amplitude, 50) << where;
      EXPECT_EQ(s.level.logScale, c.log) << where;
      if (m.kind == ModuleKind::Analog) {
        EXPECT_EQ(s.fadeIndex, 0) << where;
      }
      if (m.kind == ModuleKind::WooferTweeter) {
        EXPECT_EQ(s.split, 72) << where;
      }
      if (m.kind == ModuleKind::Glow) {
        EXPECT_EQ(s.lowColor, kBlack) << where;
        EXPECT_EQ(s.highColor, c.componentsZero ? kBlack : (Color{255, 255, 0})) << where;
      }
    }
    for (int fade = 0; fade < kFadeCount; ++fade) {
      const ColorFade read = readColorFade(store, fade);
      const ColorFade expected =
          c.componentsZero ? ColorFade{kBlack, kBlack} : defaultColorFade(fade);
      EXPECT_EQ(read.startColor, expected.startColor) << c.behaviour << ", fade " << fade;
      EXPECT_EQ(read.finishColor, expected.finishColor) << c.behaviour << ", fade " << fade;
    }
    EXPECT_EQ(readCircleColor(store, Circle::Woofer),
              c.componentsZero ? kBlack : (Color{255, 255, 0}))
        << c.behaviour;
    EXPECT_EQ(readCircleColor(store, Circle::Tweeter),
              c.componentsZero ? kBlack : (Color{255, 0, 0}))
        << c.behaviour;
    DeleteFileA(path.c_str());
  }
}

// The file is really read: numbers in range are taken as they are, in any base the platform's
// reader knows, and one out of range is not.
TEST(BoomvisIniFile, NumbersInTheirRangesAreTaken) {
  boomvis_test::EmptyFolder folder;
  int files = 0;
  for (const char* twelve : {" 12", "0xc", "0o14", "0b1100"}) {
    // A file of its own each time: the profile functions keep a file they read in memory for
    // as long as its size and time look the same.
    const std::string path = folder.Path() + "\\plugin" + std::to_string(++files) + ".ini";
    std::ofstream(path, std::ios::binary) << EveryKey(twelve);
    const IniSettingsStore store(path);
    const ModuleSettings woofer = loadSettings(ModuleKind::WooferTweeter, store);
    EXPECT_EQ(woofer.level.fallOff, 12) << twelve;
    EXPECT_EQ(woofer.level.amplitude, 12) << twelve;
    EXPECT_EQ(woofer.level.logScale, 12) << twelve;
    EXPECT_EQ(woofer.split, 12) << twelve;
    EXPECT_EQ(loadSettings(ModuleKind::Analog, store).fadeIndex, 0) << twelve;  // 0 to 3 only
    EXPECT_EQ(loadSettings(ModuleKind::Glow, store).highColor, (Color{12, 12, 12})) << twelve;
    EXPECT_EQ(readColorFade(store, 3).finishColor, (Color{12, 12, 12})) << twelve;
    EXPECT_EQ(readCircleColor(store, Circle::Tweeter), (Color{12, 12, 12})) << twelve;
    DeleteFileA(path.c_str());
  }
}

}  // namespace
