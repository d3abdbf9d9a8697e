// A member of a Tandemix group that disappears without a FIN, as a PC whose cable is pulled or
// whose power goes: Tandemix serves on a machine with a network of its own, a raw member on
// another network joins it, and the driver (vanish.sh) removes that network. The group's other
// member must go on receiving every command and chat line at once, the window must answer
// throughout, and the vanished member's row must go once the system gives up on its
// connection. The two sides meet through files in a folder:
//   ready (this program: the port) -> joined (driver) -> vanish (this program) -> gone (driver)
//   tandemix_vanished_member FOLDER
#include <winsock2.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "tandemix/win32/resource.h"
#include "tests/reliability/Report.h"
#include "tests/reliability/Scenario.h"
#include "tests/reliability/TandemixSession.h"
#include "tools/standin/StandInProcess.h"
#include "tools/testkit/HangWatchdog.h"

using namespace tandemix_session;

namespace {

// How long the system may take to give up on the vanished member's connection.
constexpr DWORD kDroppedWithinMs = 120000;

void Flag(const std::string& folder, const std::string& name, const std::string& text) {
  const std::string path = folder + "\\" + name;
  {
    std::ofstream out(path + ".tmp", std::ios::binary);
    out << text;
  }
  MoveFileExA((path + ".tmp").c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING);
}

bool WaitForFlag(const std::string& folder, const std::string& name, DWORD timeoutMs) {
  const std::string path = folder + "\\" + name;
  return WaitUntil([&] { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; },
                   timeoutMs);
}

bool Answers(HWND window, DWORD boundMs) {
  DWORD_PTR result = 0;
  return SendMessageTimeoutA(window, WM_NULL, 0, 0, SMTO_NORMAL, boundMs, &result) != 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::printf("usage: tandemix_vanished_member FOLDER\n");
    return 2;
  }
  const std::string folder = argv[1];
  hang_watchdog::WatchRun(HangBoundMs(15 * 60 * 1000), "Tandemix vanished member");
  ScenarioReport report;
  report.scenario = "Tandemix fault: member gone without a FIN (its network removed)";
  report.lost = 0;
  auto fail = [&](const std::string& what) {
    ++report.failures;
    if (report.notes.size() < 10) report.notes.push_back(what);
  };

