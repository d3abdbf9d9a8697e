// gen_farplug.dll loaded into this test process, which plays the player with a window of its
// own: the listing rules against real folders, shutdown while a call waits for the window, the
// record before and after initialize, and dialog 101's template.
#include <winsock2.h>

#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "rpc/protocol/RemoteControl.h"
#include "host/PlayerMessages.h"
#include "farplug/tests/FarplugTestSupport.h"
#include "tools/testkit/Wait.h"

using namespace farplug_test;

namespace {

// behaviour labels each failure; files and folders are created in a scratch folder; playlists and
// music are compared as sets, so the order the search returns does not matter.
struct ListCase {
  const char* behaviour;
  std::vector<std::string> files, folders;
  std::set<std::string> playlists, music;  // what the platform's matching must find
};

// Each case builds a fresh folder, makes it current, checks what the platform's own search finds,
// then asks the plug-in for its list over one client connection.
TEST(FarplugInHost, ListsPlaylistsThenMusicInSearchOrder) {
  const uint16_t port = FreePort();
  StoreSettings(1, port);
  InProcessPlayer player;
  // Counting lowest-priority threads before Initialize lets exactly one new thread at that
  // priority be laid to the listener.
  const int lowestBefore = ThreadsAtPriority(THREAD_PRIORITY_LOWEST);
  ASSERT_EQ(player.Initialize(), 0);
  ASSERT_TRUE(WaitUntilServing(port));
  EXPECT_EQ(ThreadsAtPriority(THREAD_PRIORITY_LOWEST), lowestBefore + 1) << "the listener's priority";
  Client client(port);

  // Folders named like music or playlists count as matches, endings match in any case, and ".wav"
  // or ".txt" match neither "*.m3u" nor "*.mp*".
  const ListCase cases[] = {
      {"playlists only", {"a.m3u", "b.m3u"}, {}, {"a.m3u", "b.m3u"}, {}},
      {"music only", {"c.mp3", "d.mp3"}, {}, {}, {"c.mp3", "d.mp3"}},
      {"both kinds, every music ending, any case, matching folders",
       {"B.M3U", "a.m3u", "c.mp3", "d.MP2", "e.mpg", "f.mpeg", "h.wav", "readme.txt"},
       {"g.mp3", "lists.m3u"},
       {"B.M3U", "a.m3u", "lists.m3u"},
       {"c.mp3", "d.MP2", "e.mpg", "f.mpeg", "g.mp3"}},
      {"empty folder", {}, {}, {}, {}},
      {"nothing matches", {"a.wav", "b.txt"}, {"c"}, {}, {}},
      {"bytes above 127", {"\xE9t\xE9.m3u", "\xFC" "ber.mp3"}, {}, {"\xE9t\xE9.m3u"}, {"\xFC" "ber.mp3"}},
  };
  for (const ListCase& c : cases) {
    ScratchFolder folder("farplug-list");
    for (const std::string& name : c.files) folder.AddFile(name);
    for (const std::string& name : c.folders) folder.AddFolder(name);
    CurrentFolder current(folder.Path());
    ASSERT_TRUE(current.Entered());
    // The platform search is checked first so the expected sets are known to hold on this file
    // system before the plug-in's text is judged.
    const std::vector<std::string> playlists = SearchCurrentFolder("*.m3u");
    const std::vector<std::string> music = SearchCurrentFolder("*.mp*");
    ASSERT_EQ(std::set<std::string>(playlists.begin(), playlists.end()), c.playlists) << c.behaviour;
    ASSERT_EQ(std::set<std::string>(music.begin(), music.end()), c.music) << c.behaviour;

    std::string text;
    uint32_t bufferSize = 0;
    // Every reply reports kFileListBufferSize as the buffer size, and its text must equal
    // ListTextOfCurrentFolder for the folder just entered.
    EXPECT_EQ(client.FileList(text, bufferSize), remote::kFileListComplete) << c.behaviour;
    EXPECT_EQ(bufferSize, remote::kFileListBufferSize) << c.behaviour;
    EXPECT_EQ(text, ListTextOfCurrentFolder()) << c.behaviour;
  }
}

TEST(FarplugInHost, ListingPastTheLimitAnswersFourteenWithTheNamesThatFitted) {
  // Every name is padded to the same length so the number that fit can be computed exactly.
  constexpr size_t kNameLength = 99;  // with its line feed, 100 characters a name
  constexpr size_t kFiles = 400;
  ScratchFolder folder("farplug-overflow");
  std::set<std::string> created;
  for (size_t i = 0; i < kFiles; ++i) {
    const std::string tail = std::to_string(i) + ".mp3";
    // The 'n' padding fills each name to 99 characters, e.g. for i = 7 the tail "7.mp3" has 5
    // characters and 94 'n' come before it.
    const std::string name = std::string(kNameLength - tail.size(), 'n') + tail;
    folder.AddFile(name);
    created.insert(name);
  }
  CurrentFolder current(folder.Path());
  ASSERT_TRUE(current.Entered());
  const uint16_t port = FreePort();
  StoreSettings(1, port);
  InProcessPlayer player;
  ASSERT_EQ(player.Initialize(), 0);
  ASSERT_TRUE(WaitUntilServing(port));
  Client client(port);

  std::string text;
  uint32_t bufferSize = 0;
  EXPECT_EQ(client.FileList(text, bufferSize), remote::kFileListCutShort);
  EXPECT_EQ(bufferSize, remote::kFileListBufferSize);
  // One leading line feed, then as many whole names with their line feeds as fit in 32767.
  const size_t fitting = (remote::kFileListBufferSize - 1 - 1) / (kNameLength + 1);
  ASSERT_EQ(text.size(), 1 + fitting * (kNameLength + 1));
  ASSERT_EQ(text[0], '\n');
  std::set<std::string> listed;
  // Walks the text in 100-character steps from offset 1; each step must end in a line feed, and
  // the 99 characters before it are one name.
  for (size_t at = 1; at < text.size(); at += kNameLength + 1) {
    EXPECT_EQ(text[at + kNameLength], '\n');
    listed.insert(text.substr(at, kNameLength));
  }
  // The set would merge a name listed twice, so a size below fitting reveals a duplicate.
  EXPECT_EQ(listed.size(), fitting) << "a name twice";
  for (const std::string& name : listed) EXPECT_EQ(created.count(name), 1u) << name;
}

TEST(FarplugInHost, ShutdownWhileACallWaitsForTheWindowLetsItFinish) {
  const uint16_t port = FreePort();
  StoreSettings(1, port);
  InProcessPlayer player;
  ASSERT_EQ(player.Initialize(), 0);
  ASSERT_TRUE(WaitUntilServing(port));

  // This thread is the player's and handles nothing until shutdown, so the call has to wait.
  constexpr UINT kMessage = WM_USER + 9;
  int32_t answer = -1;
  std::atomic<bool> done{false};
  // answer keeps -1 if the call never returns a value and becomes -2 if the RPC throws; done tells
  // the main thread the call has ended.
  std::thread caller([port, &answer, &done] {
    try {
      Client client(port);
      answer = client.Calls().RemoteSendMessage(kMessage, 5, 6);
    } catch (const rpc::RpcException&) {
      answer = -2;
    }
    done = true;
  });
  // The high word of GetQueueStatus holds the kinds of input now waiting, so QS_SENDMESSAGE there
  // means the plug-in's call is blocked on a message sent to this thread's window.
  const bool waiting = PollUntil(
      [] { return (HIWORD(GetQueueStatus(QS_SENDMESSAGE)) & QS_SENDMESSAGE) != 0; }, 30000, 50);
  ASSERT_TRUE(waiting) << "the call never reached the window";

  // Shutdown runs on this same thread, so the waiting sent message can only be handled from inside
  // it.
  player.Shutdown();
  // The call must have had its answer inside shutdown, not from a later turn of this thread.
  EXPECT_TRUE(PollUntil([&] { return done.load(); }, 10000, 50))
      << "the call still waits for the window after shutdown";
  // If the wait above failed, this loop keeps dispatching sent messages (PeekMessageA does so even
  // with PM_NOREMOVE) so the caller can end and join does not hang.
  while (!done) {
    MSG msg;
    PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE);
    Sleep(10);
  }
  caller.join();
  EXPECT_EQ(answer, InProcessPlayer::Answer(kMessage, 5, 6));
  EXPECT_EQ(player.Received(), (std::vector<std::string>{"1033 5 6"}));
  // A connection attempt after shutdown must fail, and the settings must have been written back
  // with the port.
  EXPECT_FALSE(VersionThroughPlugin(port)) << "still serving after shutdown";
  EXPECT_EQ(ReadStoredSettings().portNumber, port);
}

