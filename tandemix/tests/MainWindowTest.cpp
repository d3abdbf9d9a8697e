// The main window's derived state, menus, layout rules and settings.
#include <gtest/gtest.h>

#include <map>

#include "tandemix/core/MainLayout.h"
#include "tandemix/core/MainState.h"
#include "common/tests/FakeSettingsStore.h"
#include "tandemix/core/TandemixSettings.h"

namespace {

// Client codes as the tests name them: 0 first start, 1 connected, 2 connecting, 3 closing. The
// fixed addresses and ports show up in the status texts.
TMainState State(bool server, int client, bool sy, bool p, bool row = false) {
  TMainState s;
  s.server = server;
  s.clientState = client;
  s.synchronized = sy;
  s.paused = p;
  s.rowSelected = row;
  s.localAddress = "10.0.0.5";
  s.serverPort = "4096";
  s.clientHost = "10.0.0.9";
  s.clientPort = "3000";
  return s;
}

// Before any connection only Connect and Host/Port are usable, and Connect is the default button.
TEST(UpdateControls, FirstStart) {
  const TMainControls c = UpdateControlsState(State(false, 0, false, false));
  EXPECT_TRUE(c.panel1Visible);
  EXPECT_FALSE(c.serverAreaVisible);
  EXPECT_EQ(c.playPauseCaption, "&Play");
  EXPECT_EQ(c.playPauseHint, "Play");
  EXPECT_FALSE(c.playPauseEnabled);
  EXPECT_FALSE(c.stopEnabled);
  EXPECT_FALSE(c.chatEnabled);
  EXPECT_TRUE(c.hostPortEnabled);
  EXPECT_EQ(c.connectCaption, "C&onnect");
  EXPECT_TRUE(c.connectEnabled);
  EXPECT_TRUE(c.connectDefault);
  EXPECT_FALSE(c.messageDefault);
  EXPECT_FALSE(c.trackersEnabled);
  EXPECT_EQ(c.status0, "Not Synchronized");
  EXPECT_EQ(c.status1, "Not Connected");
}

// status1 is compared only where status1Changes is set; while connecting or closing the status
// text is expected to stay as it was.
TEST(UpdateControls, StatesThatDiffer) {
  const struct {
    const char* name;
    TMainState state;
    bool chat, hostPort, connectDefault, messageDefault, playEnabled, stopEnabled, trackers;
    const char *playCaption, *connectCaption, *status0, *status1;
    bool status1Changes;
  } cases[] = {
      {"connecting", State(false, 2, false, false), false, false, false, false, false, false,
       false, "&Play", "&Disconnect", "Not Synchronized", "", false},
      {"closing", State(false, 3, false, false), false, false, false, false, false, false,
       false, "&Play", "&Disconnect", "Not Synchronized", "", false},
      {"connected", State(false, 1, false, false), true, false, false, true, false, false, false,
       "&Play", "&Disconnect", "Not Synchronized", "Connected to 10.0.0.9 on port 3000", true},
      {"server, no row", State(true, 1, false, false), true, false, false, true, false, false,
       false, "&Play", "&Disconnect", "Not Synchronized", "Server at 10.0.0.5 on port 4096", true},
      {"server, row", State(true, 1, false, false, true), true, false, false, true, false, false,
       true, "&Play", "&Disconnect", "Not Synchronized", "Server at 10.0.0.5 on port 4096", true},
      {"synchronised, paused", State(true, 1, true, true), true, false, false, true, true, false,
       false, "&Play", "&Disconnect", "Synchronized", "Server at 10.0.0.5 on port 4096", true},
      {"synchronised, playing", State(false, 1, true, false), true, false, false, true, true,
       true, false, "&Pause", "&Disconnect", "Synchronized",
       "Connected to 10.0.0.9 on port 3000", true},
  };
  // Three rules hold in every case: panel 1 shows only for a client, the server area only for a
  // server, and Connect is enabled exactly when not a server.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const TMainControls got = UpdateControlsState(c.state);
    EXPECT_EQ(got.panel1Visible, !c.state.server);
    EXPECT_EQ(got.serverAreaVisible, c.state.server);
    EXPECT_EQ(got.connectEnabled, !c.state.server);
    EXPECT_EQ(got.chatEnabled, c.chat);
    EXPECT_EQ(got.hostPortEnabled, c.hostPort);
    EXPECT_EQ(got.connectDefault, c.connectDefault);
    EXPECT_EQ(got.messageDefault, c.messageDefault);
    EXPECT_EQ(got.playPauseEnabled, c.playEnabled);
    EXPECT_EQ(got.stopEnabled, c.stopEnabled);
    // Trackers need both the server role and a selected row; Stop needs synchronisation while
    // playing.
    EXPECT_EQ(got.trackersEnabled, c.trackers);
    EXPECT_EQ(got.playPauseCaption, c.playCaption);
    EXPECT_EQ(got.connectCaption, c.connectCaption);
    EXPECT_EQ(got.status0, c.status0);
    EXPECT_EQ(got.status1Changes, c.status1Changes);
    if (c.status1Changes) {
      EXPECT_EQ(got.status1, c.status1);
    }
  }
}

