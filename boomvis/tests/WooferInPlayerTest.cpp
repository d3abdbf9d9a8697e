// Woofer and Tweeter in the stand-in player: the discs follow the low and the high bins in
// full mode, double size and on the bar.
#include <gtest/gtest.h>

#include "boomvis/tests/BoomvisTestSupport.h"

using namespace boomvis_test;

namespace {

constexpr int kWoofer = 2;
constexpr COLORREF kYellow = RGB(255, 255, 0);
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kBlack = RGB(0, 0, 0);

TEST(BoomvisWoofer, DiscsFollowTheLowAndTheHighBins) {
  PluginsFolder folder;
  Player player(folder, kWoofer);
  ASSERT_TRUE(player.Ready());
  ExpectBeside(player, 51);
  // Left: low bins full, high bins silent; right: the reverse. The split is bin 72.
  player.SetSpectrum(255, 0, 0, 255, 72);
  ASSERT_TRUE(player.WaitFrames(3));
  {
    const ScreenShot left(player.Left()), right(player.Right());
    EXPECT_EQ(Hex(left.At(26, 87)), Hex(kYellow));
    EXPECT_EQ(Hex(left.At(26, 68)), Hex(kYellow));   // radius 20
    EXPECT_EQ(Hex(left.At(25, 31)), Hex(kBlack));    // the empty tweeter hole
    EXPECT_EQ(Hex(right.At(25, 31)), Hex(kRed));
    EXPECT_EQ(Hex(right.At(25, 17)), Hex(kRed));     // radius 15
    EXPECT_EQ(Hex(right.At(26, 87)), Hex(kBlack));
    EXPECT_EQ(Hex(right.At(5, 50)), Hex(RGB(64, 64, 64)));  // the box
  }
  // A drop to half (ln 16 / ln 255): the old disc blacked out, radius 10 left.
  player.SetSpectrum(8, 0, 0, 8, 72);
  ASSERT_TRUE(player.WaitFrames(10));
  {
    const ScreenShot left(player.Left()), right(player.Right());
    EXPECT_EQ(Hex(left.At(34, 87)), Hex(kYellow));
    EXPECT_EQ(Hex(left.At(39, 87)), Hex(kBlack));
    EXPECT_EQ(Hex(right.At(31, 31)), Hex(kRed));   // radius 7
    EXPECT_EQ(Hex(right.At(35, 31)), Hex(kBlack));
  }
  player.SetSpectrum(255, 8, 8, 255, 72);
  ASSERT_TRUE(player.WaitFrames(10));
  SaveScreenshot(player, "woofer-full");

  // Painting keeps the previous levels: the discs are gone until their levels change.
  ASSERT_TRUE(player.MovePlayer(250, 230, 550, 232));
  ExpectBeside(player, 102);
  ASSERT_TRUE(player.WaitFrames(3));
  EXPECT_EQ(Hex(ScreenShot(player.Left()).At(52, 174)), Hex(kBlack));
  player.SetSpectrum(0, 0, 0, 0, 72);
  ASSERT_TRUE(player.WaitFrames(12));
  player.SetSpectrum(255, 0, 0, 255, 72);
  ASSERT_TRUE(player.WaitFrames(3));
  EXPECT_EQ(Hex(ScreenShot(player.Left()).At(52, 174)), Hex(kYellow));
  EXPECT_EQ(Hex(ScreenShot(player.Left()).At(14, 174)), Hex(kYellow));  // box from x 12
  EXPECT_EQ(Hex(ScreenShot(player.Right()).At(50, 62)), Hex(kRed));
  SaveScreenshot(player, "woofer-double");

  ASSERT_TRUE(player.MovePlayer(200, 200, 275, 14));
  ExpectBeside(player, 51);
  player.SetSpectrum(0, 0, 0, 0, 72);
  ASSERT_TRUE(player.WaitFrames(12));
  player.SetSpectrum(255, 255, 255, 0, 72);
  ASSERT_TRUE(player.WaitFrames(3));
  const ScreenShot left(player.Left()), right(player.Right());
  EXPECT_EQ(Hex(left.At(38, 7)), Hex(kYellow));  // the woofer on the player's side
  EXPECT_EQ(Hex(left.At(13, 7)), Hex(kRed));
  EXPECT_EQ(Hex(right.At(13, 7)), Hex(kYellow));
  // The tweeter shrank to nothing on the strip: its last disc stays a black ring.
  EXPECT_EQ(Hex(right.At(38, 7)), Hex(kBlack));
  EXPECT_EQ(Hex(right.At(25, 7)), Hex(RGB(64, 64, 64)));
  SaveScreenshot(player, "woofer-bar");
}

}  // namespace
