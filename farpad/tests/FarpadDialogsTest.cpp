// farpad's dialogs as a user meets them: farpad.exe against farplug inside the stand-in player,
// both under Wine, driven from this process through their windows, the mouse and the keyboard.
#include <gtest/gtest.h>
#include <winsock2.h>
#include <windows.h>
#include <commctrl.h>
#include <shlobj.h>
#include <shlwapi.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "farpad/core/FileListRows.h"
#include "farpad/win32/resource.h"
#include "farplug/tests/FarplugTestSupport.h"
#include "tools/standin/StandInProcess.h"
#include "tools/testkit/CommonControls.h"
#include "tools/testkit/Input.h"
#include "tools/testkit/Paths.h"
#include "tools/testkit/ProgramProcess.h"
#include "tools/testkit/ScratchFolder.h"
#include "tools/testkit/ScreenCapture.h"
#include "tools/testkit/Wait.h"
#include "tools/testkit/WindowQuery.h"

using namespace farplug_test;

namespace {

constexpr char kClientKey[] = "Software\\Quorvik Software\\Farcontrol\\Client";
constexpr char kHomePage[] = "http://www.quorvik.test/farcontrol/";
constexpr int kApplyButton = 0x3021;  // the property sheet's Apply

// ---- farpad's settings key ----

void StoreClientSettings(const std::string& host, DWORD port, DWORD wheelMode) {
  SHDeleteKeyA(HKEY_CURRENT_USER, kClientKey);
  HKEY key;
  ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, kClientKey, 0, nullptr, 0, KEY_WRITE, nullptr, &key,
                            nullptr),
            ERROR_SUCCESS);
  RegSetValueExA(key, "Host", 0, REG_SZ, reinterpret_cast<const BYTE*>(host.c_str()),
                 static_cast<DWORD>(host.size() + 1));
  RegSetValueExA(key, "Port Number", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&port), 4);
  RegSetValueExA(key, "MouseWheelMode", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&wheelMode), 4);
  // The dialogs open over the mini-player.
  const DWORD top = 560, left = 720;
  RegSetValueExA(key, "VertPosition", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&top), 4);
  RegSetValueExA(key, "HorizPosition", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&left), 4);
  RegCloseKey(key);
}

std::optional<DWORD> StoredNumber(const char* name) {
  DWORD value = 0, size = sizeof value;
  if (RegGetValueA(HKEY_CURRENT_USER, kClientKey, name, RRF_RT_REG_DWORD, nullptr, &value, &size) !=
      ERROR_SUCCESS) {
    return std::nullopt;
  }
  return value;
}

std::optional<std::string> StoredText(const char* name) {
  char text[512] = {};
  DWORD size = sizeof text;
  if (RegGetValueA(HKEY_CURRENT_USER, kClientKey, name, RRF_RT_REG_SZ, nullptr, text, &size) !=
      ERROR_SUCCESS) {
    return std::nullopt;
  }
  return std::string(text);
}

// ---- windows of the farpad process ----

HWND WaitForTitled(DWORD processId, const std::string& title, const std::vector<HWND>& leftOut = {}) {
  HWND found = nullptr;
  WaitUntil([&] { return (found = FindTitledWindow(processId, title, leftOut)) != nullptr; });
  return found;
}

bool WaitGone(HWND window) {
  return WaitUntil([&] { return !IsWindow(window) || !IsWindowVisible(window); });
}

// A button click as the button itself would report it, without waiting for what it opens.
void PostClick(HWND dialog, int id) {
  PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
               reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}

