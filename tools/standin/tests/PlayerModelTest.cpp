// The stand-in's player model: paths, transport and clock.
#include <gtest/gtest.h>

#include "host/PlayerMessages.h"
#include "tools/standin/PlayerModel.h"

using namespace host;

namespace {

// A path travels one byte per message as wParam, and a 0 completes it; unsigned char makes 0xE9
// arrive as 233, not negative.
void SendPath(PlayerModel& model, const std::string& path, uint32_t id) {
  for (unsigned char c : path) model.OnPlayerMessage(c, id, 0);
  model.OnPlayerMessage(0, id, 0);
}

TEST(PlayerModel, PathsBuildPlaylistAndDirectory) {
  // The second argument is the title length in seconds.
  PlayerModel model(0x16AF, 100);
  SendPath(model, "a.mp3", kIpcPlayFileChar);
  SendPath(model, "C:\\music", kIpcChangeDirChar);
  SendPath(model, "\xE9.mp3", kIpcPlayFileChar);
  EXPECT_EQ(model.Playlist(), (std::vector<std::string>{"a.mp3", "\xE9.mp3"}));
  EXPECT_EQ(model.Directory(), "C:\\music");
  model.OnPlayerMessage(0, kIpcClearPlaylist, 0);
  EXPECT_TRUE(model.Playlist().empty());
  const auto events = model.TakeEvents();
  // Add, dir, add and clear, in the order the messages came.
  ASSERT_EQ(events.size(), 4u);
  EXPECT_EQ(events[1].what, "dir");
  EXPECT_EQ(events[3].what, "clear");
}

TEST(PlayerModel, TransportAndClock) {
  PlayerModel model(0x16AF, 10);
  EXPECT_EQ(model.OnPlayerMessage(0, kIpcGetVersion, 0), 0x16AF);
  model.OnCommand(kCmdPlay, 0);  // empty playlist: nothing to play
  EXPECT_EQ(model.OnPlayerMessage(0, kIpcIsPlaying, 0), 0);
  SendPath(model, "a.mp3", kIpcPlayFileChar);
  SendPath(model, "b.mp3", kIpcPlayFileChar);
  // Playback starts at clock 1000, so at 1500 the output time is 500 ms, while a value of 1 asks
  // for the title length, 10 s.
  model.OnCommand(kCmdPlaySecond, 1000);
  EXPECT_EQ(model.OnPlayerMessage(0, kIpcIsPlaying, 1500), 1);
  EXPECT_EQ(model.OnPlayerMessage(0, kIpcGetOutputTime, 1500), 500);
  EXPECT_EQ(model.OnPlayerMessage(1, kIpcGetOutputTime, 1500), 10);
  model.OnCommand(kCmdPause, 2000);
  // 3 means paused; the position freezes at 2000 - 1000 = 1000 ms however far the clock runs.
  EXPECT_EQ(model.OnPlayerMessage(0, kIpcIsPlaying, 5000), 3);
  EXPECT_EQ(model.OnPlayerMessage(0, kIpcGetOutputTime, 5000), 1000);
  // With value 0 the jump moves to 0 ms, so resuming at 6000 gives 250 ms at 6250.
  model.OnPlayerMessage(0, kIpcJumpToTime, 5000);  // rewind while paused
  model.OnCommand(kCmdPlay, 6000);                 // resumes where it was paused
  EXPECT_EQ(model.OnPlayerMessage(0, kIpcGetOutputTime, 6250), 250);
  model.OnCommand(kCmdSkipForward, 6250);
  // A skip forward adds 5000 ms: 250 becomes 5250.
  EXPECT_EQ(model.OnPlayerMessage(0, kIpcGetOutputTime, 6250), 5250);
  // The title ends and the next one starts.
  EXPECT_EQ(model.OnPlayerMessage(0, kIpcGetOutputTime, 1000 + 10000 + 100), 100);
  EXPECT_EQ(model.Current(), 1);
  model.OnCommand(kCmdStopThird, 17000);
  EXPECT_EQ(model.OnPlayerMessage(0, kIpcIsPlaying, 17000), 0);
  model.OnCommand(kCmdVolumeDown, 0);
  EXPECT_EQ(model.Volume(), 192);
}

}  // namespace