TEST(FarplugInHost, ShutdownRightAfterInitializeClosesTheEndpointAndLetsTheLibraryGo) {
  // The listener may not have reached its listen yet when shutdown asks it to stop.
  for (int round = 0; round < 3; ++round) {
    const uint16_t port = FreePort();
    StoreSettings(1, port);
    {
      InProcessPlayer player;
      ASSERT_EQ(player.Initialize(), 0);
      player.Shutdown();
    }
    // GetModuleHandleA returns null once the player object has released the library and it is no
    // longer mapped.
    EXPECT_EQ(GetModuleHandleA(PluginFile().c_str()), nullptr) << "still mapped, round " << round;
    EXPECT_TRUE(PortIsFree(port)) << "endpoint still open, round " << round;
  }
}

// Whether Winsock is taken in this process: without it a socket cannot even be made.
bool WinsockTaken() {
  // WSANOTINITIALISED means no WSAStartup reference is held; a socket that is made, or any other
  // failure, counts as taken.
  SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  if (s == INVALID_SOCKET) return WSAGetLastError() != WSANOTINITIALISED;
  closesocket(s);
  return true;
}

TEST(FarplugInHost, WinsockIsGivenBackAtTheEndOfShutdownAndNotAgainAtUnload) {
  // Each case runs in a process of its own, and this one never takes Winsock through the
  // runtime: the free-port helpers give back what they take.
  ASSERT_FALSE(WinsockTaken()) << "taken before the plug-in ran";
  const uint16_t port = FreePort();
  StoreSettings(1, port);
  {
    InProcessPlayer player;
    ASSERT_EQ(player.Initialize(), 0);
    // The result of the wait is checked on the next line rather than here.
    PollUntil([&] { return !PortIsFree(port); }, 30000, 50);
    ASSERT_FALSE(PortIsFree(port)) << "never served";
    EXPECT_TRUE(WinsockTaken());
    player.Shutdown();
    EXPECT_FALSE(WinsockTaken()) << "still taken after a completed shutdown";
    // A player that uses the network itself holds a reference of its own.
    WSADATA data;
    // The test takes its own reference before the player object is destroyed; if unloading the
    // plug-in called WSACleanup again, this reference would be consumed and the check after the
    // block would fail.
    ASSERT_EQ(WSAStartup(MAKEWORD(2, 2), &data), 0);
  }
  EXPECT_EQ(GetModuleHandleA(PluginFile().c_str()), nullptr) << "still mapped";
  EXPECT_TRUE(WinsockTaken()) << "the plug-in gave Winsock back again when it was unloaded";
  // Gives back the reference the test took inside the block.
  WSACleanup();
}

