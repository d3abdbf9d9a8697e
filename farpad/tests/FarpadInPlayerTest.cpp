// farpad.exe against gen_farplug.dll inside the stand-in player, both on this machine: settings
// and binding, the display following the player, buttons, wheel and keys, an unreachable
// server, the window's place, and the pictures on the screen.
#include <gtest/gtest.h>
#include <winsock2.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "farpad/core/ClientSettings.h"
#include "farpad/win32/resource.h"
#include "farplug/tests/FarplugTestSupport.h"
#include "tools/standin/StandInProcess.h"
#include "tools/testkit/Paths.h"
#include "tools/testkit/ProgramProcess.h"
#include "tools/testkit/ScreenCapture.h"
#include "tools/testkit/Wait.h"
#include "tools/testkit/WindowQuery.h"

namespace {

// The poll period while the server does not answer. Between two attempts the timer runs its
// full period (give or take the clock's grain) plus the time a failing poll takes.
constexpr DWORD kSlowPollMs = 5000;
constexpr DWORD kTimerSlackMs = 250;
constexpr DWORD kPollSlackMs = 3000;

// The farpad settings key of this machine's user.
void DeleteClientKey() { RegDeleteKeyA(HKEY_CURRENT_USER, farpad::kSettingsSubkey); }

void StoreNumber(const char* name, DWORD value) {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, farpad::kSettingsSubkey, 0, nullptr, 0,
                            KEY_ALL_ACCESS, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  RegSetValueExA(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
  RegCloseKey(key);
}

std::optional<DWORD> StoredNumber(const char* name) {
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, farpad::kSettingsSubkey, 0, KEY_READ, &key) != ERROR_SUCCESS) {
    return std::nullopt;
  }
  DWORD value = 0, size = sizeof value, type = 0;
  LONG result = RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size);
  RegCloseKey(key);
  if (result != ERROR_SUCCESS || type != REG_DWORD) return std::nullopt;
  return value;
}

// farpad.exe as a user sees it: its window, its two texts, its buttons.
class Farpad {
 public:
  Farpad() : process_(Quote(WindowsPath(FARPAD_EXE))) {
    window_ = process_.WaitForWindow("#32770", kPatienceMs);
  }
  ~Farpad() {
    if (window_ && IsWindow(window_)) process_.Close(window_);
  }

  HWND Window() const { return window_; }
  HWND Control(int id) const { return ChildById(window_, id); }
  std::string Status() const { return WindowText(Control(IDC_STATUS)); }
  std::string Time() const { return WindowText(Control(IDC_TIME)); }
  bool WaitForStatus(const std::string& text, DWORD timeoutMs = kPatienceMs) const {
    return WaitUntil([&] { return Status() == text; }, timeoutMs);
  }
  bool WaitForTime(const std::string& text) const {
    return WaitUntil([&] { return Time() == text; }, kPatienceMs);
  }
  // Posted, as a click arrives: farpad's handler waits for the server.
  void Click(int id) const { PostMessageA(Control(id), BM_CLICK, 0, 0); }
  // Sent: returns once farpad has handled the click, and whatever it sends has arrived.
  bool ClickAndWait(int id) const {
    DWORD_PTR result = 0;
    return SendMessageTimeoutA(Control(id), BM_CLICK, 0, 0, SMTO_NORMAL, kPatienceMs, &result) != 0;
  }
  void Wheel(int delta) const {
    RECT place = {};
    GetWindowRect(window_, &place);
    PostMessageA(window_, WM_MOUSEWHEEL, MAKEWPARAM(0, delta),
                 MAKELPARAM(place.left + 40, place.top + 40));
  }
  void Key(WPARAM key) const { PostMessageA(window_, WM_KEYDOWN, key, 0); }
  void CloseBox() const { PostMessageA(window_, WM_SYSCOMMAND, SC_CLOSE, 0); }
  bool Ended() const { return process_.WaitForExit(kPatienceMs); }
  RECT Place() const {
    RECT place = {};
    GetWindowRect(window_, &place);
    return place;
  }

