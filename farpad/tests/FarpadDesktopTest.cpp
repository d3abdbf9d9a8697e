// farpad.exe on a desktop as a person uses it: the window answers while the server does not
// (half-open, slow, a burst of wheel events), the close box works while a call is out, a key
// typed with the focus on a button acts as on the window, and the place survives restarts.
#include <gtest/gtest.h>
#include <winsock2.h>
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "farpad/core/ClientSettings.h"
#include "farpad/core/RemoteWorker.h"
#include "farpad/win32/resource.h"
#include "farplug/tests/FarplugTestSupport.h"
#include "rpc/protocol/RemoteControl.h"
#include "rpc/protocol/RemoteControlServerStub.h"
#include "rpc/runtime/RpcServer.h"
#include "tools/testkit/Input.h"
#include "tools/testkit/Paths.h"
#include "tools/testkit/ProgramProcess.h"
#include "tools/testkit/Wait.h"
#include "tools/testkit/WindowQuery.h"

namespace {

// A window that answers at all answers within this, even on a loaded machine under the
// emulator; one whose thread waits on the network (a call of 3 s or more) does not.
constexpr DWORD kAnswerBoundMs = 1000;
constexpr uint16_t kPort = 8000;

// ---- farpad's settings key ----

void DeleteClientKey() { RegDeleteKeyA(HKEY_CURRENT_USER, farpad::kSettingsSubkey); }

void StoreNumber(const char* name, DWORD value) {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, farpad::kSettingsSubkey, 0, nullptr, 0,
                            KEY_ALL_ACCESS, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  RegSetValueExA(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
  RegCloseKey(key);
}

std::optional<LONG> StoredNumber(const char* name) {
  DWORD value = 0, size = sizeof value;
  if (RegGetValueA(HKEY_CURRENT_USER, farpad::kSettingsSubkey, name, RRF_RT_REG_DWORD, nullptr,
                   &value, &size) != ERROR_SUCCESS) {
    return std::nullopt;
  }
  return static_cast<LONG>(value);
}

// ---- farpad.exe ----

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
  // The status line's text, asked as a message that the window must answer in time.
  std::optional<std::string> Status(DWORD& answeredInMs) const {
    char text[64] = {};
    DWORD_PTR length = 0;
    const DWORD start = GetTickCount();
    const bool answered = SendMessageTimeoutA(Control(IDC_STATUS), WM_GETTEXT, sizeof text,
                                              reinterpret_cast<LPARAM>(text), SMTO_NORMAL,
                                              kAnswerBoundMs, &length) != 0;
    answeredInMs = GetTickCount() - start;
    if (!answered) return std::nullopt;
    return std::string(text, length);
  }
  bool WaitForStatus(const std::string& text) const {
    DWORD ms = 0;
    return WaitUntil([&] { return Status(ms) == text; }, kPatienceMs);
  }
  void CloseBox() const { PostMessageA(window_, WM_SYSCOMMAND, SC_CLOSE, 0); }
  bool Ended(DWORD timeoutMs = kPatienceMs) const { return process_.WaitForExit(timeoutMs); }
  RECT Place() const {
    RECT place = {};
    GetWindowRect(window_, &place);
    return place;
  }

 private:
  ProgramProcess process_;
  HWND window_ = nullptr;
};

// Until `done` holds, asks the window for its status line every 50 ms, as a person's clicks and
// the system's repaints would reach it. False when it once failed to answer within the bound.
template <typename Done>
bool AnswersUntil(const Farpad& farpad, Done done, DWORD& worstMs, DWORD timeoutMs = kPatienceMs) {
  bool answered = true;
  const bool finished = WaitUntil(
      [&] {
        if (done()) return true;
        DWORD ms = 0;
        answered = farpad.Status(ms).has_value();
        worstMs = std::max(worstMs, ms);
        return !answered;
      },
      timeoutMs, 50);
  return finished && answered;
}

// ---- servers ----

// Takes every connection on the port and never says a word, as a server whose PC went to sleep
// or whose cable was pulled: the client's requests go out and nothing comes back.
class HalfOpenServer {
 public:
  HalfOpenServer() {
    WSADATA data;
    WSAStartup(MAKEWORD(2, 2), &data);
    listener_ = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(kPort);
    ok_ = bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
          listen(listener_, 8) == 0;
    if (ok_) thread_ = std::thread([this] { Serve(); });
  }
  ~HalfOpenServer() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stopping_ = true;
    }
    if (thread_.joinable()) thread_.join();
    closesocket(listener_);
    // Reset, not closed in order: no connection lingers on the port for the server after it.
    for (SOCKET s : connections_) {
      linger reset = {1, 0};
      setsockopt(s, SOL_SOCKET, SO_LINGER, reinterpret_cast<const char*>(&reset), sizeof reset);
      closesocket(s);
    }
    WSACleanup();
  }
  bool Ok() const { return ok_; }
  // Connections on which the client has sent its first bytes.
  int Requests() {
    std::lock_guard<std::mutex> lock(mutex_);
    return requests_;
  }

 private:
  void Serve() {
    std::vector<bool> spoke;
    for (;;) {
      {
        std::lock_guard<std::mutex> lock(mutex_);
        if (stopping_) return;
      }
      fd_set readable;
      FD_ZERO(&readable);
      FD_SET(listener_, &readable);
      for (SOCKET s : connections_) FD_SET(s, &readable);
      timeval timeout{0, 50000};
      if (select(0, &readable, nullptr, nullptr, &timeout) <= 0) continue;
      if (FD_ISSET(listener_, &readable)) {
        SOCKET taken = accept(listener_, nullptr, nullptr);
        if (taken != INVALID_SOCKET) {
          connections_.push_back(taken);
          spoke.push_back(false);
        }
      }
      for (size_t i = 0; i < connections_.size(); ++i) {
        if (!FD_ISSET(connections_[i], &readable)) continue;
        char bytes[4096];
        // Read and ignored; a closed connection stays in the list, never readable again
        // for long since the client has gone.
        if (recv(connections_[i], bytes, sizeof bytes, 0) > 0 && !spoke[i]) {
          spoke[i] = true;
          std::lock_guard<std::mutex> lock(mutex_);
          ++requests_;
        }
      }
    }
  }

  SOCKET listener_ = INVALID_SOCKET;
  bool ok_ = false;
  std::thread thread_;
  std::mutex mutex_;
  bool stopping_ = false;
  int requests_ = 0;
  std::vector<SOCKET> connections_;
};