// A player window whose thread stops handling messages: it only notes that one is waiting.
class HungWindowThread {
 public:
  static constexpr LRESULT kAnswer = 4242;

  // The thread creates the window so the window belongs to it; until released it only flags a
  // waiting sent message without dispatching, then it pumps with PM_REMOVE, which dispatches the
  // sent message, until finished_ is set and the window is destroyed. The constructor blocks until
  // the window exists, so Window() is valid afterwards.
  HungWindowThread() {
    thread_ = std::thread([this] {
      WNDCLASSA wc = {};
      wc.lpfnWndProc = WindowProc;
      wc.hInstance = GetModuleHandleA(nullptr);
      wc.lpszClassName = "FarplugHungHost";
      RegisterClassA(&wc);
      window_ = CreateWindowExA(0, wc.lpszClassName, "", WS_OVERLAPPED, 0, 0, 10, 10, nullptr,
                                nullptr, wc.hInstance, nullptr);
      created_ = true;
      while (!released_) {
        if (HIWORD(GetQueueStatus(QS_SENDMESSAGE)) & QS_SENDMESSAGE) callWaiting_ = true;
        Sleep(20);
      }
      MSG msg;
      while (!finished_) {
        PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE);
        Sleep(10);
      }
      DestroyWindow(window_);
    });
    PollUntil([&] { return created_.load(); });
  }
  // Setting both flags lets the thread leave both loops even when Release was never called.
  ~HungWindowThread() {
    released_ = true;
    finished_ = true;
    thread_.join();
  }
  HWND Window() const { return window_; }
  static LRESULT CALLBACK WindowProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
    // Every message at WM_USER or above is answered with kAnswer, so the caller's result proves
    // which window handled it.
    return m >= WM_USER ? kAnswer : DefWindowProcA(w, m, wp, lp);
  }
  bool WaitForCall() const {
    return PollUntil([&] { return callWaiting_.load(); }, 30000, 50);
  }
  // The thread handles messages again, until the object goes.
  void Release() { released_ = true; }

 private:
  std::thread thread_;
  HWND window_ = nullptr;
  std::atomic<bool> created_{false}, callWaiting_{false}, released_{false}, finished_{false};
};

