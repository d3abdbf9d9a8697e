// The client role: dispatch, player commands, flags, reports, prompts, sound and chat.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tandemix/core/SyncClientRole.h"
#include "tandemix/tests/SyncFakes.h"

namespace {

// One copy's client role over fakes, everything journaled.
struct ClientRig {
  // An ordered record of every effect the fakes see. Tests compare it whole, so the order and
  // exact text of entries matter.
  Journal journal;
  // Shared with the shell fake, so starting the player through the shell can make the player
  // window appear.
  FakePlayerWindow playerWindow{journal};
  TWinAmp winAmp{playerWindow};
  FakeClientSocket client{journal};
  FakePrompts prompts{journal};
  FakeShell shell{journal, playerWindow};
  FakeWaveOut waveOut{journal};
  FakeView view{journal};
  // Defaults, unless a test sets Server, SyncPrompt or SuggestMusic before the read.
  SyncOptions options;
  TOpenDialog selectDlg = MakeSelectDlg();
  // The lambda asks the fake client, which counts each call in lookups. The cache is filled by
  // Refresh: here in the constructor, and again at connect.
  LocalAddressCache localAddress{[this] { return client.LocalAddress(); }};
  // Declared last because members are built in declaration order, and the role takes references to
  // all the fakes above.
  SyncClientRole role{{client, winAmp, prompts, shell, waveOut, view, localAddress}, options,
                      selectDlg};

  // As the window does at start.
  ClientRig() { localAddress.Refresh(); }

