// gen_farplug.dll loaded by the stand-in player from its plug-ins folder, driven over RPC from
// this process: settings and dialog, endpoint, listing, posted texts, filter, stop, shutdown.
#include <gtest/gtest.h>
#include <winsock2.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "rpc/protocol/RemoteControl.h"
#include "host/PlayerMessages.h"
#include "farplug/tests/FarplugTestSupport.h"
#include "tools/standin/StandInProcess.h"
#include "tools/testkit/Wait.h"

using namespace farplug_test;

namespace {

// The value the player answers to kIpcGetVersion, returned through the plug-in when it serves.
constexpr int32_t kStandInVersion = 0x16AF;
// The log line the player writes when it initializes the plug-in, carrying the full description
// text.
constexpr char kDescriptionLine[] =
    "gen initialize gen_farplug.dll 0 Quorvik Software Remote Control Plug-In v0.3 (gen_farplug.dll)";

std::vector<std::string> PlayerArgs() { return {"--no-vis", "--plugins", PluginsDir()}; }

bool Contains(const std::vector<std::string>& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// rfind(prefix, 0) == 0 is a starts-with test: it only looks for the prefix at position 0.
bool HasLineStarting(const std::vector<std::string>& lines, const std::string& prefix) {
  return std::any_of(lines.begin(), lines.end(),
                     [&](const std::string& line) { return line.rfind(prefix, 0) == 0; });
}

// Two different free ports.
std::pair<uint16_t, uint16_t> TwoFreePorts() {
  const uint16_t first = FreePort();
  uint16_t second = FreePort();
  while (second == first) second = FreePort();
  return {first, second};
}

// With no key the plug-in serves on 8000, writes nothing while running, and creates the key with
// its class, port 8000 and enabled 1 only at shutdown.
TEST(FarplugInPlayer, FirstStartWithoutKeyServesOn8000AndSavesTheDefaults) {
  DeleteSettingsKey();
  StandInProcess player(PlayerArgs());
  ASSERT_TRUE(player.Ready());
  EXPECT_TRUE(Contains(player.LogLines(), kDescriptionLine));
  ASSERT_TRUE(WaitUntilServing(8000));
  EXPECT_EQ(VersionThroughPlugin(8000), kStandInVersion);
  EXPECT_FALSE(ReadStoredSettings().keyExists) << "written before shutdown";
  ASSERT_EQ(player.Close(), 0);

  const StoredSettings stored = ReadStoredSettings();
  EXPECT_TRUE(stored.keyExists);
  EXPECT_EQ(stored.keyClass, "Application Data");
  EXPECT_EQ(stored.portNumber, 8000u);
  EXPECT_EQ(stored.enabled, 1u);
}

// An enabled value of 2 serves nothing yet shows the box checked; OK stores 1, which takes effect
// only at the next start.
TEST(FarplugInPlayer, EnabledTwoOpensCheckedServesNothingAndOkStoresOne) {
  const uint16_t port = FreePort();
  StoreSettings(2, port);
  {
    StandInProcess player(PlayerArgs());
    ASSERT_TRUE(player.Ready());
    EXPECT_FALSE(VersionThroughPlugin(port));
    auto dialog = ConfigDialog::Open(player.Window());
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(dialog->Checked());
    EXPECT_EQ(dialog->PortText(), std::to_string(port));
    dialog->Click(IDOK);
    ASSERT_TRUE(dialog->Closed());
    EXPECT_FALSE(VersionThroughPlugin(port)) << "enabled before the next start";
    ASSERT_EQ(player.Close(), 0);
  }
  EXPECT_EQ(ReadStoredSettings().enabled, 1u);
  EXPECT_EQ(ReadStoredSettings().portNumber, port);

  StandInProcess again(PlayerArgs());
  ASSERT_TRUE(again.Ready());
  ASSERT_TRUE(WaitUntilServing(port));
  EXPECT_EQ(VersionThroughPlugin(port), kStandInVersion);
}

TEST(FarplugInPlayer, PortChangedWhileServingTakesEffectAtTheNextStart) {
  const auto [oldPort, newPort] = TwoFreePorts();
  StoreSettings(1, oldPort);
  {
    StandInProcess player(PlayerArgs());
    ASSERT_TRUE(player.Ready());
    ASSERT_TRUE(WaitUntilServing(oldPort));
    ASSERT_EQ(VersionThroughPlugin(oldPort), kStandInVersion);

    // Apply then Cancel: the applied port stays in memory.
    auto dialog = ConfigDialog::Open(player.Window());
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->PortText(), std::to_string(oldPort));
    dialog->SetPortText(std::to_string(newPort));
    // Control 3 is the Apply button in dialog 101's template.
    dialog->Click(3);
    EXPECT_TRUE(dialog->Shown()) << "Apply closed the dialog";
    dialog->Click(IDCANCEL);
    ASSERT_TRUE(dialog->Closed());

    // Escape reads nothing.
    dialog = ConfigDialog::Open(player.Window());
    ASSERT_TRUE(dialog);
    // The port applied before Cancel shows again; the edits made before Escape are discarded, so
    // enabled stays 1 and the next start serves on newPort.
    EXPECT_EQ(dialog->PortText(), std::to_string(newPort));
    EXPECT_TRUE(dialog->Checked());
    dialog->SetPortText("1");
    dialog->SetChecked(false);
    dialog->PressEscape();
    ASSERT_TRUE(dialog->Closed());

    EXPECT_EQ(VersionThroughPlugin(oldPort), kStandInVersion) << "the running listener moved";
    EXPECT_FALSE(VersionThroughPlugin(newPort));
    ASSERT_EQ(player.Close(), 0);
  }
  EXPECT_EQ(ReadStoredSettings().portNumber, newPort);
  EXPECT_EQ(ReadStoredSettings().enabled, 1u);

  StandInProcess again(PlayerArgs());
  ASSERT_TRUE(again.Ready());
  ASSERT_TRUE(WaitUntilServing(newPort));
  EXPECT_EQ(VersionThroughPlugin(newPort), kStandInVersion);
  EXPECT_FALSE(VersionThroughPlugin(oldPort));
}

// Another program owns the port for the whole run; it hangs up on whoever connects.
class PortSquatter {
 public:
  // Takes its own Winsock reference; bound_ is true only when both bind and listen succeed. The
  // accept thread closes each connection at once and ends when accept fails, which happens once
  // the socket is closed.
  explicit PortSquatter(uint16_t port) {
    WSADATA data;
    WSAStartup(MAKEWORD(2, 2), &data);
    socket_ = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_ANY);
    address.sin_port = htons(port);
    bound_ = bind(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
             listen(socket_, 5) == 0;
    thread_ = std::thread([this] {
      for (;;) {
        SOCKET accepted = accept(socket_, nullptr, nullptr);
        if (accepted == INVALID_SOCKET) return;
        closesocket(accepted);
      }
    });
  }
  // Closing socket_ makes the blocked accept fail so the join can return, then the Winsock
  // reference is given back.
  ~PortSquatter() {
    closesocket(socket_);
    thread_.join();
    WSACleanup();
  }
  bool Bound() const { return bound_; }