// A RemoteControl server on the port whose calls the test can hold, as a slow player would:
// it records every call, answers the status query with "stopped" and lists one file.
class HeldServer final : public remote::RemoteControlProcedures {
 public:
  enum Hold { kNone = 0, kCommands = 1, kLists = 2 };

  HeldServer() {
    ok_ = server_.UseProtseqEp("ncacn_ip_tcp", 20, std::to_string(kPort)) == rpc::kStatusOk &&
          server_.RegisterIf(&stub_) == rpc::kStatusOk;
    if (!ok_) return;
    listener_ = std::thread([this] { server_.Listen(1, 20); });
    PollUntil([&] { return server_.IsListening(); });
  }
  ~HeldServer() override {
    SetHold(kNone);
    if (listener_.joinable()) {
      server_.StopListening();
      listener_.join();
    }
  }
  bool Ok() const { return ok_; }

  void SetHold(int hold) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      hold_ = hold;
    }
    changed_.notify_all();
  }
  std::vector<std::string> Calls() {
    std::lock_guard<std::mutex> lock(mutex_);
    return calls_;
  }
  // The commands (message 273) received, in order.
  std::vector<int32_t> Commands() {
    std::lock_guard<std::mutex> lock(mutex_);
    return commands_;
  }
  // Waits until a call of this kind is being held.
  bool WaitForHeld() {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, std::chrono::milliseconds(kPatienceMs),
                             [this] { return held_ > 0; });
  }
  bool WaitForCommands(size_t count) {
    return WaitUntil([&] { return Commands().size() >= count; }, kPatienceMs);
  }

  int32_t RemoteSendMessage(int32_t message, int32_t wParam, int32_t lParam) override {
    std::unique_lock<std::mutex> lock(mutex_);
    calls_.push_back("msg " + std::to_string(message) + " " + std::to_string(wParam) + " " +
                     std::to_string(lParam));
    if (message == 273) {
      commands_.push_back(wParam);
      Wait(lock, kCommands);
    }
    return 0;  // status 0: stopped
  }
  uint32_t RemoteGetFileList(remote::RemoteFileList* list) override {
    {
      std::unique_lock<std::mutex> lock(mutex_);
      calls_.push_back("list");
      Wait(lock, kLists);
    }
    static const char kText[] = "a.mp3\n";
    list->bufferSize = sizeof kText;
    list->fileNames = static_cast<uint8_t*>(remote::RemoteAllocate(sizeof kText));
    if (!list->fileNames) return remote::kFileListCutShort;
    std::memcpy(list->fileNames, kText, sizeof kText);
    return remote::kFileListComplete;
  }
  int32_t RemoteChangeDirectory(const char*) override { return 1; }
  int32_t RemoteAddFile(const char*) override { return 1; }
  void RemoteStopServer() override {}

 private:
  void Wait(std::unique_lock<std::mutex>& lock, int kind) {
    ++held_;
    changed_.notify_all();
    changed_.wait(lock, [&] { return (hold_ & kind) == 0; });
    --held_;
  }

  remote::RemoteControlServerStub stub_{*this};
  rpc::RpcServer server_;
  std::thread listener_;
  bool ok_ = false;
  std::mutex mutex_;
  std::condition_variable changed_;
  int hold_ = kNone;
  int held_ = 0;
  std::vector<std::string> calls_;
  std::vector<int32_t> commands_;
};