 private:
  ProgramProcess process_;
  HWND window_ = nullptr;
};

// Lines of the player's log that begin with this text.
int CountLog(const StandInProcess& player, const std::string& prefix) {
  std::vector<std::string> lines = player.LogLines();
  return static_cast<int>(std::count_if(lines.begin(), lines.end(), [&](const std::string& line) {
    return line.compare(0, prefix.size(), prefix) == 0;
  }));
}

std::string CommandLine(uint32_t command) { return "msg 273 " + std::to_string(command) + " 0 "; }

bool WaitForCount(const StandInProcess& player, const std::string& prefix, int count) {
  return WaitUntil([&] { return CountLog(player, prefix) >= count; }, kPatienceMs);
}

std::vector<std::string> PlayerArgs() {
  return {"--no-vis", "--plugins", farplug_test::PluginsDir(), "--at", "400,300",
          "--title-seconds", "4000", "--file", "C:\\Music\\First.mp3", "--file",
          "C:\\Music\\Second.mp3"};
}

// One player serving farplug on port 8000 for the whole suite; a test that stops it starts
// another.
class FarpadInPlayer : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { StartPlayer(); }
  static void TearDownTestSuite() { player_.reset(); }

  static void StartPlayer() {
    // A player left over from an earlier test would answer in this one's place.
    ASSERT_TRUE(WaitUntil([] { return farplug_test::PortIsFree(8000); }, kPatienceMs))
        << "port 8000 is taken before the player starts";
    player_ = std::make_unique<StandInProcess>(PlayerArgs());
    ASSERT_TRUE(player_->Ready());
    ASSERT_TRUE(farplug_test::WaitUntilServing(8000));
  }

  void SetUp() override {
    if (!player_ || !player_->Ready()) StartPlayer();
    DeleteClientKey();
    // Each test begins with the player stopped at the first title.
    SendMessageA(player_->Window(), 273, 40047, 0);
  }

  static std::unique_ptr<StandInProcess> player_;
};

std::unique_ptr<StandInProcess> FarpadInPlayer::player_;

// The screen's pixels over a control, row by row.
std::vector<COLORREF> ScreenPixels(HWND control) { return ScreenShot(control).Pixels(); }

// A picture of farpad.exe's resources, as the same kind of values.
std::vector<COLORREF> PicturePixels(const char* name, SIZE& size) {
  std::vector<COLORREF> pixels;
  HMODULE module = LoadLibraryExA(WindowsPath(FARPAD_EXE).c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  if (!module) return pixels;
  HBITMAP picture = LoadBitmapA(module, name);
  BITMAP info = {};
  GetObjectA(picture, sizeof info, &info);
  size = {info.bmWidth, info.bmHeight};
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, picture);
  for (int y = 0; y < info.bmHeight; ++y) {
    for (int x = 0; x < info.bmWidth; ++x) pixels.push_back(GetPixel(dc, x, y));
  }
  SelectObject(dc, old);
  DeleteDC(dc);
  DeleteObject(picture);
  FreeLibrary(module);
  return pixels;
}

