// Analog Speakers in the stand-in player: the bar's pixels in every size, and the fade that a
// click steps and saves.
#include <gtest/gtest.h>

#include <string>

#include "boomvis/tests/BoomvisTestSupport.h"

using namespace boomvis_test;

namespace {

constexpr int kAnalog = 1;
// All bins 8 on the logarithmic scale: ln 16 / ln 255 = 0.5004, a bar of 47 (full) or 23 (bar).
constexpr uint8_t kHalf = 8;

// The unlit well: a dot at odd columns of even rows, else black.
bool Unlit(COLORREF c) { return c == RGB(63, 64, 64) || c == RGB(0, 0, 0); }

TEST(BoomvisAnalog, BarFollowsTheLevelInEverySize) {
  PluginsFolder folder;
  Player player(folder, kAnalog);
  ASSERT_TRUE(player.Ready());
  ExpectBeside(player, 51);
  player.SetBins(255);
  ASSERT_TRUE(player.WaitFrames(3));
  for (HWND window : {player.Left(), player.Right()}) {
    const ScreenShot shot(window);
    EXPECT_EQ(Hex(shot.At(9, 11)), Hex(RGB(255, 0, 0)));    // band 0 at the top
    EXPECT_EQ(Hex(shot.At(42, 59)), Hex(RGB(175, 0, 0)));   // gradient row 48: band 16
    EXPECT_EQ(Hex(shot.At(20, 103)), Hex(RGB(105, 0, 0)));  // gradient row 92: band 30
    EXPECT_EQ(Hex(shot.At(20, 105)), Hex(RGB(100, 0, 0)));  // band 31, cut after two rows
    EXPECT_EQ(Hex(shot.At(43, 60)), Hex(RGB(64, 64, 64)));  // beside the well
  }
  // A drop to half: the rows above 59 come back from the well.
  player.SetBins(kHalf);
  ASSERT_TRUE(player.WaitFrames(10));
  for (HWND window : {player.Left(), player.Right()}) {
    const ScreenShot shot(window);
    EXPECT_EQ(Hex(shot.At(9, 59)), Hex(RGB(175, 0, 0)));
    EXPECT_EQ(Hex(shot.At(9, 58)), Hex(RGB(63, 64, 64)));
    EXPECT_EQ(Hex(shot.At(10, 58)), Hex(RGB(0, 0, 0)));
    EXPECT_TRUE(Unlit(shot.At(30, 11)));
  }
  player.SetSpectrum(kHalf, kHalf, 255, 255, 576);
  ASSERT_TRUE(player.WaitFrames(3));
  SaveScreenshot(player, "analog-full");

  ASSERT_TRUE(player.MovePlayer(240, 220, 550, 232));
  ExpectBeside(player, 102);
  ASSERT_TRUE(player.WaitFrames(3));
  const ScreenShot doubled(player.Left());
  EXPECT_EQ(Hex(doubled.At(18, 118)), Hex(RGB(175, 0, 0)));  // row 59 doubled
  EXPECT_EQ(Hex(doubled.At(85, 119)), Hex(RGB(175, 0, 0)));
  EXPECT_TRUE(Unlit(doubled.At(18, 117)));
  SaveScreenshot(player, "analog-double");

  ASSERT_TRUE(player.MovePlayer(200, 200, 275, 14));
  ExpectBeside(player, 51);
  ASSERT_TRUE(player.WaitFrames(3));
  const ScreenShot left(player.Left());
  EXPECT_EQ(Hex(left.At(47, 7)), Hex(RGB(100, 0, 0)));  // the host side: the start colour
  EXPECT_EQ(Hex(left.At(25, 3)), Hex(RGB(170, 0, 0)));  // bar pixel 22: band 7
  EXPECT_EQ(Hex(left.At(24, 11)), Hex(RGB(64, 64, 64)));
  const ScreenShot right(player.Right());
  EXPECT_EQ(Hex(right.At(3, 7)), Hex(RGB(100, 0, 0)));
  EXPECT_EQ(Hex(right.At(49, 7)), Hex(RGB(250, 0, 0)));  // full: bar pixel 46, band 15
  SaveScreenshot(player, "analog-bar");
}

// The "Analog" section's "Color Fade" key as the file holds it now.
std::string FadeInFile(const PluginsFolder& folder) {
  const std::string ini = folder.ReadIni();
  const std::string key = "Color Fade=";
  const size_t at = ini.find(key);
  return at == std::string::npos ? "" : ini.substr(at + key.size(), 1);
}

TEST(BoomvisAnalog, ClickStepsTheFadeAndSavesIt) {
  PluginsFolder folder;
  folder.WriteIni("[Analog]\r\nColor Fade=3\r\n");
  Player player(folder, kAnalog);
  ASSERT_TRUE(player.Ready());
  player.SetBins(255);
  ASSERT_TRUE(player.WaitFrames(3));
  EXPECT_EQ(Hex(ScreenShot(player.Right()).At(9, 11)), Hex(RGB(0, 255, 0)));  // fade 4's finish

  const COLORREF tops[] = {RGB(255, 0, 0), RGB(255, 255, 0), RGB(0, 0, 255), RGB(0, 255, 0)};
  for (int click = 0; click < 4; ++click) {
    Click(click % 2 ? player.Right() : player.Left(), 20, 50);
    const std::string fade = std::to_string(click);
    ASSERT_TRUE(WaitUntil([&] { return FadeInFile(folder) == fade; })) << folder.ReadIni();
    ASSERT_TRUE(player.WaitFrames(3));
    EXPECT_EQ(Hex(ScreenShot(player.Left()).At(9, 11)), Hex(tops[click])) << click;
    EXPECT_EQ(Hex(ScreenShot(player.Right()).At(9, 11)), Hex(tops[click])) << click;
  }
  const std::string ini = folder.ReadIni();
  for (const char* key : {"FallOff=6", "Amplitude=50", "Log=1"}) {
    EXPECT_NE(ini.find(key), std::string::npos) << ini;
  }
  // Four clicks from fade 3 end on fade 3 again.
  Click(player.Left(), 20, 50);
  EXPECT_TRUE(WaitUntil([&] { return FadeInFile(folder) == "0"; })) << folder.ReadIni();
}

}  // namespace