class FarpadDesktop : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(WaitUntil([] { return farplug_test::PortIsFree(kPort); }, kPatienceMs))
        << "port 8000 is taken before the test starts";
    DeleteClientKey();
  }
};

TEST_F(FarpadDesktop, AHalfOpenServerLeavesTheWindowAnsweringShowsUnavailableAndARealOneIsFound) {
  auto silent = std::make_unique<HalfOpenServer>();
  ASSERT_TRUE(silent->Ok());
  Farpad farpad;
  ASSERT_NE(farpad.Window(), nullptr);
  DWORD worstMs = 0, ms = 0;
  // Throughout the first poll's wait on the silent server and into the second's, the window
  // answers at once.
  EXPECT_TRUE(AnswersUntil(farpad, [&] { return farpad.Status(ms) == "Unavailable"; }, worstMs))
      << "the window stopped answering while a call waited for the server";
  EXPECT_GE(silent->Requests(), 1) << "no call ever reached the silent server";
  EXPECT_TRUE(AnswersUntil(farpad, [&] { return silent->Requests() >= 2; }, worstMs));
  EXPECT_EQ(WindowText(farpad.Control(IDC_TIME)), "");
  std::printf("slowest answer while the server was silent: %lu ms\n", worstMs);

  // A real server takes the port: a later poll finds it.
  silent.reset();
  HeldServer server;
  ASSERT_TRUE(server.Ok());
  EXPECT_TRUE(AnswersUntil(farpad, [&] { return farpad.Status(ms) == "Stopped"; }, worstMs));
}

TEST_F(FarpadDesktop, TheCloseBoxEndsTheProgramWhileTheListWaitsOnTheServer) {
  HeldServer server;
  ASSERT_TRUE(server.Ok());
  Farpad farpad;
  ASSERT_NE(farpad.Window(), nullptr);
  ASSERT_TRUE(farpad.WaitForStatus("Stopped"));
  // The list is held on the server: the picker opens at once and waits for it.
  server.SetHold(HeldServer::kLists);
  PostMessageA(farpad.Control(IDC_FILE), BM_CLICK, 0, 0);
  ASSERT_TRUE(server.WaitForHeld());
  const HWND picker = FindWindowA("#32770", "Select a file to add to the playlist");
  ASSERT_NE(picker, nullptr);
  DWORD_PTR answer = 0;
  EXPECT_NE(SendMessageTimeoutA(picker, WM_NULL, 0, 0, SMTO_NORMAL, kAnswerBoundMs, &answer), 0u);
  PostMessageA(picker, WM_COMMAND, IDCANCEL, 0);
  ASSERT_TRUE(WaitUntil([&] { return !IsWindow(picker); }, kPatienceMs));
  // The list's call has most of its 10 s left; the program does not wait for it.
  farpad.CloseBox();
  EXPECT_TRUE(farpad.Ended(farpad::kPickerCallTimeoutMilliseconds / 2))
      << "the program waited for the call";
  EXPECT_TRUE(StoredNumber(farpad::kHorizPositionValue)) << "the close box stored the place";
}