TEST_F(FarpadInPlayer, FirstRunBindsToLocalhost8000FollowsThePlayerAndEveryControlSends) {
  Farpad farpad;
  ASSERT_NE(farpad.Window(), nullptr);
  // No key: localhost, port 8000, the screen's top-left corner, nothing written.
  EXPECT_TRUE(farpad.WaitForStatus("Stopped")) << farpad.Status();
  EXPECT_EQ(farpad.Time(), "");
  EXPECT_EQ(WindowText(farpad.Window()), "Farcontrol");
  RECT place = farpad.Place();
  EXPECT_EQ(place.left, 0);
  EXPECT_EQ(place.top, 0);
  RECT client = {};
  GetClientRect(farpad.Window(), &client);
  EXPECT_EQ(client.right, 180);
  EXPECT_EQ(client.bottom, 91);
  EXPECT_FALSE(StoredNumber(farpad::kPortNumberValue)) << "nothing is written at start";

  // The status line and the clock follow the player.
  HWND player = player_->Window();
  SendMessageA(player, 273, 40045, 0);
  EXPECT_TRUE(farpad.WaitForStatus("Playing"));
  SendMessageA(player, 273, 40046, 0);
  SendMessageA(player, 1024, 65400, 106);
  EXPECT_TRUE(farpad.WaitForStatus("Paused"));
  EXPECT_TRUE(farpad.WaitForTime("01:05")) << farpad.Time();
  SendMessageA(player, 1024, 3725000, 106);  // past the hour: 1:02:05
  EXPECT_TRUE(farpad.WaitForTime("02:05")) << farpad.Time();
  SendMessageA(player, 273, 40047, 0);
  EXPECT_TRUE(farpad.WaitForStatus("Stopped"));
  EXPECT_TRUE(farpad.WaitForTime(""));

  // Every button, and the Home key, sends its command.
  const struct {
    int id;
    uint32_t command;
  } buttons[] = {{IDC_PREV, 40044}, {IDC_PLAY, 40045},  {IDC_PAUSE, 40046},
                 {IDC_STOP, 40047}, {IDC_NEXT, 40048},  {IDC_RWD, 40061},
                 {IDC_FWD, 40060},  {IDC_VOLUP, 40058}, {IDC_VOLDOWN, 40059}};
  for (const auto& button : buttons) {
    const int before = CountLog(*player_, CommandLine(button.command));
    farpad.Click(button.id);
    EXPECT_TRUE(WaitForCount(*player_, CommandLine(button.command), before + 1))
        << "button " << button.id;
  }
  SendMessageA(player, 273, 40047, 0);
  EXPECT_TRUE(farpad.WaitForStatus("Stopped"));
  const int plays = CountLog(*player_, CommandLine(40045));
  farpad.Key(VK_HOME);
  EXPECT_TRUE(WaitForCount(*player_, CommandLine(40045), plays + 1));
  EXPECT_TRUE(farpad.WaitForStatus("Playing"));
  SendMessageA(player, 273, 40047, 0);
  EXPECT_TRUE(farpad.WaitForStatus("Stopped"));

  // The image buttons on the screen: their pictures, and the pressed one while held down.
  SetForegroundWindow(farpad.Window());
  HWND play = farpad.Control(IDC_PLAY);
  SIZE size = {};
  std::vector<COLORREF> released = PicturePixels("PLAYU", size);
  EXPECT_EQ(size.cx, 22);
  EXPECT_EQ(size.cy, 18);
  std::vector<COLORREF> pressed = PicturePixels("PLAYD", size);
  ASSERT_FALSE(released.empty());
  ASSERT_NE(released, pressed);
  GetWindowRect(play, &place);
  EXPECT_EQ(place.right - place.left, 22);
  EXPECT_EQ(place.bottom - place.top, 18);
  EXPECT_TRUE(WaitUntil([&] { return ScreenPixels(play) == released; }));
  const int playsBefore = CountLog(*player_, CommandLine(40045));
  PostMessageA(play, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
  EXPECT_TRUE(WaitUntil([&] { return ScreenPixels(play) == pressed; })) << "held down";
  EXPECT_EQ(CountLog(*player_, CommandLine(40045)), playsBefore) << "a press alone is no click";
  PostMessageA(play, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
  EXPECT_TRUE(WaitUntil([&] { return ScreenPixels(play) == released; })) << "released";
  EXPECT_TRUE(WaitForCount(*player_, CommandLine(40045), playsBefore + 1));
  SIZE volume = {};
  PicturePixels("VOLUPU", volume);
  EXPECT_EQ(volume.cy, 12);
  GetWindowRect(farpad.Control(IDC_VOLUP), &place);
  EXPECT_EQ(place.right - place.left, volume.cx);
  EXPECT_EQ(place.bottom - place.top, volume.cy);
}

TEST_F(FarpadInPlayer, WheelModeTwoSendsOneVolumeCommandPerEventAndModeFiveNothing) {
  {
    StoreNumber(farpad::kMouseWheelModeValue, 2);
    Farpad farpad;
    ASSERT_TRUE(farpad.WaitForStatus("Stopped"));
    const int ups = CountLog(*player_, CommandLine(40058));
    const int downs = CountLog(*player_, CommandLine(40059));
    const int stops = CountLog(*player_, CommandLine(40047));
    farpad.Wheel(120);
    farpad.Wheel(-120);
    farpad.Wheel(360);  // three notches in one event: still one command
    farpad.Click(IDC_STOP);  // handled after the wheel events: marks their end in the log
    ASSERT_TRUE(WaitForCount(*player_, CommandLine(40047), stops + 1));
    EXPECT_EQ(CountLog(*player_, CommandLine(40058)), ups + 2);
    EXPECT_EQ(CountLog(*player_, CommandLine(40059)), downs + 1);
  }
  StoreNumber(farpad::kMouseWheelModeValue, 5);
  Farpad farpad;
  ASSERT_TRUE(farpad.WaitForStatus("Stopped"));
  const size_t before = player_->LogLines().size();
  const int stops = CountLog(*player_, CommandLine(40047));
  farpad.Wheel(120);
  farpad.Wheel(-120);
  farpad.Click(IDC_STOP);
  ASSERT_TRUE(WaitForCount(*player_, CommandLine(40047), stops + 1));
  std::vector<std::string> lines = player_->LogLines();
  for (size_t i = before; i < lines.size(); ++i) {
    EXPECT_EQ(lines[i].rfind("msg 273 4005", 0), std::string::npos) << lines[i];
    EXPECT_EQ(lines[i].rfind("msg 273 4006", 0), std::string::npos) << lines[i];
  }
}

TEST_F(FarpadInPlayer, APortOfZeroOrBelowShowsUnavailableAndSendsNothing) {
  for (DWORD port : {DWORD{0}, static_cast<DWORD>(-5)}) {
    StoreNumber(farpad::kPortNumberValue, port);
    Farpad farpad;
    EXPECT_TRUE(farpad.WaitForStatus("Unavailable")) << farpad.Status();
    EXPECT_EQ(farpad.Time(), "");
    const int plays = CountLog(*player_, CommandLine(40045));
    ASSERT_TRUE(farpad.ClickAndWait(IDC_PLAY));
    EXPECT_EQ(CountLog(*player_, CommandLine(40045)), plays) << "port " << static_cast<int>(port);
  }
}

TEST_F(FarpadInPlayer, TheCloseBoxStoresThePlaceForTheNextStartAndEscapeDoesNot) {
  {
    Farpad farpad;
    ASSERT_NE(farpad.Window(), nullptr);
    SetWindowPos(farpad.Window(), nullptr, 210, 140, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    ASSERT_TRUE(WaitUntil([&] { return farpad.Place().left == 210; }));
    farpad.CloseBox();
    EXPECT_TRUE(farpad.Ended());
  }
  EXPECT_EQ(StoredNumber(farpad::kHorizPositionValue), 210u);
  EXPECT_EQ(StoredNumber(farpad::kVertPositionValue), 140u);
  {
    Farpad farpad;
    ASSERT_NE(farpad.Window(), nullptr);
    EXPECT_TRUE(WaitUntil([&] { return farpad.Place().left == 210 && farpad.Place().top == 140; }))
        << farpad.Place().left << "," << farpad.Place().top;
    SetWindowPos(farpad.Window(), nullptr, 320, 260, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    ASSERT_TRUE(WaitUntil([&] { return farpad.Place().left == 320; }));
    farpad.Key(VK_ESCAPE);
    EXPECT_TRUE(farpad.Ended());
  }
  EXPECT_EQ(StoredNumber(farpad::kHorizPositionValue), 210u);
  EXPECT_EQ(StoredNumber(farpad::kVertPositionValue), 140u);
  Farpad farpad;
  ASSERT_NE(farpad.Window(), nullptr);
  EXPECT_TRUE(WaitUntil([&] { return farpad.Place().left == 210 && farpad.Place().top == 140; }));
}

// A listener on the player's port that takes each connection and hangs up at once, counting
// them: every poll of farpad is one connection, every command would be another.
class HangingUpListener {
 public:
  HangingUpListener() {
    WSADATA data;
    WSAStartup(MAKEWORD(2, 2), &data);
    socket_ = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(8000);
    ok_ = bind(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
          listen(socket_, 8) == 0;
  }
  ~HangingUpListener() {
    closesocket(socket_);
    WSACleanup();
  }
  bool Ok() const { return ok_; }
  // When each connection was taken (tick counts), until `count` have come or the time is up.
  std::vector<DWORD> AcceptTimes(size_t count, DWORD milliseconds) {
    std::vector<DWORD> times;
    const DWORD start = GetTickCount();
    while (times.size() < count) {
      const DWORD spent = GetTickCount() - start;
      if (spent >= milliseconds) break;
      fd_set readable;
      FD_ZERO(&readable);
      FD_SET(socket_, &readable);
      timeval timeout{0, static_cast<long>(std::min<DWORD>(milliseconds - spent, 200)) * 1000};
      if (select(0, &readable, nullptr, nullptr, &timeout) == 1) {
        SOCKET taken = accept(socket_, nullptr, nullptr);
        if (taken != INVALID_SOCKET) {
          times.push_back(GetTickCount());
          closesocket(taken);
        }
      }
    }
    return times;
  }

 private:
  SOCKET socket_ = INVALID_SOCKET;
  bool ok_ = false;
};

TEST_F(FarpadInPlayer, APlayerThatGoesAwayShowsUnavailableSlowsThePollAndIsFoundAgain) {
  Farpad farpad;
  ASSERT_TRUE(farpad.WaitForStatus("Stopped"));
  SendMessageA(player_->Window(), 273, 40045, 0);
  ASSERT_TRUE(farpad.WaitForStatus("Playing"));
  ASSERT_EQ(player_->Close(), 0);
  player_.reset();
  EXPECT_TRUE(farpad.WaitForStatus("Unavailable"));
  EXPECT_EQ(farpad.Time(), "");

  {
    // While unavailable: one attempt every five seconds, and the buttons send nothing (a
    // command would be a connection between two polls).
    HangingUpListener listener;
    ASSERT_TRUE(listener.Ok());
    for (int id : {IDC_PLAY, IDC_STOP, IDC_VOLUP}) farpad.Click(id);
    farpad.Wheel(120);
    const std::vector<DWORD> attempts = listener.AcceptTimes(3, 3 * kSlowPollMs + kPatienceMs);
    ASSERT_EQ(attempts.size(), 3u) << "farpad stopped asking";
    for (size_t i = 1; i < attempts.size(); ++i) {
      const DWORD gap = attempts[i] - attempts[i - 1];
      EXPECT_GE(gap, kSlowPollMs - kTimerSlackMs)
          << "attempt " << i << ": polled faster than every five seconds, or a command went out";
      EXPECT_LE(gap, kSlowPollMs + kPollSlackMs) << "attempt " << i << ": a poll left out";
    }
    EXPECT_EQ(farpad.Status(), "Unavailable");
  }

  StartPlayer();
  // Back within one slow period; the emulator's pace adds to it.
  EXPECT_TRUE(farpad.WaitForStatus("Stopped", 20000)) << farpad.Status();
  const int plays = CountLog(*player_, CommandLine(40045));
  farpad.Click(IDC_PLAY);
  EXPECT_TRUE(WaitForCount(*player_, CommandLine(40045), plays + 1));
  EXPECT_TRUE(farpad.WaitForStatus("Playing"));
}

}  // namespace