TEST(Menus, EnablingAndCaptions) {
  const TMainMenus server = MenuState(State(true, 1, false, false));
  EXPECT_FALSE(server.miServer.enabled);  // client connected, server socket not listening
  EXPECT_FALSE(server.miConnect.enabled);
  EXPECT_FALSE(server.miDisconnect.enabled);
  EXPECT_TRUE(server.miSelectMusic.enabled);
  EXPECT_TRUE(server.miSync.enabled);
  EXPECT_FALSE(server.miPlayPause.enabled);
  EXPECT_FALSE(server.miSyncPrompt.enabled);
  EXPECT_FALSE(server.miSuggestMusic.enabled);

  // serverState 1 enables the Server menu; being synchronised and not paused gives Pause and
  // enables Stop.
  TMainState listening = State(true, 1, true, false);
  listening.serverState = 1;
  const TMainMenus playing = MenuState(listening);
  EXPECT_TRUE(playing.miServer.enabled);
  EXPECT_TRUE(playing.miPlayPause.enabled);
  EXPECT_EQ(playing.miPlayPause.caption, "&Pause");
  EXPECT_TRUE(playing.miStop.enabled);

  const TMainMenus paused = MenuState(State(true, 1, true, true));
  EXPECT_EQ(paused.miPlayPause.caption, "&Play");
  EXPECT_TRUE(paused.miPlayPause.enabled);
  EXPECT_FALSE(paused.miStop.enabled);

  // A client with no connection can start a server or connect, but not select music.
  const TMainMenus client = MenuState(State(false, 0, false, false));
  EXPECT_TRUE(client.miServer.enabled);
  EXPECT_TRUE(client.miConnect.enabled);
  EXPECT_FALSE(client.miDisconnect.enabled);
  EXPECT_FALSE(client.miSelectMusic.enabled);
  EXPECT_TRUE(client.miSyncPrompt.enabled);
  // By default the gradient is checked and the window visible, so Show/Hide reads Hide.
  EXPECT_TRUE(client.miGradiantTitle.checked);
  EXPECT_EQ(client.mipShowHide.caption, "&Hide");

  // Hiding the window switches the caption to Show, and a connected client can only disconnect.
  TMainState hidden = State(false, 1, false, false);
  hidden.windowVisible = false;
  hidden.gradient = false;
  const TMainMenus h = MenuState(hidden);
  EXPECT_EQ(h.mipShowHide.caption, "&Show");
  EXPECT_FALSE(h.miGradiantTitle.checked);
  EXPECT_FALSE(h.miConnect.enabled);
  EXPECT_TRUE(h.miDisconnect.enabled);
  EXPECT_FALSE(h.miServer.enabled);
}

// Find Servers is enabled only at first start; it must be disabled whenever Connect is, including
// a server whose own client is closed.
TEST(Menus, FindServersIsEnabledExactlyWhenConnectIs) {
  const struct {
    const char* what;
    TMainState state;
    bool enabled;
  } cases[] = {
      {"first start", State(false, 0, false, false), true},
      {"connecting", State(false, 2, false, false), false},
      {"connected", State(false, 1, false, false), false},
      {"closing", State(false, 3, false, false), false},
      {"server", State(true, 1, false, false), false},
      {"server whose own client is closed", State(true, 0, false, false), false},
  };
  for (const auto& c : cases) {
    const TMainMenus m = MenuState(c.state);
    EXPECT_EQ(m.miFindServers.enabled, c.enabled) << c.what;
    EXPECT_EQ(m.miFindServers.enabled, m.miConnect.enabled) << c.what;
  }
}

