// farpad following a player for an evening: it polls farplug in the stand-in, here as fast as
// each poll is answered instead of once a second, with the player missing when farpad starts,
// closed and started again halfway and hung for a while later on. farpad's handles, GDI and USER objects and private
// memory must end where they began; its window must answer all the while; it must show the
// player again within a bounded time after each fault.
//   farpad_soak [--polls N]
#include <winsock2.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "farpad/core/ClientSettings.h"
#include "farpad/core/PlayerPanel.h"
#include "farpad/win32/resource.h"
#include "host/PlayerMessages.h"
#include "farplug/tests/FarplugTestSupport.h"
#include "tests/reliability/Report.h"
#include "tests/reliability/Scenario.h"
#include "tools/standin/StandInCommands.h"
#include "tools/standin/StandInProcess.h"
#include "tools/testkit/HangWatchdog.h"
#include "tools/testkit/Paths.h"
#include "tools/testkit/ProgramProcess.h"
#include "tools/testkit/Wait.h"
#include "tools/testkit/WindowQuery.h"

using namespace farplug_test;

namespace {

constexpr DWORD kFarpadPatienceMs = 30000;

void StoreClientSettings(uint16_t port) {
  RegDeleteKeyA(HKEY_CURRENT_USER, farpad::kSettingsSubkey);
  HKEY key = nullptr;
  RegCreateKeyExA(HKEY_CURRENT_USER, farpad::kSettingsSubkey, 0, nullptr, 0, KEY_ALL_ACCESS,
                  nullptr, &key, nullptr);
  const char host[] = "127.0.0.1";
  RegSetValueExA(key, farpad::kHostValue, 0, REG_SZ, reinterpret_cast<const BYTE*>(host),
                 sizeof host);
  const DWORD number = port;
  RegSetValueExA(key, farpad::kPortNumberValue, 0, REG_DWORD,
                 reinterpret_cast<const BYTE*>(&number), sizeof number);
  RegCloseKey(key);
}

std::unique_ptr<StandInProcess> StartPlayer(uint16_t port) {
  // Playing, so that every poll asks for the position too.
  auto player = std::make_unique<StandInProcess>(std::vector<std::string>{
      "--no-vis", "--plugins", PluginsDir(), "--file", "C:\\Music\\Evening.mp3", "--play",
      "--title-seconds", "36000"});
  if (!player->Ready() || !WaitUntilServing(port)) return nullptr;
  return player;
}

class Farpad {
 public:
  Farpad() : process_("\"" + WindowsPath(FARPAD_EXE) + "\"") {
    window_ = process_.WaitForWindow("#32770", kFarpadPatienceMs);
  }
  ~Farpad() {
    if (window_ && IsWindow(window_)) process_.Close(window_);
  }
  HWND Window() const { return window_; }
  DWORD ProcessId() const { return process_.Id(); }
  std::string Status() const { return WindowText(ChildById(window_, IDC_STATUS)); }
  bool WaitForStatus(const std::string& text, DWORD timeoutMs = kFarpadPatienceMs) const {
    return WaitUntil([&] { return Status() == text; }, timeoutMs);
  }
  // The window answers a message it is sent within this bound.
  bool Answers(DWORD boundMs) const {
    DWORD_PTR result = 0;
    return SendMessageTimeoutA(window_, WM_NULL, 0, 0, SMTO_NORMAL, boundMs, &result) != 0;
  }
  // One more poll, as its timer would ask for it, once the last one has gone; true when the
  // player has been asked.
  bool Poll(LogTail& statusQueries) const {
    const long before = statusQueries.Count();
    return WaitUntil(
        [&] {
          if (statusQueries.Count() > before) return true;
          PostMessageA(window_, WM_TIMER, farpad::kPollTimer, 0);
          return false;
        },
        kFarpadPatienceMs);
  }

 private:
  ProgramProcess process_;
  HWND window_ = nullptr;
};

}  // namespace

