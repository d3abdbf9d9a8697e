// Digital Speakers in the stand-in player: the windows beside the player in every size, the
// lamps' pixels, keys, the popup menu, the about box, stopping and the settings file.
#include <gtest/gtest.h>

#include <string>

#include "host/PlayerMessages.h"
#include "boomvis/tests/BoomvisTestSupport.h"

using namespace boomvis_test;

namespace {

constexpr int kDigital = 0;

// Lamp k's top-left pixel holds a dot; the one right of it shows the lamp's ground.
struct LampLook {
  COLORREF dot, ground;
};
// Unlit: the panel's own well (63,64,64) until a lamp was lit, then picture 107 (63,63,63).
constexpr LampLook kUnlit = {RGB(63, 63, 63), RGB(0, 0, 0)};
constexpr COLORREF kWellDot = RGB(63, 64, 64);
constexpr LampLook kGreen = {RGB(0, 208, 0), RGB(0, 120, 0)};
constexpr LampLook kYellow = {RGB(252, 248, 6), RGB(160, 160, 0)};
constexpr LampLook kRed = {RGB(208, 0, 0), RGB(120, 0, 0)};
constexpr LampLook kLit[8] = {{}, kGreen, kGreen, kGreen, kYellow, kYellow, kRed, kRed};

// How many lamps from the bottom are lit, checking every lamp's look on the way.
void ExpectLamps(HWND window, int lit, bool doubled = false) {
  const ScreenShot shot(window);
  const int scale = doubled ? 2 : 1;
  for (int k = 1; k <= 7; ++k) {
    const int x = 9 * scale, y = (110 - 14 * k) * scale;
    const LampLook want = k <= lit ? kLit[k] : kUnlit;
    for (COLORREF dot : {shot.At(x, y), shot.At(x + scale - 1, y + scale - 1)}) {
      if (k > lit && dot == kWellDot) continue;
      EXPECT_EQ(Hex(dot), Hex(want.dot)) << "lamp " << k;
    }
    EXPECT_EQ(Hex(shot.At(x + scale, y)), Hex(want.ground)) << "lamp " << k;
  }
}

// Bar mode: cell i (1 next to the player) at its centre.
void ExpectCells(HWND window, bool left, int lit) {
  static const COLORREF kCellColours[9] = {0,
                                           RGB(0, 160, 0),   RGB(0, 160, 0),   RGB(0, 160, 0),
                                           RGB(200, 200, 0), RGB(200, 200, 0), RGB(200, 200, 0),
                                           RGB(160, 0, 0),   RGB(160, 0, 0)};
  const ScreenShot shot(window);
  for (int i = 1; i <= 8; ++i) {
    const int x = left ? 53 - 6 * i : 6 * i - 1;
    const COLORREF want = i <= lit ? kCellColours[i] : RGB(64, 64, 64);
    EXPECT_EQ(Hex(shot.At(x, 7)), Hex(want)) << (left ? "left" : "right") << " cell " << i;
  }
  // The strip between two cells.
  EXPECT_EQ(Hex(shot.At(44, 7)), Hex(RGB(64, 64, 64)));
}

TEST(BoomvisDigital, WindowsTouchThePlayersSidesInEverySizeAndFollowIt) {
  PluginsFolder folder;
  Player player(folder, kDigital);
  ASSERT_TRUE(player.Ready());
  ExpectBeside(player, 51);
  // Left quiet (four lamps, ln 40 / ln 255), right loud (seven).
  player.SetSpectrum(20, 20, 200, 200, 576);
  ASSERT_TRUE(player.WaitFrames(3));
  ExpectLamps(player.Left(), 4);
  ExpectLamps(player.Right(), 7);
  SaveScreenshot(player, "digital-full");

  // Moved and doubled at once.
  ASSERT_TRUE(player.MovePlayer(260, 240, 550, 232));
  ExpectBeside(player, 102);
  ASSERT_TRUE(player.WaitFrames(3));
  ExpectLamps(player.Left(), 4, true);
  ExpectLamps(player.Right(), 7, true);
  SaveScreenshot(player, "digital-double");

  ASSERT_TRUE(player.MovePlayer(200, 200, 275, 14));
  ExpectBeside(player, 51);
  ASSERT_TRUE(player.WaitFrames(3));
  ExpectCells(player.Left(), true, 5);  // 0.665 of eight cells
  ExpectCells(player.Right(), false, 8);
  SaveScreenshot(player, "digital-bar");

  ASSERT_TRUE(player.MovePlayer(220, 210, 550, 28));
  ExpectBeside(player, 102);
  ASSERT_TRUE(player.WaitFrames(3));
  const ScreenShot doubledBar(player.Right());
  EXPECT_EQ(Hex(doubledBar.At(6, 6)), Hex(RGB(0, 160, 0)));    // cell 1 from (6, 6)
  EXPECT_EQ(Hex(doubledBar.At(99, 21)), Hex(RGB(160, 0, 0)));  // cell 8 to (99, 21)
  SaveScreenshot(player, "digital-bar-double");

  // Back to full size: the bare panel, then the lamps from the bottom again.
  ASSERT_TRUE(player.MovePlayer(200, 200, 275, 116));
  ExpectBeside(player, 51);
  ASSERT_TRUE(player.WaitFrames(3));
  ExpectLamps(player.Right(), 7);
}

TEST(BoomvisDigital, LampsFollowTheLevelWithTheSettingsFromTheFile) {
  PluginsFolder folder;
  // The linear scale: all bins 64 give 0.502, three lamps (the logarithmic scale gives six).
  folder.WriteIni("[Digital]\r\nLog=0\r\nFallOff=24\r\n");
  Player player(folder, kDigital);
  ASSERT_TRUE(player.Ready());
  player.SetBins(255);
  ASSERT_TRUE(player.WaitFrames(3));
  ExpectLamps(player.Left(), 7);
  ExpectLamps(player.Right(), 7);
  player.SetBins(64);
  ASSERT_TRUE(player.WaitFrames(5));
  ExpectLamps(player.Left(), 3);
  ExpectLamps(player.Right(), 3);
  player.SetBins(0);
  ASSERT_TRUE(player.WaitFrames(6));
  ExpectLamps(player.Left(), 0);
  ExpectLamps(player.Right(), 0);
}

TEST(BoomvisDigital, KeysReachThePlayerAndTheAboutBoxOpensOverIt) {
  PluginsFolder folder;
  Player player(folder, kDigital, {"--file", "a.mp3"});
  ASSERT_TRUE(player.Ready());
  PostMessageA(player.Right(), WM_KEYDOWN, 'X', 0x002D0001);
  PostMessageA(player.Right(), WM_KEYUP, 'X', static_cast<LPARAM>(0xC02D0001));
  ASSERT_TRUE(player.Process().WaitForLog("msg 257 88 -1070792703"));
  EXPECT_TRUE(player.Process().WaitForLog("msg 256 88 2949121"));
  EXPECT_EQ(SendMessageA(player.Window(), host::kMsgPlayer, 0, host::kIpcIsPlaying),
            static_cast<LRESULT>(host::kStatusPlaying));

  PostMessageA(player.Left(), WM_COMMAND, 40004, 0);
  HWND box = nullptr;
  ASSERT_TRUE(WaitUntil([&] {
    return (box = FindProcessWindow(player.Process().ProcessId(), "#32770")) != nullptr;
  }));
  EXPECT_EQ(GetWindow(box, GW_OWNER), player.Window());
  EXPECT_EQ(WindowText(box), "Vantu Speakers v1.0");
  EXPECT_EQ(MessageBoxText(box).rfind(
                "Digital Speakers\n\nDisplays the volume level of the lower frequencies.\n\n", 0),
            0u)
      << MessageBoxText(box);
  PostMessageA(box, WM_COMMAND, IDOK, 0);
  EXPECT_TRUE(WaitUntil([&] { return !IsWindow(box); }));
}

TEST(BoomvisDigital, ExitPluginFromTheMenuEndsTheRunAndSavesTheSettings) {
  PluginsFolder folder;
  Player player(folder, kDigital);
  ASSERT_TRUE(player.Ready());
  EXPECT_FALSE(folder.IniExists());
  PostMessageA(player.Left(), WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(20, 30));
  HWND menu = nullptr;
  ASSERT_TRUE(WaitUntil([&] {
    return (menu = FindProcessWindow(player.Process().ProcessId(), "#32768")) != nullptr;
  }));
  // The first item, chosen with the keyboard.
  PostMessageA(menu, WM_KEYDOWN, VK_DOWN, 0);
  PostMessageA(menu, WM_KEYDOWN, VK_RETURN, 0);
  ASSERT_TRUE(WaitUntil([&] { return !IsWindow(player.Left()); }));
  ASSERT_TRUE(player.Process().WaitForLog("vis shutdown-done"));
  EXPECT_FALSE(IsWindow(player.Right()));
  EXPECT_EQ(folder.ReadIni(), "[Digital]\r\nFallOff=9\r\nAmplitude=50\r\nLog=1\r\n");
}

}  // namespace