TEST(MainLayout, ResizeRules) {
  // 496 x 420 outside leaves 488 x 346 inside borders, title and menu at the classic sizes.
  const TMainLayout client = ComputeMainLayout(488, 346, false, 128, 19, 17);
  EXPECT_EQ(client.panel2.width, 17 + 64);
  // Panel 2 ends 4 pixels past the port up-down control.
  EXPECT_EQ(client.panel2.width, client.portUD.right() - client.panel2.left + 4);
  // Host fills what is left after its left edge, panel 2 and 87 pixels.
  EXPECT_EQ(client.hostEdit.width, 488 - client.hostEdit.left - client.panel2.width - 87);
  EXPECT_LE(client.hostEdit.right(), client.panel2.left);
  EXPECT_EQ(client.messageBtn.left, 488 - 75 - 4);
  EXPECT_EQ(client.messageText.width, 488 - 75 - 12);
  // Chat starts at 35, and its bottom is 346 - 19 - 27 - 4 = 296.
  EXPECT_EQ(client.chat.top, 31 + 4);
  EXPECT_EQ(client.chat.bottom(), 346 - 19 - 27 - 4);

  const TMainLayout server = ComputeMainLayout(788, 546, true, 128, 19, 17);
  EXPECT_EQ(server.clientControls.top, 4);
  EXPECT_EQ(server.clientControls.height, 128);
  EXPECT_EQ(server.volumeTracker.height, 128 - 17);
  // 788 wide less 8 leaves 780 for the controls.
  EXPECT_EQ(server.controls.width, 780);
  // (780 - 412) / 2 + 412 = 184 + 412 = 596.
  EXPECT_EQ(server.centerPanel.width, (780 - 412) / 2 + 412);
  // The four buttons sit in the middle of the row.
  EXPECT_EQ(server.selectBtn.left - server.controls.left, server.controls.right() - server.stopBtn.right());
  EXPECT_EQ(server.stopBtn.left - server.selectBtn.left, 312);
  EXPECT_EQ(server.chat.top, server.controls.bottom());

  // 489 leaves 481 inside; (481 - 412) / 2 rounds 34.5 down to 34, giving 446.
  const TMainLayout odd = ComputeMainLayout(489, 346, true, 128, 19, 17);
  EXPECT_EQ(odd.centerPanel.width, (481 - 412) / 2 + 412);
}

TEST(MainLayout, SplitterStopsAtItsLimits) {
  // The middle panel's inner height is the client height less the status bar (19), the message
  // bar (27) and the panel's two borders; the buttons' row (29), the splitter (4) and 16 pixels
  // of chat stay below ClientControls.
  const struct {
    const char* behaviour;
    int height, delta, clientHeight, expected;
  } cases[] = {
      {"a drag within the limits", 128, 20, 354, 148},
      {"a drag up stops at the minimum", 128, -100, 354, 64},
      {"a drag down stops above the buttons", 128, 500, 354, 300 - 4 - 29 - 16},
      {"exactly at the lower limit", 128, 123, 354, 251},
      {"the window at its smallest", 128, 500, 346, 292 - 4 - 29 - 16},
      {"a window too low for both keeps the minimum", 64, 30, 150, 64},
      {"a list already below the limit is pulled up to it", 400, 1, 354, 251},
  };
  // For 354: 354 - 19 - 27 - 8 = 300 inside, less 4 + 29 + 16 gives 251 at most; 128 + 123 lands
  // on it exactly. For 150: 96 - 49 = 47, below the minimum of 64, so 64 wins.
  for (const auto& c : cases) {
    EXPECT_EQ(DragClientControls(c.height, c.delta, c.clientHeight, 19), c.expected) << c.behaviour;
  }
}

using common::FakeSettingsStore;

// Each int32 is stored by its bit pattern, so -1 becomes 0xFFFFFFFF; StoredNumbers undoes this.
void StoreNumbers(FakeSettingsStore& store, const std::map<std::string, int32_t>& values) {
  for (const auto& [name, value] : values) store.SetNumber(name, static_cast<uint32_t>(value));
}