  // Delivers one read and returns what it caused.
  Journal Receive(const std::string& text) {
    // Cleared first, so the returned journal holds only what this one read caused.
    journal.clear();
    client.incoming.push_back(text);
    role.ClientRead();
    return journal;
  }
};

// The exact text the player window fake journals for each command. Tests compare these strings;
// they don't interpret the numbers.
const std::string kStop = "send 273 40047 0";
const std::string kPlay = "send 273 40045 0";
const std::string kPause = "send 273 40046 0";
const std::string kSeekToStart = "send 1024 0 106";
const std::string kClearPlaylist = "send 1024 0 101";

// One post per byte of the path, then a post of 0 to end it. Bytes are read as unsigned so values
// above 127 stay positive. "a" gives posts of 97 and 0; an empty path gives only the 0.
std::vector<std::string> Posts(const std::string& path) {
  std::vector<std::string> posts;
  for (unsigned char c : path) posts.push_back("post 1024 " + std::to_string(c) + " 100");
  posts.push_back("post 1024 0 100");
  return posts;
}

Journal Concat(std::vector<Journal> parts) {
  Journal all;
  for (const Journal& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

// The first character picks the action and the rest is the payload. "34" pauses and drops the 4,
// and codes 1, 2, 8 and 9 do nothing. Each player command is answered with "1" plus the new state,
// then a window update.
TEST(SyncClientRead, DispatchesOnTheCode) {
  const struct {
    std::string text;
    Journal effects;
  } cases[] = {
      {"010.0.0.2: hello", {"chat 10.0.0.2: hello"}},
      {"0", {"chat "}},
      {"3", {kPause, "client write 1Paused", "update"}},
      {"34", {kPause, "client write 1Paused", "update"}},  // the synchronize is lost
      {"5", {kStop, "client write 1Stopped", "update"}},
      {"1Playing", {}},
      {"2", {}},
      {"8x", {}},
      {"9", {}},
  };
  for (const auto& c : cases) {
    ClientRig rig;
    EXPECT_EQ(rig.Receive(c.text), c.effects) << c.text;
  }
}

// A bad read shows the conversion error of the piece that failed, which is empty for "7abc" or for
// a pair without its ';'. The connection stays open and both flags stay false.
TEST(SyncClientRead, MalformedReadShowsTheConversionErrorAndChangesNothing) {
  const struct {
    std::string text;
    std::string error;
  } cases[] = {
      {"", "'' is not a valid integer value"},
      {"x", "'x' is not a valid integer value"},
      {"7abc", "'' is not a valid integer value"},
      {"7:;", "'' is not a valid integer value"},
      {"730:100", "'' is not a valid integer value"},
      {"7a:100;", "'a' is not a valid integer value"},
      {"730:b;", "'b' is not a valid integer value"},
  };
  for (const auto& c : cases) {
    ClientRig rig;
    rig.client.state = ssOpen;
    EXPECT_EQ(rig.Receive(c.text), Journal{"error " + c.error}) << c.text;
    EXPECT_EQ(rig.client.state, ssOpen) << c.text;
    EXPECT_FALSE(rig.role.FSynchronized);
    EXPECT_FALSE(rig.role.FPaused);
  }
}

// The hook runs while the first error box is open, as the box's message loop would handle reads:
// the bad "y" adds nothing to the journal, and the "5" stops the player.
TEST(SyncClientRead, BadReadsWhileAnErrorBoxIsOpenAreDroppedWithoutABoxOfTheirOwn) {
  ClientRig rig;
  int nested = 0;
  rig.prompts.whileErrorShows = [&] {
    // Only the first box injects reads.
    if (nested++ > 0) return;
    // Reads handled by the open box's message loop: bad ones add no box, good ones act.
    rig.client.incoming.push_back("y");
    rig.role.ClientRead();
    rig.client.incoming.push_back("5");
    rig.role.ClientRead();
  };
  EXPECT_EQ(rig.Receive("x"), (Journal{"error 'x' is not a valid integer value", kStop,
                                       "client write 1Stopped", "update"}));
  // Once the box is closed, the next bad read shows its own.
  EXPECT_EQ(rig.Receive("z"), Journal{"error 'z' is not a valid integer value"});
}

TEST(SyncClientRole, FlagsAndReportsThroughATypicalRun) {
  const std::string path = "\\\\SERVERPC\\music\\song.mp3";
  const struct {
    std::string text;
    Journal effects;
    bool synchronized, paused;
  } steps[] = {
      {"6" + path,
       Concat({{kClearPlaylist}, Posts(path), {"client write 1Music Selected", "update"}}), false,
       false},
      {"4", {kStop, kPlay, kPause, kSeekToStart, "ask Is WinAmp ready to play?",
             "client write 1Synchronized", "update"}, true, true},
      {"3", {kPlay, "client write 1Playing", "update"}, true, false},
      {"3", {kPause, "client write 1Paused", "update"}, true, true},
      {"5", {kStop, "client write 1Stopped", "update"}, false, true},
  };
  // One rig serves all steps, so the flags carry over: synchronize sets both, each play/pause
  // inverts FPaused, and stop clears only FSynchronized.
  ClientRig rig;
  for (const auto& step : steps) {
    EXPECT_EQ(rig.Receive(step.text), step.effects) << step.text;
    EXPECT_EQ(rig.role.FSynchronized, step.synchronized) << step.text;
    EXPECT_EQ(rig.role.FPaused, step.paused) << step.text;
  }
}

// The question is asked only when this copy is not also the server and SyncPrompt is on; an
// unasked question counts as confirmed. The player commands go out before the question either way.
TEST(SyncClientRole, SynchronizeAsksOnlyWithoutServerRoleAndWithSyncPrompt) {
  const struct {
    bool server, syncPrompt, answer;
    bool asked, confirmed;
  } cases[] = {
      {false, true, true, true, true},   {false, true, false, true, false},
      {false, false, false, false, true}, {true, true, false, false, true},
      {true, false, false, false, true},
  };
  for (const auto& c : cases) {
    ClientRig rig;
    rig.options.Server = c.server;
    rig.options.SyncPrompt = c.syncPrompt;
    rig.prompts.yesToConfirmation = c.answer;
    Journal expected = {kStop, kPlay, kPause, kSeekToStart};
    if (c.asked) expected.push_back("ask Is WinAmp ready to play?");
    if (c.confirmed) expected.push_back("client write 1Synchronized");
    expected.push_back("update");
    EXPECT_EQ(rig.Receive("4"), expected) << c.server << c.syncPrompt << c.answer;
    // Declined: the player is left paused at the start, the flags stay as they were.
    EXPECT_EQ(rig.role.FSynchronized, c.confirmed);
    EXPECT_EQ(rig.role.FPaused, c.confirmed);
  }
}

// A declined synchronize after an accepted one leaves FSynchronized true and FPaused as the play
// left it.
TEST(SyncClientRole, DeclinedSynchronizeKeepsEarlierFlags) {
  ClientRig rig;
  rig.Receive("4");
  rig.Receive("3");
  ASSERT_TRUE(rig.role.FSynchronized);
  ASSERT_FALSE(rig.role.FPaused);
  rig.prompts.yesToConfirmation = false;
  rig.Receive("4");
  EXPECT_TRUE(rig.role.FSynchronized);
  EXPECT_FALSE(rig.role.FPaused);
}

// With no player window and the offer to find one declined, each command journals just the
// question and an update. Play/pause still inverts FPaused; stop and synchronize touch no flag.
TEST(SyncClientRole, WithoutAPlayerAndThePromptDeclinedPlayPauseOnlyInvertsFPaused) {
  ClientRig rig;
  rig.playerWindow.present = false;
  const Journal once = {"ask error " + std::string(kPlayerMissingQuestion), "update"};
  EXPECT_EQ(rig.Receive("3"), once);
  EXPECT_TRUE(rig.role.FPaused);
  EXPECT_EQ(rig.Receive("3"), once);
  EXPECT_FALSE(rig.role.FPaused);
  // Stop and synchronize skip their flags too.
  EXPECT_EQ(rig.Receive("4"), once);
  EXPECT_EQ(rig.Receive("5"), once);
  EXPECT_FALSE(rig.role.FSynchronized);
  EXPECT_FALSE(rig.role.FPaused);
}

// CheckPlayer is true only if the player window exists, or appears right after the shell starts
// the chosen file. A declined question, a cancelled dialog or a player slow to appear all give
// false, with no waiting.
TEST(SyncClientRole, CheckPlayerOffersToLocateAndStartThePlayerWithoutWaiting) {
  const std::string ask = "ask error " + std::string(kPlayerMissingQuestion);
  const std::string exe = "c:\\program files\\winamp\\winamp.exe";
  const struct {
    bool present, yes, choose, startsAtOnce;
    Journal effects;
    bool answer;
  } cases[] = {
      {true, false, false, false, {}, true},
      {false, false, true, true, {ask}, false},
      {false, true, false, true, {ask, "dialog Locate WinAmp"}, false},
      {false, true, true, false, {ask, "dialog Locate WinAmp", "shell " + exe + " 8"}, false},
      {false, true, true, true, {ask, "dialog Locate WinAmp", "shell " + exe + " 8"}, true},
  };
  for (const auto& c : cases) {
    ClientRig rig;
    rig.playerWindow.present = c.present;
    rig.prompts.yesToError = c.yes;
    rig.prompts.chooseFile = c.choose;
    rig.prompts.chosenFile = exe;
    rig.shell.startsPlayerAtOnce = c.startsAtOnce;
    EXPECT_EQ(rig.role.CheckPlayer(), c.answer);
    EXPECT_EQ(rig.journal, c.effects);
    // Only a yes shows the dialog, which opens in the player's folder and lists executables first.
    if (c.yes) {
      EXPECT_EQ(rig.prompts.lastShown.InitialDir, "c:\\program files\\winamp");
      EXPECT_EQ(rig.prompts.lastShown.Filter, "Executable file (*.exe)|*.exe|Any file (*.*)|*.*");
    }
  }
}

// Once the started player appears, the stop goes through: the journal ends with the command, the
// report and the update.
TEST(SyncClientRole, StartedPlayerCarriesOutTheCommand) {
  ClientRig rig;
  rig.playerWindow.present = false;
  rig.prompts.yesToError = true;
  rig.shell.startsPlayerAtOnce = true;
  const Journal effects = rig.Receive("5");
  EXPECT_EQ(Journal(effects.end() - 3, effects.end()),
            (Journal{kStop, "client write 1Stopped", "update"}));
}

// With these version words the player commands are left out, but the flags and reports still
// change and the file posts still reach the player.
TEST(SyncClientRole, PlayerRefusedByItsVersionStillFlipsFlagsAndReports) {
  for (uint32_t word : {0x1540u, 0x2004u}) {
    ClientRig rig;
    rig.playerWindow.versionWord = word;
    EXPECT_EQ(rig.Receive("4"), (Journal{"ask Is WinAmp ready to play?",
                                         "client write 1Synchronized", "update"}));
    EXPECT_EQ(rig.Receive("3"), (Journal{"client write 1Playing", "update"}));
    EXPECT_FALSE(rig.role.FPaused);
    // AddFile still reaches the player.
    EXPECT_EQ(rig.Receive("6a"),
              Concat({Posts("a"), {"client write 1Music Selected", "update"}}));
  }
}

// This version word makes the check fail with a conversion error, and the command stops there: no
// report, and FPaused is unchanged.
TEST(SyncClientRole, UndecodableVersionAbandonsTheCommandWithTheConversionError) {
  ClientRig rig;
  rig.playerWindow.versionWord = 0x1A00;
  EXPECT_EQ(rig.Receive("3"), Journal{"error 'A' is not a valid integer value"});
  EXPECT_FALSE(rig.role.FPaused);
}

// The offer and dialog come only when SuggestMusic is on and this copy is not the server. The
// chosen local file replaces the sent path. A cancelled dialog gives an empty path, so only the
// ending post is sent, yet the report still goes out.
TEST(SyncClientRole, SelectMusicTakesThePathOrASuggestedLocalFile) {
  const std::string path = "\\\\SERVERPC\\music\\song.mp3";
  const std::string chosen = "d:\\mine\\song.mp3";
  const std::string offer = "chat The server wants to play song.";
  const struct {
    bool server, suggest, choose;
    Journal before;  // what happens before the player is touched
    std::string file;
  } cases[] = {
      {false, false, true, {}, path},
      {true, true, true, {}, path},
      {false, true, true, {offer, "dialog Select Music"}, chosen},
      {false, true, false, {offer, "dialog Select Music"}, ""},
  };
  for (const auto& c : cases) {
    ClientRig rig;
    rig.options.Server = c.server;
    rig.options.SuggestMusic = c.suggest;
    rig.prompts.chooseFile = c.choose;
    rig.prompts.chosenFile = chosen;
    const Journal expected =
        Concat({c.before, {kClearPlaylist}, Posts(c.file), {"client write 1Music Selected", "update"}});
    EXPECT_EQ(rig.Receive("6" + path), expected) << c.server << c.suggest << c.choose;
    if (!c.before.empty()) {
      EXPECT_EQ(rig.prompts.lastShown.FileName, "song");
    }
  }
}

// The name is taken after the last '\' or ':' and cut at its last '.'. So "a.b.mp3" keeps "a.b", a
// dot in a folder name is ignored, and '/' counts as an ordinary character.
TEST(SyncClientRole, SuggestedNameIsTheFileNameWithoutExtension) {
  const struct {
    const char* path;
    const char* name;
  } cases[] = {
      {"c:\\music\\song.mp3", "song"},  {"\\\\PC\\share\\a.b.mp3", "a.b"},
      {"c:song.mp3", "song"},           {"song", "song"},
      {"d:\\dir.x\\song", "song"},      {"c:\\music\\.mp3", ""},
      {"", ""},                         {"c:\\music\\", ""},
      {"/unix/style.mp3", "/unix/style"},
  };
  for (const auto& c : cases) EXPECT_EQ(SuggestedMusicName(c.path), c.name) << c.path;
}

// Sound sets every wave device to the same pair, with no player present. 101 and "-1" give silence
// like 100, and 201 acts as 200. In "30:100;750:100;" only the first pair takes effect.
TEST(SyncClientRole, SoundSetsEveryDeviceAndReportsWithoutAPlayerCheck) {
  const struct {
    const char* payload;
    uint16_t left, right;
  } cases[] = {
      {"0:100;", 65535, 65534}, {"0:0;", 65535, 0},       {"0:200;", 0, 65535},
      {"50:100;", 32768, 32768}, {"0:50;", 65535, 32768}, {"30:100;", 45874, 45874},
      {"100:100;", 0, 0},        {"100:0;", 0, 0},        {"30:100;750:100;", 45874, 45874},
      {"101:100;", 0, 0},        {"0:201;", 0, 65535},    {"-1:100;", 0, 0},
  };
  for (const auto& c : cases) {
    ClientRig rig;
    rig.playerWindow.present = false;
    rig.waveOut.count = 3;
    const std::string levels = std::to_string(c.left) + " " + std::to_string(c.right);
    EXPECT_EQ(rig.Receive(std::string("7") + c.payload),
              (Journal{"volume 0 " + levels, "volume 1 " + levels, "volume 2 " + levels,
                       "client write 1Sound Changed", "update"}))
        << c.payload;
  }
}

// With no devices nothing is set, but the report and the update still go out.
TEST(SyncClientRole, SoundWithNoDevicesStillReports) {
  ClientRig rig;
  rig.waveOut.count = 0;
  EXPECT_EQ(rig.Receive("70:100;"), (Journal{"client write 1Sound Changed", "update"}));
}

// The host is always set, but no connection is opened when it matches this copy's own address,
// which the fake gives as 10.0.0.2.
TEST(SyncClientRole, ConnectOpensNothingForTheOwnAddress) {
  const struct {
    const char* host;
    Journal effects;
  } cases[] = {
      {"10.0.0.1", {"client host 10.0.0.1", "client open", "update"}},
      {"serverpc", {"client host serverpc", "client open", "update"}},
      {"10.0.0.2", {"client host 10.0.0.2", "update"}},
  };
  for (const auto& c : cases) {
    ClientRig rig;
    rig.role.ConnectBtnClick(c.host);
    EXPECT_EQ(rig.journal, c.effects) << c.host;
  }
}

// Only ssClosed connects. Any other state closes the client, updates the window and clears the
// chat.
TEST(SyncClientRole, ConnectButtonDisconnectsInAnyStateButClosed) {
  const struct {
    int state;
    Journal effects;
  } cases[] = {
      {ssClosed, {"client host h", "client open", "update"}},
      {ssOpen, {"client close", "update", "clear chat"}},
      {ssConnecting, {"client close", "update", "clear chat"}},
      {ssClosing, {"client close", "update", "clear chat"}},
  };
  for (const auto& c : cases) {
    ClientRig rig;
    rig.client.state = c.state;
    rig.role.Button1Click("h");
    EXPECT_EQ(rig.journal, c.effects) << c.state;
  }
}

// Connect only updates. An error shows its text, then updates. A close closes the client, updates
// and clears the chat.
TEST(SyncClientRole, ConnectionEventsRefreshTheWindow) {
  ClientRig rig;
  rig.role.ClientConnect();
  rig.role.ClientError("Connection refused");
  rig.role.ClientClose();
  EXPECT_EQ(rig.journal, (Journal{"update", "error Connection refused", "update", "client close",
                                  "update", "clear chat"}));
}

// Chat lines carry the address looked up at start or at the last connect, without a lookup
// of their own: a slow name server would hold the window for every line.
TEST(SyncClientRole, LocalAddressIsLookedUpAtConnectOnly) {
  ClientRig rig;
  // The one lookup made by Refresh in the rig's constructor.
  EXPECT_EQ(rig.client.lookups, 1);  // at start
  // A new address from the fake is not used until the next connect.
  rig.client.localAddress = "10.0.0.9";
  for (int i = 0; i < 20; ++i) rig.role.MessageBtnClick("hi");
  EXPECT_EQ(rig.client.lookups, 1);
  EXPECT_EQ(rig.journal.back(), "client write 010.0.0.2: hi");
  rig.client.state = ssClosed;
  // Connecting from ssClosed refreshes the cache, so the next line carries 10.0.0.9.
  rig.role.ConnectBtnClick("10.0.0.1");
  EXPECT_EQ(rig.client.lookups, 2);
  rig.role.MessageBtnClick("hi");
  EXPECT_EQ(rig.journal.back(), "client write 010.0.0.9: hi");
  EXPECT_EQ(rig.client.lookups, 2);
}

// An empty line returns false and sends nothing. A line goes out as "0", the address, ": " and the
// text, and is not added to this copy's own chat view.
TEST(SyncClientRole, ChatLineGoesToTheServerWithTheLocalAddress) {
  ClientRig rig;
  EXPECT_FALSE(rig.role.MessageBtnClick(""));
  EXPECT_TRUE(rig.journal.empty());
  EXPECT_TRUE(rig.role.MessageBtnClick("hello"));
  EXPECT_EQ(rig.journal, Journal{"client write 010.0.0.2: hello"});
  EXPECT_TRUE(rig.view.chat.empty());
}

}  // namespace