int main(int argc, char** argv) {
  long polls = FullRun() ? 3600 : 60;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::string(argv[i]) == "--polls") polls = std::atol(argv[i + 1]);
  }
  hang_watchdog::WatchRun(HangBoundMs(3 * 3600 * 1000), "farpad soak");
  const uint16_t port = FreePort();
  StoreSettings(1, port);
  StoreClientSettings(port);
  // Missing: farpad starts before any player serves, says so, keeps answering, and follows
  // the player once it comes.
  ScenarioReport missing;
  missing.scenario = "farpad fault: player missing at start, started later";
  missing.operations = 1;
  missing.lost = -1;
  Farpad farpad;
  if (!farpad.Window()) {
    std::printf("farpad did not open its window\n");
    return 2;
  }
  if (!farpad.WaitForStatus(farpad::kUnavailableText)) {
    ++missing.failures;
    missing.notes.push_back("shows " + farpad.Status() + " without a player");
  }
  if (!farpad.Answers(2000)) {
    ++missing.failures;
    missing.notes.push_back("the window stopped answering without a player");
  }
  std::unique_ptr<StandInProcess> player = StartPlayer(port);
  if (!player) {
    std::printf("the player did not start serving\n");
    return 2;
  }
  {
    const Stopwatch found;
    if (!farpad.WaitForStatus(farpad::kPlayingText)) {
      std::printf("farpad does not follow the player: %s\n", farpad.Status().c_str());
      return 2;
    }
    missing.notes.push_back("Unavailable shown, then the player followed " +
                            std::to_string(static_cast<long>(found.Milliseconds())) +
                            " ms after it served");
  }
  const std::string statusQuery = "msg 1024 0 " + std::to_string(host::kIpcIsPlaying) + " ";

  ScenarioReport soak;
  soak.scenario = "farpad soak: " + std::to_string(polls) + " polls, player restarted halfway";
  ScenarioReport restart, hang;
  restart.scenario = "farpad fault: player closed mid-run, started again";
  hang.scenario = "farpad fault: player hung 10 s";
  for (ScenarioReport* r : {&restart, &hang}) {
    r->operations = 1;
    r->lost = -1;
  }
  soak.lost = -1;
  auto fail = [&](ScenarioReport& report, const std::string& what) {
    ++report.failures;
    if (report.notes.size() < 10) report.notes.push_back(what);
  };

  ResourceProbe probe(farpad.ProcessId());
  ProcessFigures figures;
  figures.process = "farpad";
  {
    LogTail queries(player->LogPath(), statusQuery);
    for (int i = 0; i < 30; ++i) farpad.Poll(queries);
  }
  figures.start = MeasureWhenIdle(probe);

  long done = 0;
  auto pollAgainst = [&](StandInProcess& serving, long count) {
    LogTail queries(serving.LogPath(), statusQuery);
    for (long i = 0; i < count; ++i, ++done) {
      if (!farpad.Poll(queries)) fail(soak, "poll " + std::to_string(done) + " never asked the player");
    }
    if (farpad.Status() != farpad::kPlayingText) {
      fail(soak, "after " + std::to_string(done) + " polls farpad shows " + farpad.Status());
    }
  };
  pollAgainst(*player, polls / 2);

  // Closed mid-run: farpad says so, keeps answering, and finds the next player by itself.
  {
    const Stopwatch gone;
    if (player->Close() != 0) fail(restart, "the player did not close");
    player.reset();
    if (!farpad.WaitForStatus(farpad::kUnavailableText)) fail(restart, "never showed Unavailable");
    if (!farpad.Answers(2000)) fail(restart, "the window stopped answering");
    player = StartPlayer(port);
    if (!player) {
      std::printf("the player did not start again\n");
      return 2;
    }
    const Stopwatch back;
    // farpad asks every five seconds while the server is away.
    if (!farpad.WaitForStatus(farpad::kPlayingText, kFarpadPatienceMs)) fail(restart, "not found again");
    restart.notes.push_back("Unavailable shown, then the new player followed " +
                            std::to_string(static_cast<long>(back.Milliseconds())) +
                            " ms after it served");
  }
  pollAgainst(*player, polls / 4);

  // Hung: the window answers all the while, and follows the player once it answers again.
  {
    PostMessageA(player->Window(), kStandInHang, 10000, 0);
    player->WaitForLog("hang 10000");
    double worstAnswerMs = 0;
    while (!player->WaitForLog("hang-end", 0)) {
      const Stopwatch answer;
      if (!farpad.Answers(5000)) fail(hang, "the window did not answer within 5 s during the hang");
      worstAnswerMs = std::max(worstAnswerMs, answer.Milliseconds());
      PostMessageA(farpad.Window(), WM_TIMER, farpad::kPollTimer, 0);
      Sleep(250);
    }
    const Stopwatch back;
    LogTail queries(player->LogPath(), statusQuery);
    if (!farpad.Poll(queries) || !farpad.WaitForStatus(farpad::kPlayingText)) {
      fail(hang, "not followed again after the hang");
    }
    hang.notes.push_back("the window answered within " +
                         std::to_string(static_cast<long>(worstAnswerMs)) +
                         " ms throughout; the player followed again " +
                         std::to_string(static_cast<long>(back.Milliseconds())) +
                         " ms after the hang");
  }
  pollAgainst(*player, polls - polls / 2 - polls / 4);

  figures.end = MeasureWhenIdle(probe, figures.start, kClientSlack);
  soak.operations = done;
  soak.processes.push_back(figures);
  const std::string growth = Growth(figures, kClientSlack);
  if (!growth.empty()) {
    fail(soak, "grew: " + growth);
  }
  soak.Print();
  missing.Print();
  restart.Print();
  hang.Print();
  player->Close();
  const bool passed = soak.Passed(kClientSlack) && missing.failures == 0 &&
                      restart.failures == 0 && hang.failures == 0;
  return passed ? 0 : 1;
}