std::map<std::string, int32_t> StoredNumbers(const FakeSettingsStore& store) {
  std::map<std::string, int32_t> stored;
  for (const auto& entry : store.values) {
    // Values that Number does not return are left out.
    if (const std::optional<uint32_t> number = store.Number(entry.first)) {
      stored[entry.first] = static_cast<int32_t>(*number);
    }
  }
  return stored;
}

TEST(Settings, AbsentKeyReadsNothing) {
  FakeSettingsStore store;
  store.keyExists = false;
  // With no key there is neither a value nor an error.
  const LoadedSettings loaded = ReadSettings(store);
  EXPECT_FALSE(loaded.keyFound);
  EXPECT_FALSE(loaded.server || loaded.port);
  EXPECT_TRUE(loaded.error.empty());
}

TEST(Settings, ReadsInOrderAndStopsAtTheFirstBadValue) {
  FakeSettingsStore store;
  StoreNumbers(store, {{"Server", 1}, {"SyncPrompt", 0}, {"SuggestMusic", 1},
                       {"GradiantTitle", 0}, {"Port", 3000}});
  LoadedSettings loaded = ReadSettings(store);
  // Reads go in a fixed order: Server, SyncPrompt, SuggestMusic, GradiantTitle, Port.
  EXPECT_EQ(store.SizeReads(), (std::vector<std::string>{"Server", "SyncPrompt", "SuggestMusic",
                                                        "GradiantTitle", "Port"}));
  EXPECT_EQ(loaded.server, 1);
  EXPECT_EQ(loaded.port, 3000);
  EXPECT_TRUE(loaded.error.empty());

  // Port as text fails the type check; the values read before it are kept and port is left empty.
  store.SetText("Port", "3000");
  loaded = ReadSettings(store);
  EXPECT_EQ(loaded.error, "Invalid data type for 'Port'");
  EXPECT_EQ(loaded.gradiantTitle, 0);
  EXPECT_FALSE(loaded.port);

  // A missing value stops reading there, so only Server is set and none of the later values are.
  store.values.erase("SyncPrompt");
  loaded = ReadSettings(store);
  EXPECT_EQ(loaded.error, "Failed to get data for 'SyncPrompt'");
  EXPECT_EQ(loaded.server, 1);
  EXPECT_FALSE(loaded.syncPrompt || loaded.suggestMusic || loaded.gradiantTitle);
}

TEST(Settings, OnlyAFourByteNumberReadsAsOne) {
  const struct {
    const char* behaviour;
    uint32_t type;
    std::vector<uint8_t> bytes;
    bool bytesUnreadable;
    const char* error;
  } cases[] = {
      {"a number", common::kValueNumber, {0xB8, 0x0B, 0, 0}, false, ""},
      {"a long text", common::kValueText, std::vector<uint8_t>(300, 'x'), false,
       "Invalid data type for 'Port'"},
      {"four bytes of binary", common::kValueBinary, {0xB8, 0x0B, 0, 0}, false,
       "Invalid data type for 'Port'"},
      {"a number of eight bytes", common::kValueNumber, std::vector<uint8_t>(8, 1), false,
       "Invalid data type for 'Port'"},
      {"a short number", common::kValueNumber, {1, 2}, false, "Invalid data type for 'Port'"},
      {"a number that cannot be read", common::kValueNumber, {0xB8, 0x0B, 0, 0}, true,
       "Failed to get data for 'Port'"},
  };
  for (const auto& c : cases) {
    FakeSettingsStore store;
    StoreNumbers(store, {{"Server", 0}, {"SyncPrompt", 1}, {"SuggestMusic", 0}, {"GradiantTitle", 1}});
    store.SetBytes("Port", c.type, c.bytes);
    store.values["Port"].bytesUnreadable = c.bytesUnreadable;
    const LoadedSettings loaded = ReadSettings(store);
    EXPECT_EQ(loaded.error, c.error) << c.behaviour;
    // A port is expected exactly where the case's error text is empty.
    EXPECT_EQ(loaded.port.has_value(), !*c.error) << c.behaviour;
    if (loaded.port) {
      EXPECT_EQ(*loaded.port, 3000) << c.behaviour;
    }
  }
}