TEST(FarplugInHost, ShutdownGivesUpOnAWindowThatNeverAnswersAndKeepsTheLibraryLoaded) {
  const uint16_t port = FreePort();
  StoreSettings(1, port);
  HungWindowThread hung;
  std::atomic<bool> done{false};
  int32_t answer = -1;
  std::thread caller;
  {
    InProcessPlayer player;
    // The player's window is the hung thread's window, so calls the plug-in sends block until
    // Release.
    player.UseWindow(hung.Window());
    ASSERT_EQ(player.Initialize(), 0);
    ASSERT_TRUE(WaitUntilServing(port));
    caller = std::thread([port, &answer, &done] {
      try {
        Client client(port);
        answer = client.Calls().RemoteSendMessage(WM_USER, 0, 0);
      } catch (const rpc::RpcException&) {
        answer = -2;
      }
      done = true;
    });
    ASSERT_TRUE(hung.WaitForCall());
    // Removing the key first makes the check after the block prove that shutdown wrote the
    // settings again.
    DeleteSettingsKey();
    player.Shutdown();  // returns although the call still waits
    EXPECT_FALSE(done);
  }
  // The player has let the library go; the thread still inside it must find it mapped.
  EXPECT_NE(GetModuleHandleA(PluginFile().c_str()), nullptr);
  EXPECT_EQ(ReadStoredSettings().portNumber, port) << "settings not saved";
  // The window thread now dispatches the waiting message, the call returns kAnswer to the client,
  // and the caller can be joined.
  hung.Release();
  caller.join();
  EXPECT_EQ(answer, HungWindowThread::kAnswer);
}

TEST(FarplugInHost, RecordDescribesTheFileItWasLoadedFrom) {
  ScratchFolder folder("farplug-renamed");
  // The copy has another name, with a space in it, so the description must follow the file
  // actually loaded; StoreSettings(0, port) keeps the plug-in from serving.
  const std::string copy = folder.Path() + "\\gen_renamed copy.dll";
  ASSERT_TRUE(CopyFileA(PluginFile().c_str(), copy.c_str(), FALSE));
  const uint16_t port = FreePort();
  StoreSettings(0, port);
  {
    InProcessPlayer player(copy);
    const host::GeneralPurposePluginRecord* record = player.Record();
    // Before Initialize the description pointer is already set but points at an empty string;
    // Initialize fills it with the copy's file name.
    EXPECT_EQ(record->headerVersion, 16);
    ASSERT_NE(record->descriptionText, nullptr);
    EXPECT_STREQ(record->descriptionText, "");
    ASSERT_EQ(player.Initialize(), 0);
    EXPECT_STREQ(record->descriptionText,
                 "Quorvik Software Remote Control Plug-In v0.3 (gen_renamed copy.dll)");
    EXPECT_FALSE(VersionThroughPlugin(port)) << "serving while disabled";
    // Shutdown with nothing served returns and saves.
    DeleteSettingsKey();
    player.Shutdown();
  }
  EXPECT_EQ(ReadStoredSettings().enabled, 0u);
  EXPECT_EQ(ReadStoredSettings().portNumber, port);
}

