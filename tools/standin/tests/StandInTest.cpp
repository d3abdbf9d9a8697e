// The stand-in player in its own process: its answers, its log and its plug-in loading.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "host/PlayerMessages.h"
#include "tools/standin/StandInCommands.h"
#include "tools/standin/StandInProcess.h"
#include "tools/testkit/Wait.h"

using namespace host;

namespace {

// Sent, so the caller waits for the player's answer and gets it back.
LRESULT Query(HWND window, WPARAM value, LPARAM id) {
  return SendMessageA(window, kMsgPlayer, value, id);
}

// Posted, so the characters arrive in order after the current queue, and the closing 0 completes
// the path.
void SendPath(HWND window, const std::string& path, LPARAM id) {
  for (unsigned char c : path) PostMessageA(window, kMsgPlayer, c, id);
  PostMessageA(window, kMsgPlayer, 0, id);
}

bool Contains(const std::vector<std::string>& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// A missing file gives no lines; binary mode hands back the bytes as written.
std::vector<std::string> ReadLines(const std::string& path) {
  std::vector<std::string> lines;
  std::ifstream in(path, std::ios::binary);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST(StandIn, AnswersTheVersionWordFromItsCommandLine) {
  {
    StandInProcess player({"--no-vis"});
    ASSERT_TRUE(player.Ready());
    EXPECT_EQ(Query(player.Window(), 0, kIpcGetVersion), 0x16AF);
  }
  StandInProcess player({"--version", "2004"});
  ASSERT_TRUE(player.Ready());
  EXPECT_EQ(Query(player.Window(), 0, kIpcGetVersion), 0x2004);
  EXPECT_EQ(player.Close(), 0);
  // Message 1024 with value 0 and id 0, the version query, answered 8196, which is 0x2004.
  EXPECT_TRUE(Contains(player.LogLines(), "msg 1024 0 0 8196"));
}

TEST(StandIn, BuildsItsPlaylistAndDirectoryFromPostedPaths) {
  StandInProcess player;
  ASSERT_TRUE(player.Ready());
  const HWND w = player.Window();
  SendPath(w, "a.mp3", kIpcPlayFileChar);
  SendPath(w, "\xE9t\xE9.mp3", kIpcPlayFileChar);
  SendPath(w, "C:\\music", kIpcChangeDirChar);
  // A sent message overtakes posted ones: wait until the posts have arrived.
  ASSERT_TRUE(player.WaitForLog("event dir C:\\music"));
  // A value of 1 asks for the title length: 180 s by default, and -1 once the playlist is empty.
  EXPECT_EQ(Query(w, 1, kIpcGetOutputTime), 180);
  Query(w, 0, kIpcClearPlaylist);
  EXPECT_EQ(Query(w, 1, kIpcGetOutputTime), -1);
  SendPath(w, "b.mp3", kIpcPlayFileChar);
  ASSERT_TRUE(player.WaitForLog("event add b.mp3"));
  const auto log = player.LogLines();
  EXPECT_TRUE(Contains(log, "event add a.mp3"));
  EXPECT_TRUE(Contains(log, "event add \xE9t\xE9.mp3"));
  // The first character of the second path: 0xE9 logged as 233, with id 100 and answer 0.
  EXPECT_TRUE(Contains(log, "msg 1024 233 100 0"));
  EXPECT_TRUE(Contains(log, "event dir C:\\music"));
  // The clear event carries no text, hence the trailing space.
  EXPECT_TRUE(Contains(log, "event clear "));
  EXPECT_TRUE(Contains(log, "event add b.mp3"));
}

TEST(StandIn, PlaysPausesSeeksAndStopsWithEveryVariant) {
  StandInProcess player({"--file", "a.mp3", "--file", "b.mp3"});
  ASSERT_TRUE(player.Ready());
  const HWND w = player.Window();
  const struct {
    UINT play, pause, stop;
  } variants[] = {{kCmdPlay, kCmdPause, kCmdStop},
                  {kCmdPlaySecond, kCmdPauseSecond, kCmdStopSecond},
                  {kCmdPlayThird, kCmdPauseThird, kCmdStopThird}};
  for (const auto& v : variants) {
    EXPECT_EQ(Query(w, 0, kIpcIsPlaying), 0);
    SendMessageA(w, kMsgCommand, v.play, 0);
    EXPECT_EQ(Query(w, 0, kIpcIsPlaying), 1);
    // Waits until the clock has moved, so that the pause freezes a real position.
    EXPECT_TRUE(WaitUntil([&] { return Query(w, 0, kIpcGetOutputTime) > 0; }));
    SendMessageA(w, kMsgCommand, v.pause, 0);
    EXPECT_EQ(Query(w, 0, kIpcIsPlaying), 3);
    // Jumping to 7000 while paused and then skipping back 5000 ms gives 2000.
    Query(w, 7000, kIpcJumpToTime);
    EXPECT_EQ(Query(w, 0, kIpcGetOutputTime), 7000);
    SendMessageA(w, kMsgCommand, kCmdSkipBack, 0);
    EXPECT_EQ(Query(w, 0, kIpcGetOutputTime), 2000);
    SendMessageA(w, kMsgCommand, v.stop, 0);
    EXPECT_EQ(Query(w, 0, kIpcIsPlaying), 0);
  }
  // Typed keys act as the player's keys do: X plays.
  PostMessageA(w, kMsgKeyDown, 'X', 0x002D0001);
  PostMessageA(w, kMsgKeyUp, 'X', 0xC02D0001);
  ASSERT_TRUE(player.WaitForLog("msg 257 88"));  // posted keys arrive after sent queries
  EXPECT_EQ(Query(w, 0, kIpcIsPlaying), 1);
  // Messages of the player's range that it does not know are still logged.
  SendMessageA(w, WM_USER + 77, 1, 2);
  const auto log = player.LogLines();
  EXPECT_TRUE(Contains(log, "msg 273 40155 0 0"));
  EXPECT_TRUE(Contains(log, "msg 256 88 2949121 0"));
  EXPECT_TRUE(Contains(log, "msg 1101 1 2 0"));
}

TEST(StandIn, LoadsPluginsAndDrivesThemInOrder) {
  const std::string dir = StandInProcess::ProbePluginsDir();
  const std::string genLog = dir + "\\gen_probe.dll.log";
  const std::string visLog = dir + "\\vis_probe.dll.log";
  // The probes append to their logs, so old lines from earlier runs are cleared first.
  DeleteFileA(genLog.c_str());
  DeleteFileA(visLog.c_str());

  StandInProcess player({"--plugins", dir, "--file", "a.mp3"});
  ASSERT_TRUE(player.Ready());
  ASSERT_TRUE(player.WaitForLog("vis render-first"));
  SendMessageA(player.Window(), kMsgCommand, kCmdPlay, 0);
  SendMessageA(player.Window(), kMsgCommand, kStandInConfigureGeneral, 0);
  // The third visualization line, render-signal, comes only once playback gives the test signal.
  ASSERT_TRUE(WaitUntil([&] { return ReadLines(visLog).size() >= 3; }));
  ASSERT_EQ(player.Close(), 0);

  // General-purpose calls all run on the window thread; the visualization starts on a thread of
  // its own, so window-thread=0, and then renders and shuts down on that same thread.
  EXPECT_EQ(ReadLines(genLog),
            (std::vector<std::string>{
                "initialize player-window=1 own-module=1 window-thread=1 version=16AF",
                "configure window-thread=1", "shutdown player-window=1 window-thread=1"}));
  EXPECT_EQ(ReadLines(visLog),
            (std::vector<std::string>{
                "initialize player-window=1 own-module=1 window-thread=0 channels=2",
                "render-first same-thread=1", "render-signal",
                "shutdown same-thread=1 frames-positive=1"}));
  // The visualization ends before the general-purpose plug-ins are shut down.
  const auto log = player.LogLines();
  // The index of the line, or log.size() when it is absent, so a missing line sorts last.
  const auto at = [&](const std::string& line) {
    return std::find(log.begin(), log.end(), line) - log.begin();
  };
  EXPECT_LT(at("gen load gen_probe.dll 16"), at("gen initialize gen_probe.dll 0 Probe General Plug-In"));
  EXPECT_LT(at("vis load vis_probe.dll 0 Probe"), at("vis initialize 0"));
  EXPECT_LT(at("vis shutdown-done"), at("gen shutdown gen_probe.dll"));
  // Passes only when the line is present at all.
  EXPECT_LT(at("gen shutdown-done gen_probe.dll"), static_cast<long>(log.size()));
}

TEST(StandIn, QuitMessageEndsTheVisualization) {
  const std::string dir = StandInProcess::ProbePluginsDir();
  StandInProcess player({"--plugins", dir});
  ASSERT_TRUE(player.Ready());
  ASSERT_TRUE(player.WaitForLog("vis render-first"));
  // Stopping and restarting must run a second visualization session with its own first render.
  SendMessageA(player.Window(), kMsgCommand, kStandInStopVis, 0);
  EXPECT_TRUE(player.WaitForLog("vis shutdown-done"));
  SendMessageA(player.Window(), kMsgCommand, kStandInStartVis, 0);
  const auto renders = [&] {
    const auto log = player.LogLines();
    return std::count(log.begin(), log.end(), "vis render-first");
  };
  EXPECT_TRUE(WaitUntil([&] { return renders() >= 2; }));
  // Exactly two: the restart began only one new session.
  EXPECT_EQ(renders(), 2);
  EXPECT_EQ(player.Close(), 0);
  const auto log = player.LogLines();
  // Each session is shut down once, the second when the player closes.
  EXPECT_EQ(std::count(log.begin(), log.end(), "vis shutdown-done"), 2);
}

}  // namespace
