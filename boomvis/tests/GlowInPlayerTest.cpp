// Glow in the stand-in player: half-ellipse windows whose inside glows with the level, shaped
// anew when the player changes between its full body and the bar.
#include <gtest/gtest.h>

#include "boomvis/tests/BoomvisTestSupport.h"
#include "tools/testkit/WindowQuery.h"

using namespace boomvis_test;

namespace {

constexpr int kGlow = 3;

void ExpectHalves(const Player& player, int width, int height) {
  // The module's thread shapes the windows anew once they have followed the player.
  WaitUntil([&] {
    const WindowShape left(player.Left()), right(player.Right());
    return left.Box().right == width && right.Box().bottom >= height - 2 &&
           right.Box().bottom <= height;
  });
  const WindowShape left(player.Left()), right(player.Right());
  ASSERT_TRUE(left.Shaped());
  ASSERT_TRUE(right.Shaped());
  // The flat sides fill the windows' width; the platform's ellipse may leave the outermost
  // column of the round side empty.
  EXPECT_EQ(left.Box().right, width);
  EXPECT_LE(left.Box().left, 1);
  EXPECT_EQ(right.Box().left, 0);
  EXPECT_GE(right.Box().right, width - 1);
  for (const WindowShape* shape : {&left, &right}) {
    EXPECT_EQ(shape->Box().top, 0);
    EXPECT_LE(shape->Box().bottom, height);
    EXPECT_GE(shape->Box().bottom, height - 2);
  }
  const int middle = height / 2;
  // The flat side against the player, the round side away from it.
  EXPECT_TRUE(left.Holds(width - 1, 1));
  EXPECT_TRUE(left.Holds(width - 1, height - 2));
  EXPECT_FALSE(left.Holds(0, 0));
  EXPECT_FALSE(left.Holds(1, height - 2));
  EXPECT_TRUE(left.Holds(1, middle));
  EXPECT_TRUE(right.Holds(0, 1));
  EXPECT_TRUE(right.Holds(0, height - 2));
  EXPECT_FALSE(right.Holds(width - 1, 0));
  EXPECT_TRUE(right.Holds(width - 2, middle));
}

TEST(BoomvisGlow, HalfEllipsesGlowWithTheLevel) {
  PluginsFolder folder;
  Player player(folder, kGlow);
  ASSERT_TRUE(player.Ready());
  ExpectBeside(player, 51);
  ExpectHalves(player, 51, 116);
  player.SetBins(255);
  ASSERT_TRUE(player.WaitFrames(3));
  for (HWND window : {player.Left(), player.Right()}) {
    const ScreenShot shot(window);
    EXPECT_EQ(Hex(shot.At(25, 58)), Hex(RGB(255, 255, 0)));
    EXPECT_EQ(Hex(shot.At(25, 3)), Hex(RGB(0, 0, 0)));  // above the glow: the frame's black
  }
  EXPECT_NE(Hex(ScreenShot(player.Left()).At(48, 58)), Hex(RGB(255, 255, 0)));  // the frame
  EXPECT_NE(Hex(ScreenShot(player.Right()).At(2, 58)), Hex(RGB(255, 255, 0)));
  // ln 16 / ln 255 = 0.5004: the colour half way, products truncated.
  player.SetBins(8);
  ASSERT_TRUE(player.WaitFrames(10));
  EXPECT_EQ(Hex(ScreenShot(player.Left()).At(25, 58)), Hex(RGB(127, 127, 0)));
  EXPECT_EQ(Hex(ScreenShot(player.Right()).At(25, 58)), Hex(RGB(127, 127, 0)));
  player.SetSpectrum(8, 8, 255, 255, 576);
  ASSERT_TRUE(player.WaitFrames(3));
  SaveScreenshot(player, "glow-full");
  player.SetBins(0);
  ASSERT_TRUE(player.WaitFrames(14));
  EXPECT_EQ(Hex(ScreenShot(player.Right()).At(25, 58)), Hex(RGB(0, 0, 0)));
}

TEST(BoomvisGlow, TheBarReshapesBothWindows) {
  PluginsFolder folder;
  folder.WriteIni("[Glow]\r\nRedLow=0\r\nGreenLow=0\r\nBlueLow=128\r\nRedHigh=256\r\n");
  Player player(folder, kGlow);
  ASSERT_TRUE(player.Ready());
  player.SetBins(255);
  ASSERT_TRUE(player.MovePlayer(200, 200, 275, 14));
  ExpectBeside(player, 20);
  ExpectHalves(player, 20, 15);
  ASSERT_TRUE(player.WaitFrames(3));
  // High colour (255,255,0): a red component of 256 is out of range and keeps its default.
  EXPECT_EQ(Hex(ScreenShot(player.Left()).At(10, 7)), Hex(RGB(255, 255, 0)));
  EXPECT_EQ(Hex(ScreenShot(player.Right()).At(9, 7)), Hex(RGB(255, 255, 0)));
  SaveScreenshot(player, "glow-bar");

  ASSERT_TRUE(player.MovePlayer(200, 200, 550, 28));
  ExpectBeside(player, 40);
  ExpectHalves(player, 40, 30);
  player.SetBins(0);
  ASSERT_TRUE(player.WaitFrames(14));
  EXPECT_EQ(Hex(ScreenShot(player.Left()).At(20, 14)), Hex(RGB(0, 0, 128)));  // the low colour

  ASSERT_TRUE(player.MovePlayer(200, 200, 550, 232));
  ExpectBeside(player, 102);
  ExpectHalves(player, 102, 232);
  ASSERT_TRUE(player.WaitFrames(3));
  EXPECT_EQ(Hex(ScreenShot(player.Right()).At(50, 116)), Hex(RGB(0, 0, 128)));
  SaveScreenshot(player, "glow-double");
}

}  // namespace