// Dialog 101 as its template lies in the plug-in's resources.
struct TemplateItem {
  uint32_t style = 0;
  int16_t x = 0, y = 0, cx = 0, cy = 0;
  uint16_t id = 0;
  // Stays 0 when the item's class is given by name instead of by a 0xFFFF ordinal.
  uint16_t classAtom = 0;
  std::string text;
};

struct DialogTemplate {
  uint32_t style = 0;
  int16_t cx = 0, cy = 0;
  std::string caption, font;
  uint16_t pointSize = 0;
  std::vector<TemplateItem> items;
};

// Reads a zero-terminated string of 16-bit units, keeping the low byte of each, and leaves p just
// past the terminator.
std::string ReadText(const uint16_t*& p) {
  std::string text;
  for (; *p != 0; ++p) text += static_cast<char>(*p);
  ++p;
  return text;
}

// Walks a DLGTEMPLATE: the fixed header, the menu and class fields, the caption, the font when
// DS_SETFONT is set, then cdit items, each starting on a 4-byte boundary.
DialogTemplate ParseTemplate(const void* resource) {
  DialogTemplate parsed;
  const auto* dialog = static_cast<const DLGTEMPLATE*>(resource);
  parsed.style = dialog->style;
  parsed.cx = dialog->cx;
  parsed.cy = dialog->cy;
  const auto* p = reinterpret_cast<const uint16_t*>(dialog + 1);
  p += *p == 0xFFFF ? 2 : 1;  // no menu is a single zero
  p += *p == 0xFFFF ? 2 : 1;  // nor a class
  parsed.caption = ReadText(p);
  // The point size and typeface name are present only when DS_SETFONT is in the style.
  if (dialog->style & DS_SETFONT) {
    parsed.pointSize = *p++;
    parsed.font = ReadText(p);
  }
  for (int i = 0; i < dialog->cdit; ++i) {
    // Rounds p up to the next 4-byte boundary, e.g. an address ending in 0x1A becomes one ending
    // in 0x1C; one already aligned stays.
    p = reinterpret_cast<const uint16_t*>((reinterpret_cast<uintptr_t>(p) + 3) & ~uintptr_t{3});
    const auto* item = reinterpret_cast<const DLGITEMTEMPLATE*>(p);
    TemplateItem parsedItem;
    parsedItem.style = item->style;
    parsedItem.x = item->x;
    parsedItem.y = item->y;
    parsedItem.cx = item->cx;
    parsedItem.cy = item->cy;
    parsedItem.id = item->id;
    p = reinterpret_cast<const uint16_t*>(item + 1);
    // A class given as 0xFFFF and an atom fills classAtom; a class given by name is read and
    // dropped.
    if (*p == 0xFFFF) {
      parsedItem.classAtom = p[1];
      p += 2;
    } else {
      ReadText(p);
    }
    // Text given as an ordinal is skipped, leaving text empty.
    if (*p == 0xFFFF) {
      p += 2;
    } else {
      parsedItem.text = ReadText(p);
    }
    // The first unit is the byte count of the creation data; skipping it plus the bytes rounded up
    // to whole units gives 1 unit for 0 bytes and 3 units for 3 bytes.
    p += 1 + (*p + 1) / 2;  // creation data
    parsed.items.push_back(parsedItem);
  }
  return parsed;
}