void SetText(HWND control, const std::string& text) {
  SendMessageA(control, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

// Closes a message box with its OK button and returns its text.
std::string AnswerMessageBox(HWND box) {
  std::string text;
  WaitUntil([&] { return !(text = MessageBoxText(box)).empty(); });
  PostMessageA(box, WM_COMMAND, IDOK, 0);
  WaitGone(box);
  return text;
}

// Real mouse input goes to whatever lies on top: the mini-player must not cover a dialog.
void KeepOnTop(HWND window) {
  SetWindowPos(window, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

// Screenshots for a person to look at, of windows painted with all they hold.
void Screenshot(HWND window, const char* name) {
  KeepOnTop(window);
  PaintNow(window);
  EXPECT_TRUE(SaveScreenshot(WindowRect(window), name)) << name;
}

std::vector<std::string> Rows(HWND list) {
  std::vector<std::string> rows;
  for (int i = 0; i < ListViewCount(list); ++i) rows.push_back(ListViewText(list, i, 0));
  return rows;
}

std::vector<std::string> EventLines(const StandInProcess& player, const std::string& prefix) {
  std::vector<std::string> found;
  for (const std::string& line : player.LogLines()) {
    if (line.rfind(prefix, 0) == 0) found.push_back(line);
  }
  return found;
}

// farpad.exe started against a port, with its mini-player found.
class Farpad {
 public:
  Farpad() : process_("\"" + WindowsPath(FARPAD_EXE) + "\"") {
    if (process_.Started()) main_ = WaitForTitled(process_.Id(), "Farcontrol");
  }
  ~Farpad() {
    if (main_ && IsWindow(main_)) process_.Close(main_);
  }
  bool Ready() const { return main_ != nullptr; }
  DWORD Id() const { return process_.Id(); }
  HWND Main() const { return main_; }
  bool Running() const { return !process_.WaitForExit(0); }
  // A window of the program other than the mini-player and `busy` (a dialog whose own box
  // is expected, with the same title as the program's boxes).
  HWND WaitFor(const std::string& title, HWND busy = nullptr) const {
    return WaitForTitled(process_.Id(), title, {main_, busy});
  }
  // The mini-player's answers come once its first poll has found the server.
  bool WaitUntilConnected() const {
    return WaitUntil([&] { return WindowText(ChildById(main_, IDC_STATUS)) == "Stopped"; }, 30000);
  }

 private:
  ProgramProcess process_;
  HWND main_ = nullptr;
};

HWND OpenPicker(const Farpad& farpad) {
  PostClick(farpad.Main(), IDC_FILE);
  return farpad.WaitFor("Select a file to add to the playlist");
}

// ---- the file picker ----

TEST(FarpadPicker, ListsAddsChangesDirectoryAndClearsAgainstTheStandIn) {
  ScratchFolder folder("farpad-picker");
  folder.AddFile("mix.m3u");
  folder.AddFile("party.m3u");
  folder.AddFolder("music");
  folder.AddFile("music\\c.mp3");
  folder.AddFile("music\\d.mp3");
  std::string playlistsText, musicText;
  {
    CurrentFolder inside(folder.Path());
    playlistsText = ListTextOfCurrentFolder();
  }
  {
    CurrentFolder inside(folder.Path() + "\\music");
    musicText = ListTextOfCurrentFolder();
  }
  // The two ends the row building must not lose: an unclosed last name and a leading feed.
  ASSERT_NE(playlistsText.back(), '\n') << playlistsText;
  ASSERT_EQ(musicText.front(), '\n') << musicText;

  const uint16_t port = FreePort();
  StoreSettings(1, port);
  StoreClientSettings("localhost", port, 0);
  CurrentFolder inside(folder.Path());  // the player starts in the folder
  StandInProcess player({"--no-vis", "--plugins", PluginsDir()});
  ASSERT_TRUE(player.Ready());
  ASSERT_TRUE(WaitUntilServing(port));
  Farpad farpad;
  ASSERT_TRUE(farpad.Ready());

  HWND picker = OpenPicker(farpad);
  ASSERT_NE(picker, nullptr);
  const HWND list = ChildById(picker, IDC_FILE_LIST);
  const HWND entry = ChildById(picker, IDC_ENTRY);
  // The list arrives after the picker has opened.
  EXPECT_TRUE(WaitUntil([&] { return Rows(list) == farpad::fileListRows(playlistsText); }));
  EXPECT_EQ(Rows(list).size(), 2u);
  EXPECT_EQ(WindowText(entry), "");
  Screenshot(picker, "farpad-picker");

  // Selecting a row puts its text into the edit box.
  ASSERT_TRUE(ListViewSelect(list, 1));
  EXPECT_TRUE(WaitUntil([&] { return WindowText(entry) == ListViewText(list, 1, 0); }));

  // Change Dir sends the folder with a backslash and empties the edit box, so that pressing it
  // again sends nothing; the rows follow the player into the folder.
  SetText(entry, "music");
  PostClick(picker, IDC_CHANGE_DIR);
  EXPECT_TRUE(player.WaitForLog("event dir music\\"));
  EXPECT_TRUE(WaitUntil([&] { return WindowText(entry).empty(); }));
  EXPECT_TRUE(WaitUntil([&] { return Rows(list) == farpad::fileListRows(musicText); }))
      << ListViewCount(list);

  // An empty edit box changes nothing.
  PostClick(picker, IDC_CHANGE_DIR);
  PostClick(picker, IDC_CLEAR_PLAYLIST);
  EXPECT_TRUE(player.WaitForLog("event clear"));

  // A double click on a row adds it to the player's playlist and ends the picker.
  const std::vector<std::string> rows = Rows(list);
  const int row = static_cast<int>(std::find(rows.begin(), rows.end(), "d.mp3") - rows.begin());
  ASSERT_LT(row, ListViewCount(list));
  KeepOnTop(picker);
  MouseDoubleClick(Centre(ListViewRowRect(list, row)));
  EXPECT_TRUE(WaitGone(picker));
  EXPECT_TRUE(player.WaitForLog("event add d.mp3"));
  // Texts reach the player in the order they were posted: no folder came from the empty box.
  EXPECT_EQ(EventLines(player, "event dir").size(), 1u);

  // Cancel sends nothing, even after an earlier pick; OK with an empty box sends the empty text.
  picker = OpenPicker(farpad);
  ASSERT_NE(picker, nullptr);
  SetText(ChildById(picker, IDC_ENTRY), "never.mp3");
  PostClick(picker, IDCANCEL);
  EXPECT_TRUE(WaitGone(picker));
  picker = OpenPicker(farpad);
  ASSERT_NE(picker, nullptr);
  PostClick(picker, IDOK);
  EXPECT_TRUE(WaitGone(picker));
  EXPECT_TRUE(WaitUntil([&] { return EventLines(player, "event add").size() >= 2; }, 15000));
  const std::vector<std::string> expectedAdds = {"event add d.mp3", "event add "};
  EXPECT_EQ(EventLines(player, "event add"), expectedAdds);
  EXPECT_TRUE(farpad.Running());
}

TEST(FarpadPicker, ACutShortListShowsItsErrorAndThePartThatCame) {
  ScratchFolder folder("farpad-long-list");
  // 600 names of 60 characters pass the 32767 characters the server sends.
  for (int i = 0; i < 600; ++i) {
    char name[80];
    std::snprintf(name, sizeof name, "%03d-%s.mp3", i, std::string(52, 'x').c_str());
    folder.AddFile(name);
  }
  const uint16_t port = FreePort();
  StoreSettings(1, port);
  StoreClientSettings("localhost", port, 0);
  CurrentFolder inside(folder.Path());
  StandInProcess player({"--no-vis", "--plugins", PluginsDir()});
  ASSERT_TRUE(player.Ready());
  ASSERT_TRUE(WaitUntilServing(port));
  std::string partial;
  uint32_t size = 0;
  Client client(port);
  ASSERT_EQ(client.FileList(partial, size), remote::kFileListCutShort);

  Farpad farpad;
  ASSERT_TRUE(farpad.Ready());
  PostClick(farpad.Main(), IDC_FILE);
  const HWND box = farpad.WaitFor("Farcontrol");
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(AnswerMessageBox(box), "Error getting file list");
  const HWND picker = farpad.WaitFor("Select a file to add to the playlist");
  ASSERT_NE(picker, nullptr);
  const HWND list = ChildById(picker, IDC_FILE_LIST);
  EXPECT_TRUE(WaitUntil([&] { return Rows(list) == farpad::fileListRows(partial); }));
  EXPECT_GT(ListViewCount(list), 500);
  PostClick(picker, IDCANCEL);
  EXPECT_TRUE(WaitGone(picker));
}

TEST(FarpadPicker, WithTheServerDownReportsAndStaysUsable) {
  const uint16_t port = FreePort();  // nobody listens there
  StoreClientSettings("localhost", port, 0);
  Farpad farpad;
  ASSERT_TRUE(farpad.Ready());
  PostClick(farpad.Main(), IDC_FILE);
  HWND box = farpad.WaitFor("Farcontrol");
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(AnswerMessageBox(box), "Exception error getting file list.");
  const HWND picker = farpad.WaitFor("Select a file to add to the playlist");
  ASSERT_NE(picker, nullptr);
  EXPECT_EQ(ListViewCount(ChildById(picker, IDC_FILE_LIST)), 0);

  // Change Dir fails quietly and the listing after it reports.
  SetText(ChildById(picker, IDC_ENTRY), "music");
  PostClick(picker, IDC_CHANGE_DIR);
  box = farpad.WaitFor("Farcontrol", picker);
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(AnswerMessageBox(box), "Exception error getting file list.");
  PostClick(picker, IDC_CLEAR_PLAYLIST);
  box = farpad.WaitFor("Farcontrol", picker);
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(AnswerMessageBox(box), "Exception error clearing the playlist.");
  PostClick(picker, IDOK);
  EXPECT_TRUE(WaitGone(picker));
  box = farpad.WaitFor("Farcontrol");
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(AnswerMessageBox(box), "Exception error adding the file to the playlist.");
  EXPECT_TRUE(farpad.Running());
  EXPECT_TRUE(IsWindowVisible(farpad.Main()));
}

// ---- the preferences ----

struct Sheet {
  HWND window = nullptr;
  HWND Page() const {
    return reinterpret_cast<HWND>(SendMessageA(window, PSM_GETCURRENTPAGEHWND, 0, 0));
  }
  HWND Item(int id) const { return ChildById(Page(), id); }
  void SelectPage(int index) const { PostMessageA(window, PSM_SETCURSEL, index, 0); }
  bool OnPage(int itemId) const {
    return WaitUntil([&] { return Item(itemId) != nullptr; }, 10000);
  }
};

Sheet OpenPreferences(const Farpad& farpad) {
  PostMessageA(farpad.Main(), WM_SYSCOMMAND, IDM_PREFERENCES, 0);
  return {farpad.WaitFor("Preferences")};
}

// No message box of the program is open. The preferences' box would open while the sheet
// applies, so once the sheet is gone it would be there.
bool NoBox(const Farpad& farpad, const char* title) {
  return FindTitledWindow(farpad.Id(), title, {farpad.Main()}) == nullptr;
}

TEST(FarpadPreferences, ApplyOkValidationWheelAndCancel) {
  const uint16_t port = FreePort();
  StoreSettings(1, port);
  StoreClientSettings("localhost", port, 5);  // a stored mode no button stands for
  StandInProcess player({"--no-vis", "--plugins", PluginsDir()});
  ASSERT_TRUE(player.Ready());
  ASSERT_TRUE(WaitUntilServing(port));
  Farpad farpad;
  ASSERT_TRUE(farpad.Ready());
  ASSERT_TRUE(farpad.WaitUntilConnected());

  Sheet sheet = OpenPreferences(farpad);
  ASSERT_NE(sheet.window, nullptr);
  ASSERT_TRUE(sheet.OnPage(IDC_PORT));
  EXPECT_EQ(WindowText(sheet.Item(IDC_HOST)), "localhost");
  EXPECT_EQ(WindowText(sheet.Item(IDC_PORT)), std::to_string(port));
  Screenshot(sheet.window, "farpad-preferences");
  // Mode 5: the Mouse page opens with no button checked.
  sheet.SelectPage(1);
  ASSERT_TRUE(sheet.OnPage(IDC_WHEEL_DISABLED));
  for (int id : {IDC_WHEEL_DISABLED, IDC_WHEEL_SEEK, IDC_WHEEL_VOLUME}) {
    EXPECT_EQ(SendMessageA(sheet.Item(id), BM_GETCHECK, 0, 0), BST_UNCHECKED) << id;
  }
  Screenshot(sheet.window, "farpad-preferences-mouse");
  sheet.SelectPage(0);
  ASSERT_TRUE(sheet.OnPage(IDC_PORT));

  // A new port: Apply tells once that it needs a restart; OK then says nothing more.
  SetText(sheet.Item(IDC_PORT), std::to_string(port + 1));
  PostClick(sheet.window, kApplyButton);
  HWND box = farpad.WaitFor("Info", sheet.window);
  ASSERT_NE(box, nullptr);
  // The box holds the sheet, so Apply cannot be pressed again behind it, and closing it gives
  // the sheet back, not the mini-player, which the sheet still holds.
  EXPECT_EQ(GetWindow(box, GW_OWNER), sheet.window);
  EXPECT_FALSE(IsWindowEnabled(sheet.window));
  EXPECT_EQ(AnswerMessageBox(box),
            "Please restart the Remote Control Client to use the new settings");
  EXPECT_TRUE(WaitUntil([&] { return IsWindowEnabled(sheet.window) != FALSE; }));
  EXPECT_FALSE(IsWindowEnabled(farpad.Main()));
  // Stored once the box is closed.
  EXPECT_TRUE(WaitUntil([&] { return StoredNumber("Port Number") == port + 1u; }));
  EXPECT_EQ(StoredNumber("MouseWheelMode"), 0xFFFFFFFFu);  // the Mouse page was left unchosen
  PostClick(sheet.window, IDOK);
  EXPECT_TRUE(WaitGone(sheet.window));
  EXPECT_TRUE(NoBox(farpad, "Info"));

  // Port 65536 or letters: the prompt, and the Network page stays.
  sheet = OpenPreferences(farpad);
  ASSERT_TRUE(sheet.OnPage(IDC_PORT));
  EXPECT_EQ(WindowText(sheet.Item(IDC_PORT)), std::to_string(port + 1));
  SetText(sheet.Item(IDC_PORT), "65536");
  PostClick(sheet.window, IDOK);
  box = farpad.WaitFor("Farcontrol", sheet.window);
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(AnswerMessageBox(box), "Please enter an integer between 0 and 65535.");
  EXPECT_TRUE(IsWindowVisible(sheet.window));
  EXPECT_NE(sheet.Item(IDC_PORT), nullptr);
  SetText(sheet.Item(IDC_PORT), "80a0");
  sheet.SelectPage(1);
  box = farpad.WaitFor("Farcontrol", sheet.window);
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(AnswerMessageBox(box), "Please enter an integer.");
  EXPECT_NE(sheet.Item(IDC_PORT), nullptr);

  // Only the wheel: no box, the mode stored and acting at once on the running connection.
  SetText(sheet.Item(IDC_PORT), std::to_string(port + 1));
  sheet.SelectPage(1);
  ASSERT_TRUE(sheet.OnPage(IDC_WHEEL_VOLUME));
  SendMessageA(sheet.Item(IDC_WHEEL_VOLUME), BM_CLICK, 0, 0);
  PostClick(sheet.window, IDOK);
  EXPECT_TRUE(WaitGone(sheet.window));
  EXPECT_TRUE(NoBox(farpad, "Info"));
  EXPECT_EQ(StoredNumber("MouseWheelMode"), 2u);
  EXPECT_EQ(StoredNumber("Port Number"), port + 1u);
  EXPECT_EQ(StoredText("Host"), "localhost");
  const RECT main = WindowRect(farpad.Main());
  PostMessageA(farpad.Main(), WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA),
               MAKELPARAM(main.left + 10, main.top + 10));
  EXPECT_TRUE(player.WaitForLog("msg 273 40058 0"));

  // Apply, then Cancel: what Apply took over stays, in the settings and in memory.
  sheet = OpenPreferences(farpad);
  ASSERT_TRUE(sheet.OnPage(IDC_HOST));
  SetText(sheet.Item(IDC_HOST), "Localhost");
  PostClick(sheet.window, kApplyButton);
  box = farpad.WaitFor("Info", sheet.window);
  ASSERT_NE(box, nullptr);
  AnswerMessageBox(box);
  PostClick(sheet.window, IDCANCEL);
  EXPECT_TRUE(WaitGone(sheet.window));
  EXPECT_TRUE(WaitUntil([&] { return StoredText("Host") == "Localhost"; }));
  sheet = OpenPreferences(farpad);
  ASSERT_TRUE(sheet.OnPage(IDC_HOST));
  EXPECT_EQ(WindowText(sheet.Item(IDC_HOST)), "Localhost");
  PostClick(sheet.window, IDCANCEL);
  EXPECT_TRUE(WaitGone(sheet.window));
  EXPECT_TRUE(farpad.Running());
}

// ---- the about box and its links ----

// Web and mail links of this machine go to the recorder while a test runs.
class LinkRecorder {
 public:
  LinkRecorder() : folder_("farpad-links"), record_(folder_.PathOf("opened-links.txt")) {
    const std::string command =
        "\"" + WindowsPath(URL_RECORDER_EXE) + "\" \"" + record_ + "\" \"%1\"";
    for (const char* scheme : {"http", "mailto"}) {
      const std::string key = std::string(scheme) + "\\shell\\open\\command";
      saved_.push_back(ReadDefault(key));
      WriteDefault(key, command);
    }
  }
  ~LinkRecorder() {
    const char* schemes[] = {"http", "mailto"};
    for (size_t i = 0; i < saved_.size(); ++i) {
      WriteDefault(std::string(schemes[i]) + "\\shell\\open\\command", saved_[i]);
    }
  }
  std::string Recorded() const {
    std::ifstream in(record_);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

 private:
  static std::string ReadDefault(const std::string& key) {
    char value[1024] = {};
    DWORD size = sizeof value;
    RegGetValueA(HKEY_CLASSES_ROOT, key.c_str(), nullptr, RRF_RT_REG_SZ, nullptr, value, &size);
    return value;
  }
  static void WriteDefault(const std::string& key, const std::string& value) {
    HKEY handle;
    if (RegCreateKeyExA(HKEY_CLASSES_ROOT, key.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &handle,
                        nullptr) != ERROR_SUCCESS) {
      return;
    }
    RegSetValueExA(handle, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                   static_cast<DWORD>(value.size() + 1));
    RegCloseKey(handle);
  }

  ScratchFolder folder_;
  std::string record_;
  std::vector<std::string> saved_;
};

// The user's desktop folder moved to a scratch folder: under Wine it is the Linux home.
class ScratchDesktop {
 public:
  explicit ScratchDesktop(const std::string& path) {
    HKEY key;
    RegCreateKeyExA(HKEY_CURRENT_USER, kFolders, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                    nullptr);
    char value[MAX_PATH] = {};
    DWORD size = sizeof value, type = 0;
    if (RegQueryValueExA(key, "Desktop", nullptr, &type, reinterpret_cast<BYTE*>(value), &size) ==
        ERROR_SUCCESS) {
      saved_ = value;
      savedType_ = type;
    }
    RegSetValueExA(key, "Desktop", 0, REG_SZ, reinterpret_cast<const BYTE*>(path.c_str()),
                   static_cast<DWORD>(path.size() + 1));
    RegCloseKey(key);
  }
  ~ScratchDesktop() {
    HKEY key;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, kFolders, 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS)
      return;
    if (saved_.empty()) {
      RegDeleteValueA(key, "Desktop");
    } else {
      RegSetValueExA(key, "Desktop", 0, savedType_, reinterpret_cast<const BYTE*>(saved_.c_str()),
                     static_cast<DWORD>(saved_.size() + 1));
    }
    RegCloseKey(key);
  }

 private:
  static constexpr char kFolders[] =
      "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders";
  std::string saved_;
  DWORD savedType_ = REG_EXPAND_SZ;
};

std::string FileText(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string ClipboardText() {
  std::string text;
  if (!OpenClipboard(nullptr)) return "<no clipboard>";
  if (HANDLE data = GetClipboardData(CF_TEXT)) {
    if (const char* bytes = static_cast<const char*>(GlobalLock(data))) {
      text = bytes;
      GlobalUnlock(data);
    }
  }
  CloseClipboard();
  return text;
}

// The link's context menu, asked for from the keyboard, and one of its items by its letter.
bool ChooseFromLinkMenu(const Farpad& farpad, HWND link, char letter) {
  PostMessageA(link, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(link), -1);
  HWND menu = nullptr;
  if (!WaitUntil([&] { return (menu = FindProcessWindow(farpad.Id(), "#32768")) != nullptr; })) {
    return false;
  }
  PostMessageA(menu, WM_CHAR, letter, 0);
  return WaitGone(menu);
}

const COLORREF kBlue = RGB(0, 0, 255), kPurple = RGB(128, 0, 128), kRed = RGB(255, 0, 0);

TEST(FarpadAbout, LinksHoverOpenCopySaveAndShowTheirProperties) {
  ScratchFolder desktop("farpad-desktop");
  ScratchDesktop movedDesktop(desktop.Path());
  char desktopPath[MAX_PATH] = {};
  ASSERT_TRUE(SHGetSpecialFolderPathA(nullptr, desktopPath, CSIDL_DESKTOPDIRECTORY, FALSE));
  ASSERT_EQ(lstrcmpiA(desktopPath, desktop.Path().c_str()), 0) << desktopPath;
  char favorites[MAX_PATH] = {};
  ASSERT_TRUE(SHGetSpecialFolderPathA(nullptr, favorites, CSIDL_FAVORITES, TRUE));
  const std::string homeShortcut = desktop.Path() + "\\Remote Control homepage.URL";
  const std::string favoriteShortcut = std::string(favorites) + "\\Remote Control homepage.URL";
  DeleteFileA(favoriteShortcut.c_str());
  LinkRecorder recorder;

  StoreClientSettings("localhost", FreePort(), 0);
  Farpad farpad;
  ASSERT_TRUE(farpad.Ready());
  PostMessageA(farpad.Main(), WM_SYSCOMMAND, IDM_ABOUTBOX, 0);
  const HWND about = farpad.WaitFor("About Farcontrol");
  ASSERT_NE(about, nullptr);
  const HWND home = ChildById(about, IDC_HOMEPAGE_LINK);
  const HWND mail = ChildById(about, IDC_EMAIL_LINK);
  EXPECT_EQ(WindowText(home), "Remote Control homepage");
  EXPECT_EQ(WindowText(mail), "Email: fc@quorvik.test");
  Screenshot(about, "farpad-about");  // and kept on top for the mouse
  const RECT homeRect = WindowRect(home);
  // The pointer may rest where the link now lies (an earlier test left it there), and the
  // box may not have painted yet: away from the link, the blue underline must come.
  const POINT away = {WindowRect(about).right - 8, WindowRect(about).bottom - 8};
  MouseMoveTo(away);
  EXPECT_TRUE(WaitUntil([&] {
    return ScreenShot(homeRect).LongestRun(kBlue) > (homeRect.right - homeRect.left) / 2;
  })) << "underlined";
  const auto shows = [&](COLORREF colour) { return ScreenShot(homeRect).Shows(colour); };

  // Hover: red while over it, blue again once the mouse has left.
  MouseMoveTo(Centre(homeRect));
  EXPECT_TRUE(WaitUntil([&] { return shows(kRed); }));
  MouseMoveTo(away);
  EXPECT_TRUE(WaitUntil([&] { return shows(kBlue); }));

  // A click opens the page; the link turns purple once the mouse has left it.
  MouseClick(Centre(homeRect));
  EXPECT_TRUE(
      WaitUntil([&] { return recorder.Recorded() == std::string(kHomePage) + "\n"; }, 30000))
      << recorder.Recorded();
  EXPECT_TRUE(shows(kRed));
  MouseMoveTo(away);
  EXPECT_TRUE(WaitUntil([&] { return shows(kPurple); }));
  EXPECT_FALSE(shows(kBlue));

  // The keyboard's menu opens 5 pixels right of and below the link's corner.
  PostMessageA(home, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(home), -1);
  HWND menu = nullptr;
  ASSERT_TRUE(
      WaitUntil([&] { return (menu = FindProcessWindow(farpad.Id(), "#32768")) != nullptr; }));
  const RECT menuRect = WindowRect(menu);
  EXPECT_EQ(menuRect.left, homeRect.left + 5);
  EXPECT_EQ(menuRect.top, homeRect.top + 5);
  const RECT aboutRect = WindowRect(about);
  RECT withMenu;
  UnionRect(&withMenu, &menuRect, &aboutRect);
  PaintNow(about);
  PaintNow(menu);
  EXPECT_TRUE(SaveScreenshot(withMenu, "farpad-about-menu"));
  PostMessageA(menu, WM_KEYDOWN, VK_ESCAPE, 0);
  EXPECT_TRUE(WaitGone(menu));

  // Copy Shortcut. The clipboard is read only once it has changed: holding it open meanwhile
  // would make the copy fail.
  const DWORD clipboardBefore = GetClipboardSequenceNumber();
  ASSERT_TRUE(ChooseFromLinkMenu(farpad, home, 't'));
  EXPECT_TRUE(WaitUntil([&] { return GetClipboardSequenceNumber() != clipboardBefore; }));
  EXPECT_EQ(ClipboardText(), kHomePage);

  // Add to Desktop writes the shortcut, and a second time writes it again.
  ASSERT_TRUE(ChooseFromLinkMenu(farpad, home, 'd'));
  EXPECT_TRUE(WaitUntil([&] {
    return FileText(homeShortcut).find(kHomePage) != std::string::npos;
  })) << FileText(homeShortcut);
  std::ofstream(homeShortcut, std::ios::trunc) << "stale";
  ASSERT_TRUE(ChooseFromLinkMenu(farpad, home, 'd'));
  EXPECT_TRUE(WaitUntil([&] {
    return FileText(homeShortcut).find(kHomePage) != std::string::npos;
  })) << FileText(homeShortcut);
  EXPECT_EQ(FileText(homeShortcut).find("stale"), std::string::npos);
  ASSERT_TRUE(ChooseFromLinkMenu(farpad, home, 'f'));
  EXPECT_TRUE(
      WaitUntil([&] { return FileText(favoriteShortcut).find(kHomePage) != std::string::npos; }));
  DeleteFileA(favoriteShortcut.c_str());

  // The mail link's text holds a colon: no file, no message. The menu's commands reach the
  // link in the order chosen: once the copy that follows has reached the clipboard, the
  // desktop command has been handled.
  ASSERT_TRUE(ChooseFromLinkMenu(farpad, mail, 'd'));
  const DWORD beforeMailCopy = GetClipboardSequenceNumber();
  ASSERT_TRUE(ChooseFromLinkMenu(farpad, mail, 't'));
  EXPECT_TRUE(WaitUntil([&] { return GetClipboardSequenceNumber() != beforeMailCopy; }));
  EXPECT_EQ(ClipboardText(), "mailto:fc@quorvik.test");
  EXPECT_TRUE(NoBox(farpad, "Farcontrol"));
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA((desktop.Path() + "\\*").c_str(), &found);
  std::vector<std::string> names;
  if (search != INVALID_HANDLE_VALUE) {
    do {
      if (found.cFileName[0] != '.') names.push_back(found.cFileName);
    } while (FindNextFileA(search, &found));
    FindClose(search);
  }
  EXPECT_EQ(names, std::vector<std::string>{"Remote Control homepage.URL"});

  // Properties: both texts, read-only, and no Apply button.
  ASSERT_TRUE(ChooseFromLinkMenu(farpad, home, 'r'));
  const HWND properties = farpad.WaitFor("Properties", about);
  ASSERT_NE(properties, nullptr);
  const HWND page = reinterpret_cast<HWND>(SendMessageA(properties, PSM_GETCURRENTPAGEHWND, 0, 0));
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(WindowText(ChildById(page, IDC_LINK_TEXT)), "Remote Control homepage");
  EXPECT_EQ(WindowText(ChildById(page, IDC_LINK_URL)), kHomePage);
  for (int id : {IDC_LINK_TEXT, IDC_LINK_URL}) {
    EXPECT_TRUE(GetWindowLongA(ChildById(page, id), GWL_STYLE) & ES_READONLY) << id;
  }
  const HWND apply = ChildById(properties, kApplyButton);
  EXPECT_TRUE(apply == nullptr || !IsWindowVisible(apply));
  Screenshot(properties, "farpad-link-properties");
  PostClick(properties, IDOK);
  EXPECT_TRUE(WaitGone(properties));

  PostClick(about, IDOK);
  EXPECT_TRUE(WaitGone(about));
  EXPECT_TRUE(farpad.Running());
}

}  // namespace