TEST_F(FarpadDesktop, AWheelBurstWhileTheServerIsSlowSendsTheBoundInOrder) {
  HeldServer server;
  ASSERT_TRUE(server.Ok());
  StoreNumber(farpad::kMouseWheelModeValue, 2);
  Farpad farpad;
  ASSERT_NE(farpad.Window(), nullptr);
  ASSERT_TRUE(farpad.WaitForStatus("Stopped"));
  SetForegroundWindow(farpad.Window());
  HWND focus = nullptr;
  ASSERT_TRUE(WaitUntil([&] { return (focus = FocusOf(farpad.Window())) != nullptr; }));
  // The server holds each command until the burst has been handled; held past the command's
  // 3 s, the server would count as gone and the rest be dropped.
  server.SetHold(HeldServer::kCommands);
  RECT place = farpad.Place();
  const LPARAM at = MAKELPARAM(place.left + 40, place.top + 40);
  // Fifty notches: two away from the user (volume up), then towards (volume down).
  for (int i = 0; i < 50; ++i) {
    PostMessageA(farpad.Window(), WM_MOUSEWHEEL, MAKEWPARAM(0, i < 2 ? WHEEL_DELTA : -WHEEL_DELTA),
                 at);
  }
  // Posted after the burst, so handled after it: a button's command marks the burst's end
  // among the commands, and the focus moving on marks it for the test.
  PostMessageA(farpad.Control(IDC_STOP), BM_CLICK, 0, 0);
  PostMessageA(farpad.Window(), WM_NEXTDLGCTL, 0, FALSE);
  ASSERT_TRUE(server.WaitForHeld());
  DWORD worstMs = 0;
  EXPECT_TRUE(AnswersUntil(farpad, [&] { return FocusOf(farpad.Window()) != focus; }, worstMs))
      << "the window stopped answering while the server held a command";
  server.SetHold(HeldServer::kNone);
  ASSERT_TRUE(server.WaitForCommands(farpad::kMaxWheelCommands + 1));
  const std::vector<int32_t> expected = {40058, 40058, 40059, 40059, 40047};
  EXPECT_EQ(server.Commands(), expected);
  const DWORD start = GetTickCount();
  EXPECT_TRUE(AnswersUntil(farpad, [&] { return GetTickCount() - start > 2000; }, worstMs));
  EXPECT_EQ(server.Commands(), expected) << "a dropped notch went out later";
  std::printf("slowest answer during the burst: %lu ms\n", worstMs);
}

TEST_F(FarpadDesktop, HomeTypedWithTheFocusOnAButtonPlaysAndEscapeEndsWithoutStoring) {
  HeldServer server;
  ASSERT_TRUE(server.Ok());
  Farpad farpad;
  ASSERT_NE(farpad.Window(), nullptr);
  ASSERT_TRUE(farpad.WaitForStatus("Stopped"));
  SetForegroundWindow(farpad.Window());
  ASSERT_TRUE(WaitUntil([&] { return GetForegroundWindow() == farpad.Window(); }, kPatienceMs));
  // The window has nothing but its buttons to hold the focus.
  HWND focus = nullptr;
  ASSERT_TRUE(WaitUntil([&] { return (focus = FocusOf(farpad.Window())) != nullptr; }));
  EXPECT_EQ(ClassName(focus), "Button");
  EXPECT_EQ(GetParent(focus), farpad.Window());

  KeyPress(VK_HOME);
  ASSERT_TRUE(server.WaitForCommands(1));
  EXPECT_EQ(server.Commands(), std::vector<int32_t>{40045});
  EXPECT_EQ(FocusOf(farpad.Window()), focus) << "the key moved the focus";

  KeyPress(VK_ESCAPE);
  EXPECT_TRUE(farpad.Ended());
  EXPECT_FALSE(StoredNumber(farpad::kHorizPositionValue)) << "Escape stores no place";
}

RECT WorkAreaOf(HWND window) {
  MONITORINFO info = {};
  info.cbSize = sizeof info;
  GetMonitorInfoA(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &info);
  return info.rcWork;
}

TEST_F(FarpadDesktop, APlaceOffEveryMonitorOpensOnOneAndAPlaceSurvivesTenRestarts) {
  StoreNumber(farpad::kHorizPositionValue, 5000);
  StoreNumber(farpad::kVertPositionValue, static_cast<DWORD>(-4000));
  {
    Farpad farpad;
    ASSERT_NE(farpad.Window(), nullptr);
    RECT place = {}, work = {};
    EXPECT_TRUE(WaitUntil([&] {
      place = farpad.Place();
      work = WorkAreaOf(farpad.Window());
      return place.left >= work.left && place.right <= work.right && place.top >= work.top &&
             place.bottom <= work.bottom;
    })) << place.left << "," << place.top;
    SetWindowPos(farpad.Window(), nullptr, 333, 222, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    ASSERT_TRUE(WaitUntil([&] { return farpad.Place().left == 333; }));
    farpad.CloseBox();
    ASSERT_TRUE(farpad.Ended());
  }
  const std::optional<LONG> left = StoredNumber(farpad::kHorizPositionValue);
  const std::optional<LONG> top = StoredNumber(farpad::kVertPositionValue);
  ASSERT_TRUE(left && top);
  for (int cycle = 0; cycle < 10; ++cycle) {
    Farpad farpad;
    ASSERT_NE(farpad.Window(), nullptr);
    EXPECT_TRUE(WaitUntil([&] { return farpad.Place().left == 333 && farpad.Place().top == 222; }))
        << "start " << cycle << ": " << farpad.Place().left << "," << farpad.Place().top;
    farpad.CloseBox();
    ASSERT_TRUE(farpad.Ended());
    EXPECT_EQ(StoredNumber(farpad::kHorizPositionValue), left);
    EXPECT_EQ(StoredNumber(farpad::kVertPositionValue), top);
  }
}

}  // namespace