TEST(FarplugDialog, TemplateHoldsEveryControlAtItsPlace) {
  // LOAD_LIBRARY_AS_DATAFILE maps the file for resource access without running its code.
  HMODULE module = LoadLibraryExA(PluginFile().c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  ASSERT_NE(module, nullptr);
  HRSRC found = FindResourceA(module, MAKEINTRESOURCEA(101), MAKEINTRESOURCEA(5));  // RT_DIALOG
  ASSERT_NE(found, nullptr);
  const DialogTemplate dialog = ParseTemplate(LockResource(LoadResource(module, found)));

  EXPECT_EQ(dialog.caption, "Remote Control Configuration");
  EXPECT_EQ(dialog.cx, 205);
  EXPECT_EQ(dialog.cy, 95);
  EXPECT_EQ(dialog.font, "MS Sans Serif");
  EXPECT_EQ(dialog.pointSize, 8);
  const uint32_t frame = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
  EXPECT_EQ(dialog.style & frame, frame);
  EXPECT_EQ(dialog.style & (WS_CHILD | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX), 0u);

  // The predefined class atoms the template uses for buttons, edits and statics; kNone is the id
  // of items that have none.
  constexpr uint16_t kButton = 0x80, kEdit = 0x81, kStatic = 0x82, kNone = 0xFFFF;
  struct Expected {
    uint16_t id, classAtom;
    uint32_t kindMask, kind;  // the style bits that make the control what it is
    const char* text;
    int16_t x, y, cx, cy;
  };
  // Entries follow the template's item order; the last static's text is left unchecked here and
  // tested below.
  const Expected expected[] = {
      {1, kButton, BS_TYPEMASK, BS_DEFPUSHBUTTON, "OK", 150, 7, 41, 14},
      {2, kButton, BS_TYPEMASK, BS_PUSHBUTTON, "Cancel", 150, 24, 41, 14},
      {3, kButton, BS_TYPEMASK, BS_PUSHBUTTON, "Apply", 150, 45, 41, 14},
      {1000, kButton, BS_TYPEMASK, BS_AUTOCHECKBOX, "Enable &Remote Control", 16, 17, 89, 10},
      {kNone, kButton, BS_TYPEMASK, BS_GROUPBOX, "TCP/IP Settings", 7, 7, 129, 53},
      {kNone, kStatic, SS_TYPEMASK, SS_LEFT, "TCP &Port #:", 15, 39, 38, 8},
      {1003, kEdit, ES_NUMBER | ES_AUTOHSCROLL | WS_BORDER, ES_NUMBER | ES_AUTOHSCROLL | WS_BORDER,
       "", 55, 36, 42, 12},
      {kNone, kStatic, SS_TYPEMASK, SS_CENTER, nullptr, 9, 69, 168, 20},
  };
  ASSERT_EQ(dialog.items.size(), std::size(expected));
  for (size_t i = 0; i < dialog.items.size(); ++i) {
    const TemplateItem& item = dialog.items[i];
    const Expected& e = expected[i];
    EXPECT_EQ(item.id, e.id) << i;
    EXPECT_EQ(item.classAtom, e.classAtom) << i;
    // For the edit the mask equals the kind, so all three style bits must be set.
    EXPECT_EQ(item.style & e.kindMask, e.kind) << i;
    EXPECT_TRUE(item.style & WS_VISIBLE) << i;
    if (e.text != nullptr) {
      EXPECT_EQ(item.text, e.text) << i;
    }
    EXPECT_EQ(item.x, e.x) << i;
    EXPECT_EQ(item.y, e.y) << i;
    EXPECT_EQ(item.cx, e.cx) << i;
    EXPECT_EQ(item.cy, e.cy) << i;
  }
  // The credit line: two lines of text.
  const std::string& credit = dialog.items.back().text;
  // The line feed must be present and neither the first nor the last character, so both lines hold
  // text.
  EXPECT_NE(credit.find('\n'), std::string::npos) << credit;
  EXPECT_GT(credit.find('\n'), 0u);
  EXPECT_LT(credit.find('\n') + 1, credit.size());
  FreeLibrary(module);
}

}  // namespace