  const uint16_t port = FreeGroupPort();
  SaveSettings(true, false, port);
  StandInProcess player({"--no-vis"});
  ProgramProcess tandemix("\"" + WindowsPath(TANDEMIX_EXE) + "\"");
  const HWND main = tandemix.WaitForWindow("TMain", 60000);
  if (!player.Ready() || !main) {
    std::printf("Tandemix or its player did not start\n");
    return 2;
  }
  const Window window(main);
  if (!window.WaitForStatus("Server at") || !WaitUntil([&] { return window.Rows() == 1; }, 30000)) {
    std::printf("no server role: %s\n", window.Status(1).c_str());
    return 2;
  }
  CreateDirectoryA("C:\\Music", nullptr);
  const std::string path = "C:\\Music\\vanish.mp3";
  CloseHandle(CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
  if (!window.Select(path)) {
    std::printf("could not select music\n");
    return 2;
  }
  Peer staying;
  if (!staying.Connect(port) || !staying.ChatAndWait("staying member joins~")) {
    std::printf("the staying member could not join\n");
    return 2;
  }
  Flag(folder, "ready", std::to_string(port));
  if (!WaitForFlag(folder, "joined", 120000) ||
      !WaitUntil([&] { return window.Rows() == 3; }, 30000)) {
    std::printf("the vanishing member did not join: %d rows\n", window.Rows());
    return 2;
  }

  Latencies latencies;
  // A command reaches the staying member whole and next in its stream.
  auto give = [&](int id, const std::string& bytes) {
    ++report.operations;
    const size_t before = staying.Received().size();
    const double at = Now();
    window.Click(id);
    const bool came = WaitUntil([&] { return staying.Received().size() >= before + bytes.size(); },
                                15000);
    if (!came || staying.Received().compare(before, bytes.size(), bytes) != 0) {
      ++report.lost;
      fail("the command " + bytes + " did not reach the staying member");
      return;
    }
    latencies.Add(staying.ArrivalOf(before + bytes.size()) - at);
  };
  auto playRound = [&](int round) {
    give(IDC_SYNCBTN, "4");
    give(IDC_PLAYPAUSEBTN, "3");
    ++report.operations;
    const double chatAt = Now();
    if (!staying.ChatAndWait("staying member, round " + std::to_string(round) + "~", 15000)) {
      ++report.lost;
      fail("a chat line of round " + std::to_string(round) + " did not come back");
    } else {
      latencies.Add(Now() - chatAt);
    }
    if (!Answers(main, 2000)) fail("the window did not answer within 2 s");
  };
  // A round and a screenful of chat first, so that what the window makes once for its life
  // (the chat's scroll bar, drawn from bitmaps it keeps) is there before the start figures.
  playRound(-1);
  for (int line = 0; line < 30; ++line) staying.ChatAndWait("line " + std::to_string(line) + "~");
  latencies.Clear();
  report.operations = 0;
  ResourceProbe probe(window.ProcessId());
  ProcessFigures figures;
  figures.process = "Tandemix (server)";
  figures.start = MeasureWhenIdle(probe);

  const auto gdiAtStart = probe.GdiObjectTypes();
  Flag(folder, "vanish", "");
  if (!WaitForFlag(folder, "gone", 60000)) {
    std::printf("the driver did not remove the member's network\n");
    return 2;
  }
  const Stopwatch sinceGone;
  // Rounds until the row goes (the system gives up only on a connection with bytes to send),
  // then one more.
  double droppedMs = -1;
  int round = 0;
  while (droppedMs < 0) {
    playRound(round++);
    if (WaitUntil([&] { return window.Rows() == 2; }, 1000)) {
      droppedMs = sinceGone.Milliseconds();
      // The system gives up only after several retransmissions; a row gone at once means that
      // a goodbye reached the server after all.
      if (droppedMs < 5000) fail("the row went at once: the member's close reached the server");
    } else if (sinceGone.Milliseconds() > kDroppedWithinMs) {
      fail("the vanished member's row was still there after " +
           std::to_string(kDroppedWithinMs / 1000) + " s");
      break;
    }
  }
  playRound(round);
  if (window.Status(1).rfind("Server at", 0) != 0) fail("no longer serving: " + window.Status(1));
  // A member's end is no news to the person at the server: no box may wait for an answer.
  for (HWND box; (box = FindProcessWindow(window.ProcessId(), "#32770")) != nullptr;) {
    fail("a box came: " + WindowText(box) + ": " + MessageBoxText(box));
    PostMessageA(box, WM_COMMAND, IDOK, 0);
    WaitUntil([&] { return !IsWindow(box); }, 10000);
  }
  if (!staying.Leave()) fail("the staying member's goodbye was not answered");
  if (!WaitUntil([&] { return window.Rows() == 1; }, 30000)) {
    fail("rows after the staying member left: " + std::to_string(window.Rows()));
  }
  // Two members fewer than at the start; neither may have left anything behind.
  figures.end = MeasureWhenIdle(probe, figures.start, kWindowSlack);
  report.processes.push_back(figures);
  const std::string growth = Growth(figures, kWindowSlack);
  if (!growth.empty()) {
    fail("grew: " + growth + " (GDI " + HandleTypeChange(gdiAtStart, probe.GdiObjectTypes()) + ")");
  }
  report.p50 = latencies.Percentile(50);
  report.p99 = latencies.Percentile(99);
  if (droppedMs >= 0) {
    report.notes.push_back("the vanished member's row went " +
                           std::to_string(static_cast<long>(droppedMs / 1000)) +
                           " s after its network was removed; the staying member was served "
                           "throughout");
  }
  report.Print();
  tandemix.Close(main);
  return report.failures == 0 && report.lost == 0 && growth.empty() ? 0 : 1;
}