 private:
  SOCKET socket_;
  bool bound_ = false;
  std::thread thread_;
};

// The port is held elsewhere, so the plug-in's listener cannot take it; the player still starts,
// answers its own window and saves the settings at close.
TEST(FarplugInPlayer, RefusedEndpointLeavesThePlayerRunningAndCallsFail) {
  const uint16_t port = FreePort();
  PortSquatter squatter(port);
  ASSERT_TRUE(squatter.Bound());
  StoreSettings(1, port);
  StandInProcess player(PlayerArgs());
  ASSERT_TRUE(player.Ready());
  EXPECT_TRUE(Contains(player.LogLines(), kDescriptionLine));
  EXPECT_FALSE(VersionThroughPlugin(port));
  EXPECT_EQ(SendMessageA(player.Window(), host::kMsgPlayer, 0, host::kIpcGetVersion),
            kStandInVersion);
  DeleteSettingsKey();
  ASSERT_EQ(player.Close(), 0);
  EXPECT_EQ(ReadStoredSettings().portNumber, port);
}

TEST(FarplugInPlayer, ListsThePlayersCurrentFolder) {
  ScratchFolder folder("farplug-player-list");
  // Includes a name with bytes above 127 and a ".wav" that must not be listed.
  for (const char* name : {"b.m3u", "a.m3u", "c.mp3", "\xE9t\xE9.mp3", "x.mpeg", "song.wav"}) {
    folder.AddFile(name);
  }
  // The player inherits this folder as its current one.
  CurrentFolder current(folder.Path());
  ASSERT_TRUE(current.Entered());
  const std::vector<std::string> music = SearchCurrentFolder("*.mp*");
  ASSERT_EQ(std::set<std::string>(music.begin(), music.end()),
            (std::set<std::string>{"c.mp3", "\xE9t\xE9.mp3", "x.mpeg"}));
  // The expected text is computed here because the player launched below starts in this same
  // folder.
  const std::string expected = ListTextOfCurrentFolder();
  const uint16_t port = FreePort();
  StoreSettings(1, port);
  StandInProcess player(PlayerArgs());
  ASSERT_TRUE(player.Ready());
  ASSERT_TRUE(WaitUntilServing(port));
  Client client(port);
  std::string text;
  uint32_t bufferSize = 0;
  EXPECT_EQ(client.FileList(text, bufferSize), remote::kFileListComplete);
  EXPECT_EQ(bufferSize, remote::kFileListBufferSize);
  EXPECT_EQ(text, expected);
}

// Keeps the logged message-1024 lines whose lParam is 100 or 103; e.g. in "msg 1024 65 100 0" the
// space after the wParam is at 11, so the four characters from 12 are "100 ".
std::vector<std::string> PostedLines(const StandInProcess& player) {
  std::vector<std::string> lines;
  for (const std::string& line : player.LogLines()) {
    if (line.rfind("msg 1024 ", 0) != 0) continue;
    const std::string code = line.substr(line.find(' ', 9) + 1, 4);
    if (code == "100 " || code == "103 ") lines.push_back(line);
  }
  return lines;
}

// Builds the log lines one text posts: each byte as an unsigned number, then a 0; e.g. "ab" with
// 100 gives wParams 97, 98, then 0.
void AppendPosts(std::vector<std::string>& lines, const std::string& text, int code) {
  for (unsigned char c : text) {
    lines.push_back("msg 1024 " + std::to_string(c) + " " + std::to_string(code) + " 0");
  }
  lines.push_back("msg 1024 0 " + std::to_string(code) + " 0");
}

TEST(FarplugInPlayer, AddFileAndChangeDirectoryPostEveryByteUnsignedAndNeverInterleave) {
  const uint16_t port = FreePort();
  StoreSettings(1, port);
  StandInProcess player(PlayerArgs());
  ASSERT_TRUE(player.Ready());
  ASSERT_TRUE(WaitUntilServing(port));
  {
    Client client(port);
    // An empty text still posts a single terminating 0 and answers 1.
    EXPECT_EQ(client.Calls().RemoteAddFile(""), 1);
    EXPECT_EQ(client.Calls().RemoteAddFile("\xE9t\xE9.mp3"), 1);
    // Longer than any path: refused with 0, and not one character reaches the player.
    const std::string tooLong(260, 'z');
    EXPECT_EQ(client.Calls().RemoteAddFile(tooLong.c_str()), 0);
    EXPECT_EQ(client.Calls().RemoteChangeDirectory(tooLong.c_str()), 0);
    EXPECT_EQ(client.Calls().RemoteChangeDirectory("C:\\M\xFCsik"), 1);
  }
  // Waiting for the directory event ensures every earlier post is in the log before the exact
  // comparison.
  ASSERT_TRUE(player.WaitForLog("event dir C:\\M\xFCsik"));
  std::vector<std::string> expected;
  AppendPosts(expected, "", 100);
  AppendPosts(expected, "\xE9t\xE9.mp3", 100);
  AppendPosts(expected, "C:\\M\xFCsik", 103);
  // The comparison is exact, so any byte missing, sign-extended or interleaved with another text
  // fails it.
  EXPECT_EQ(PostedLines(player), expected);

  // Twenty clients adding files at the same time.
  std::multiset<std::string> names;
  std::vector<std::thread> clients;
  std::atomic<int> failures{0};
  for (int c = 0; c < 20; ++c) {
    std::vector<std::string> mine;
    for (int f = 0; f < 5; ++f) {
      // The client number appears in the folder name and as 40 copies of the letter 'a' + c, so
      // every name is distinct and the multiset compare catches losses and doubles.
      mine.push_back("C:\\music\\client" + std::to_string(c) + "\\" + std::string(40, 'a' + c) +
                     "-" + std::to_string(f) + ".mp3");
      names.insert("event add " + mine.back());
    }
    clients.emplace_back([port, mine, &failures] {
      try {
        Client client(port);
        for (const std::string& name : mine) client.Calls().RemoteAddFile(name.c_str());
      } catch (const rpc::RpcException&) {
        ++failures;
      }
    });
  }
  for (std::thread& t : clients) t.join();
  EXPECT_EQ(failures, 0);
  // Every post was queued before its call returned, so a path posted now comes after them all.
  for (unsigned char c : std::string("end\0", 4)) {
    PostMessageA(player.Window(), host::kMsgPlayer, c, host::kIpcChangeDirChar);
  }
  ASSERT_TRUE(player.WaitForLog("event dir end"));
  std::multiset<std::string> added;
  for (const std::string& line : player.LogLines()) {
    if (line.rfind("event add C:\\music\\", 0) == 0) added.insert(line);
  }
  EXPECT_EQ(added, names);
}

TEST(FarplugInPlayer, MessagesOutsideThePlayersRangeAnswerZeroAndNeverArrive) {
  const uint16_t port = FreePort();
  StoreSettings(1, port);
  StandInProcess player(PlayerArgs());
  ASSERT_TRUE(player.Ready());
  ASSERT_TRUE(WaitUntilServing(port));
  // The window answers this one itself with its title's length: a pass-through would show.
  ASSERT_NE(SendMessageA(player.Window(), WM_GETTEXTLENGTH, 0, 0), 0);
  Client client(port);
  struct Case {
    int32_t message, wParam, lParam;
    bool passes;
    int32_t answer;  // when it passes
  };
  // Messages below WM_USER are expected to answer 0 and never reach the log, while kMsgCommand,
  // kMsgPlayer, WM_USER + 77 and 0x7FFF pass with the player's answer.
  const Case cases[] = {
      {WM_SETTEXT, 0, 0x00401000, false, 0},  // an address inside the player
      {WM_GETTEXTLENGTH, 0, 0, false, 0},
      {WM_COPYDATA, 0, 0x00401000, false, 0},
      {WM_KEYDOWN, 'X', 0x002D0001, false, 0},
      {WM_KEYUP, 'X', static_cast<int32_t>(0xC02D0001), false, 0},
      {host::kMsgCommand, host::kCmdVolumeUp, 0, true, 0},
      {host::kMsgPlayer, 0, host::kIpcGetVersion, true, kStandInVersion},
      {WM_USER + 77, 1, 2, true, 0},
      {0x7FFF, 3, 4, true, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(client.Calls().RemoteSendMessage(c.message, c.wParam, c.lParam),
              c.passes ? c.answer : 0)
        << c.message;
  }
  ASSERT_EQ(player.Close(), 0);
  const std::vector<std::string> log = player.LogLines();
  for (const Case& c : cases) {
    // The wParam is printed unsigned as the log does, and the trailing space stops a shorter
    // lParam from matching a longer one.
    const std::string line = "msg " + std::to_string(c.message) + " " +
                             std::to_string(static_cast<uint32_t>(c.wParam)) + " " +
                             std::to_string(c.lParam) + " ";
    EXPECT_EQ(HasLineStarting(log, line), c.passes) << line;
  }
}

TEST(FarplugInPlayer, StopServerAnswersThenEveryClientIsRefusedAndShutdownStillSaves) {
  const uint16_t port = FreePort();
  StoreSettings(1, port);
  StandInProcess player(PlayerArgs());
  ASSERT_TRUE(player.Ready());
  ASSERT_TRUE(WaitUntilServing(port));
  Client first(port), second(port);
  ASSERT_EQ(first.Calls().RemoteSendMessage(host::kMsgPlayer, 0, host::kIpcGetVersion), kStandInVersion);
  ASSERT_EQ(second.Calls().RemoteSendMessage(host::kMsgPlayer, 0, host::kIpcGetVersion), kStandInVersion);
  // The stop call itself returns normally; afterwards both open connections and any new one are
  // refused.
  EXPECT_NO_THROW(first.Calls().RemoteStopServer());
  EXPECT_THROW(first.Calls().RemoteSendMessage(host::kMsgPlayer, 0, host::kIpcGetVersion),
               rpc::RpcException);
  EXPECT_THROW(second.Calls().RemoteAddFile("x.mp3"), rpc::RpcException);
  EXPECT_FALSE(VersionThroughPlugin(port)) << "a new client";
  // The settings were read at start; shutdown writes them again.
  DeleteSettingsKey();
  ASSERT_EQ(player.Close(), 0);
  EXPECT_TRUE(Contains(player.LogLines(), "gen shutdown-done gen_farplug.dll"));
  EXPECT_EQ(ReadStoredSettings().portNumber, port);
  EXPECT_EQ(ReadStoredSettings().enabled, 1u);
}

// Twenty clients send calls in a loop while the player closes; each ends when its RPC throws, and
// shutdown must still complete.
TEST(FarplugInPlayer, ClosingWhileTwentyClientsKeepSendingEndsCleanly) {
  const uint16_t port = FreePort();
  StoreSettings(1, port);
  StandInProcess player(PlayerArgs());
  ASSERT_TRUE(player.Ready());
  ASSERT_TRUE(WaitUntilServing(port));
  std::atomic<int> answered{0};
  std::vector<std::thread> clients;
  for (int c = 0; c < 20; ++c) {
    clients.emplace_back([port, &answered] {
      try {
        Client client(port);
        for (;;) {
          client.Calls().RemoteSendMessage(host::kMsgPlayer, 0, host::kIpcIsPlaying);
          ++answered;
        }
      } catch (const rpc::RpcException&) {
        // The server went away with the player: the way every client ends.
      }
    });
  }
  // At least 200 answered calls ensure the close happens under load; the count is streamed on
  // failure.
  EXPECT_TRUE(WaitUntil([&] { return answered >= 200; })) << answered;
  EXPECT_EQ(player.Close(), 0);
  for (std::thread& t : clients) t.join();
  EXPECT_TRUE(Contains(player.LogLines(), "gen shutdown-done gen_farplug.dll"));
}

}  // namespace