TEST(Settings, WritesEveryValueOrReportsTheFirstFailure) {
  FakeSettingsStore store;
  // Fields go in the order server, syncPrompt, suggestMusic, gradiantTitle, port, as the stored
  // names show.
  EXPECT_EQ(WriteSettings(store, {true, false, true, false, 1234}), "");
  EXPECT_EQ(StoredNumbers(store), (std::map<std::string, int32_t>{{"Server", 1}, {"SyncPrompt", 0},
                                                                  {"SuggestMusic", 1},
                                                                  {"GradiantTitle", 0},
                                                                  {"Port", 1234}}));
  store.refused.insert("SuggestMusic");
  store.writes.clear();
  EXPECT_EQ(WriteSettings(store, {false, true, false, true, 4096}),
            "Failed to set data for 'SuggestMusic'");
  // Writing stops at the refused value; Port and GradiantTitle are never tried.
  EXPECT_EQ(store.writes, (std::vector<std::string>{"Server", "SyncPrompt", "SuggestMusic"}));
  FakeSettingsStore locked;
  locked.keyExists = false;
  locked.writable = false;
  // A store with no key that cannot be written is expected to return no error and hold nothing.
  EXPECT_EQ(WriteSettings(locked, {false, true, false, true, 4096}), "");
  EXPECT_TRUE(locked.values.empty());
}

// What LoadSettings does to the window, step by step.
class RecordingWindow : public LoadedSettingsTarget {
 public:
  // Each call appends one readable step, so a test can compare the whole sequence at once.
  std::vector<std::string> steps;
  void SetSyncPrompt(bool checked) override { steps.push_back(checked ? "sync prompt on" : "sync prompt off"); }
  void SetSuggestMusic(bool checked) override {
    steps.push_back(checked ? "suggest music on" : "suggest music off");
  }
  void SwitchGradientOff() override { steps.push_back("gradient off"); }
  void SetPort(int32_t position) override { steps.push_back("port " + std::to_string(position)); }
  void ShowError(const std::string& text) override { steps.push_back("error " + text); }
  void StartServer() override { steps.push_back("server"); }
};

// Any nonzero value checks an item, but only 0 switches the gradient off (7 gives no step); port 0
// is applied.
TEST(Settings, LoadingAppliesEachValueInItsOrderAndTheServerRoleLast) {
  using Steps = std::vector<std::string>;
  const struct {
    const char* behaviour;
    std::map<std::string, int32_t> values;
    std::vector<std::string> wrongType;
    Steps expected;
  } cases[] = {
      {"every value, server on", {{"Server", 1}, {"SyncPrompt", 0}, {"SuggestMusic", 1},
        {"GradiantTitle", 0}, {"Port", 3000}}, {},
       Steps{"sync prompt off", "suggest music on", "gradient off", "port 3000", "server"}},
      {"any nonzero checks, only 0 switches the gradient off", {{"Server", 0}, {"SyncPrompt", -1},
        {"SuggestMusic", 2}, {"GradiantTitle", 7}, {"Port", 0}}, {},
       Steps{"sync prompt on", "suggest music on", "port 0"}},
      {"a bad port keeps the server role off", {{"Server", 1}, {"SyncPrompt", 1},
        {"SuggestMusic", 0}, {"GradiantTitle", 1}}, {"Port"},
       Steps{"sync prompt on", "suggest music off", "error Invalid data type for 'Port'"}},
      {"a missing value stops the reading there", {{"Server", 1}, {"SyncPrompt", 0}}, {},
       Steps{"sync prompt off", "error Failed to get data for 'SuggestMusic'"}},
      {"a bad first value applies nothing", {}, {"Server"},
       Steps{"error Invalid data type for 'Server'"}},
  };
  for (const auto& c : cases) {
    FakeSettingsStore store;
    StoreNumbers(store, c.values);
    for (const std::string& name : c.wrongType) store.SetText(name, "3000");
    RecordingWindow window;
    ApplyLoadedSettings(ReadSettings(store), window);
    EXPECT_EQ(window.steps, c.expected) << c.behaviour;
  }
}

// Without the key not even an error is shown.
TEST(Settings, LoadingWithoutTheKeyChangesNothing) {
  FakeSettingsStore store;
  store.keyExists = false;
  RecordingWindow window;
  ApplyLoadedSettings(ReadSettings(store), window);
  EXPECT_TRUE(window.steps.empty());
}

}  // namespace
