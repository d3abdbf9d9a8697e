// The player-control component against a stand-in player in another process.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tandemix/core/WinAmp.h"
#include "tandemix/win32/Win32PlayerWindow.h"
#include "tools/standin/StandInProcess.h"
#include "tools/testkit/Wait.h"

namespace {

// The messages the stand-in logged, version queries left out.
std::vector<std::string> Messages(const StandInProcess& player) {
  // Keeps the lines that start with "msg " and drops those starting "msg 1024 0 0 ", which are the
  // version queries. rfind at position 0 works as a prefix test.
  std::vector<std::string> out;
  for (const std::string& line : player.LogLines()) {
    if (line.rfind("msg ", 0) == 0 && line.rfind("msg 1024 0 0 ", 0) != 0) out.push_back(line);
  }
  return out;
}

// Each test gets a fresh window and component. Both are built before any player process starts,
// yet Handle later returns that process's window, so the look-up happens at each call.
class WinAmpWithPlayer : public ::testing::Test {
 protected:
  Win32PlayerWindow window;
  TWinAmp winAmp{window};
};

TEST_F(WinAmpWithPlayer, NoPlayerWindow) {
  // Fails at once if a window of this class already exists, since the component would find it
  // instead of none.
  ASSERT_EQ(FindWindowA("Winamp v1.x", nullptr), nullptr);
  EXPECT_EQ(winAmp.Handle(), 0u);
  EXPECT_EQ(winAmp.Version(), "");
  EXPECT_EQ(winAmp.Status(), waError);
  EXPECT_EQ(winAmp.Position(), -1);
  EXPECT_EQ(winAmp.Length(), -1);
  EXPECT_EQ(winAmp.ClearPlaylist(), -1);
  // AddFile and SetPosition return nothing; here they need only finish without a window to talk
  // to.
  winAmp.AddFile("a.mp3");
  winAmp.SetPosition(0);
}

TEST_F(WinAmpWithPlayer, RefusesVersionZero) {
  // Version word 0 decodes to "v0.00", which fails the gate whatever AllowNewer is, so Status
  // reports waError.
  StandInProcess player({"--version", "0", "--no-vis", "--file", "x.mp3"});
  ASSERT_TRUE(player.Ready());
  EXPECT_EQ(winAmp.Handle(), reinterpret_cast<PlayerHandle>(player.Window()));
  EXPECT_EQ(winAmp.Version(), "v0.00");
  EXPECT_EQ(winAmp.Status(), waError);
  winAmp.Play(bvNormal);
  EXPECT_EQ(winAmp.QueryPlayer(104, 0), -1);
  // The log is empty because Play and QueryPlayer were both refused, and Messages leaves out the
  // version queries made on the way.
  EXPECT_TRUE(Messages(player).empty());
}

TEST_F(WinAmpWithPlayer, TooNewPlayerStillTakesFiles) {
  // "2004" decodes to "v2.04", which passes only with AllowNewer, and AllowNewer stays at its
  // default here. AddFile is not gated, so the file still arrives.
  StandInProcess player({"--version", "2004", "--no-vis"});
  ASSERT_TRUE(player.Ready());
  EXPECT_EQ(winAmp.Version(), "v2.04");
  EXPECT_EQ(winAmp.Status(), waError);
  winAmp.Play(bvNormal);
  winAmp.AddFile("a.mp3");
  EXPECT_TRUE(player.WaitForLog("event add a.mp3"));
  // No logged message starts with "msg 273", so the Play button command was held back.
  for (const std::string& line : Messages(player)) EXPECT_EQ(line.rfind("msg 273", 0), std::string::npos) << line;
}

TEST_F(WinAmpWithPlayer, AddFilePostsEveryByteThenZero) {
  StandInProcess player({"--no-vis"});
  ASSERT_TRUE(player.Ready());
  // Each byte of a path goes out as its own message, followed by a zero. Byte 0xE9 is logged as
  // 233, not as a negative number.
  winAmp.AddFile("a.mp3");
  winAmp.AddFile("\xE9.mp3");
  // Waiting for the second path's event makes sure all twelve messages are in the log before they
  // are compared.
  ASSERT_TRUE(player.WaitForLog("event add \xE9.mp3"));
  EXPECT_EQ(Messages(player),
            (std::vector<std::string>{"msg 1024 97 100 0", "msg 1024 46 100 0", "msg 1024 109 100 0",
                                      "msg 1024 112 100 0", "msg 1024 51 100 0", "msg 1024 0 100 0",
                                      "msg 1024 233 100 0", "msg 1024 46 100 0", "msg 1024 109 100 0",
                                      "msg 1024 112 100 0", "msg 1024 51 100 0", "msg 1024 0 100 0"}));
  const auto log = player.LogLines();
  EXPECT_NE(std::find(log.begin(), log.end(), "event add a.mp3"), log.end());
}

TEST_F(WinAmpWithPlayer, SeekNeedsVersion16) {
  {
    // "1551" decodes to "v1.55", below 1.6, so SetPosition sends nothing. The block's end ends
    // this process before the second one starts.
    StandInProcess player({"--version", "1551", "--no-vis", "--file", "a.mp3"});
    ASSERT_TRUE(player.Ready());
    EXPECT_EQ(winAmp.Version(), "v1.55");
    winAmp.SetPosition(0);
    EXPECT_TRUE(Messages(player).empty());
  }
  // "16A0" decodes to "v1.6b", which is enough to seek, so a seek to 0 is the only message logged.
  StandInProcess player({"--version", "16A0", "--no-vis", "--file", "a.mp3"});
  ASSERT_TRUE(player.Ready());
  EXPECT_EQ(winAmp.Version(), "v1.6b");
  winAmp.SetPosition(0);
  EXPECT_EQ(Messages(player), (std::vector<std::string>{"msg 1024 0 106 -1"}));
}

// Runs the synchronising steps in order: clear, add, stop, play, pause, then seek to 0. The player
// is left paused at position 0, and a later Play resumes it.
TEST_F(WinAmpWithPlayer, SynchronizeLeavesThePlayerPausedAtTheStart) {
  StandInProcess player({"--no-vis", "--file", "a.mp3"});
  ASSERT_TRUE(player.Ready());
  EXPECT_EQ(winAmp.ClearPlaylist(), 0);
  winAmp.AddFile("b.mp3");
  winAmp.Stop(bvNormal);
  winAmp.Play(bvNormal);
  winAmp.Pause(bvNormal);
  winAmp.SetPosition(0);
  EXPECT_EQ(winAmp.Status(), waPaused);
  EXPECT_EQ(winAmp.Position(), 0);
  EXPECT_EQ(winAmp.Length(), 180);
  winAmp.Play(bvNormal);
  EXPECT_EQ(winAmp.Status(), waPlaying);
  // Position is polled because playback moves forward in the other process at its own pace.
  EXPECT_TRUE(WaitUntil([&] { return winAmp.Position() > 0; })) << winAmp.Position();
  const auto messages = Messages(player);
  // Both the stop command and the seek to 0 must appear among the logged messages.
  EXPECT_NE(std::find(messages.begin(), messages.end(), "msg 273 40047 0 0"), messages.end());
  EXPECT_NE(std::find(messages.begin(), messages.end(), "msg 1024 0 106 0"), messages.end());
}

}  // namespace
