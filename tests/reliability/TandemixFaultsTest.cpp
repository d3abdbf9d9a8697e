// Faults around Tandemix's server role, each of which must end in bounded time with the group
// still served: a hung player, a missing player, a player closed mid-run, the port already
// taken, and the program closed while its members keep sending. Each case prints its row of
// the reliability table.
#include <gtest/gtest.h>
#include <winsock2.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tandemix/win32/resource.h"
#include "tests/reliability/Report.h"
#include "tests/reliability/Scenario.h"
#include "tests/reliability/TandemixSession.h"
#include "tools/standin/StandInCommands.h"
#include "tools/standin/StandInProcess.h"

using namespace tandemix_session;

namespace {

// How long a member may wait for its chat line to come back while the fault lasts.
constexpr DWORD kServedWithinMs = 30000;

// Tandemix with the server role on a free port, and a member that has joined.
class Group {
 public:
  explicit Group(bool withPlayer = true) : port_(FreeGroupPort()) {
    SaveSettings(true, false, port_);
    if (withPlayer) player_ = std::make_unique<StandInProcess>(std::vector<std::string>{"--no-vis"});
    tandemix_ = std::make_unique<ProgramProcess>("\"" + WindowsPath(TANDEMIX_EXE) + "\"");
    main_ = tandemix_->WaitForWindow("TMain", 60000);
  }
  ~Group() {
    if (main_) tandemix_->Close(main_);
  }

  // The saved server role resumed, the own row there, a member joined.
  bool Ready() {
    if (!main_ || (player_ && !player_->Ready())) return false;
    const Window window(main_);
    if (!window.WaitForStatus("Server at") ||
        !WaitUntil([&] { return window.Rows() == 1; }, 30000)) {
      return false;
    }
    return member_.Connect(port_) && member_.ChatAndWait("member joins~");
  }

  Window window() const { return Window(main_); }
  StandInProcess* player() { return player_.get(); }
  Peer& member() { return member_; }
  uint16_t port() const { return port_; }
  ProgramProcess& program() { return *tandemix_; }
  HWND main() const { return main_; }
  void Forget() { main_ = nullptr; }

  // Answers every message box of Tandemix with this button; how many there were.
  int AnswerBoxes(int button) {
    int answered = 0;
    for (HWND box; (box = FindProcessWindow(tandemix_->Id(), "#32770")) != nullptr;) {
      PostMessageA(box, WM_COMMAND, button, 0);
      WaitUntil([&] { return !IsWindow(box); }, 10000);
      ++answered;
    }
    return answered;
  }

 private:
  uint16_t port_;
  std::unique_ptr<StandInProcess> player_;
  std::unique_ptr<ProgramProcess> tandemix_;
  HWND main_ = nullptr;
  Peer member_;
};

// A member's chat line comes back within the bound: the server still serves. Its time, or -1.
double ServedIn(Peer& member, const std::string& line, DWORD boundMs = kServedWithinMs) {
  const Stopwatch watch;
  return member.ChatAndWait(line, boundMs) ? watch.Milliseconds() : -1;
}

void Row(const std::string& scenario, long injections, long failures, double worstMs) {
  ScenarioReport report;
  report.scenario = scenario;
  report.operations = injections;
  report.failures = failures;
  report.lost = 0;
  if (worstMs >= 0) report.notes.push_back("served again within " + std::to_string(
                                               static_cast<long>(worstMs)) + " ms");
  report.Print();
}

TEST(TandemixFaults, AHungPlayerHoldsUpItsTandemixOnlyBoundedly) {
  Group group;
  ASSERT_TRUE(group.Ready());
  // The player's thread answers nothing for half a minute, as a hung player does; a
  // Tandemix that waited for it would serve nobody until it ends.
  PostMessageA(group.player()->Window(), kStandInHang, 30000, 0);
  ASSERT_TRUE(group.player()->WaitForLog("hang 30000"));
  // Synchronize reaches the own copy, which must drive its player with several messages.
  group.window().Click(IDC_SYNCBTN);
  ASSERT_TRUE(WaitUntil([&] { return group.member().Contains("4"); }, 30000));
  const double served = ServedIn(group.member(), "during the hang~", 20000);
  EXPECT_GE(served, 0) << "the group was not served while the player hung";
  EXPECT_EQ(group.window().Rows(), 2);
  EXPECT_TRUE(group.player()->WaitForLog("hang-end", 40000));
  Row("Tandemix fault: player hung during a command", 1, served < 0, served);
}

TEST(TandemixFaults, AMissingPlayerIsOfferedAndTheGroupIsStillServed) {
  Group group(false);
  ASSERT_TRUE(group.Ready());
  // Every command finds no player: the own copy offers to locate one, box over box.
  for (int id : {IDC_PLAYPAUSEBTN, IDC_STOPBTN}) {
    group.window().Click(id);
    ASSERT_TRUE(WaitUntil([&] { return group.member().Received().size() >= 2; }, 30000));
  }
  ASSERT_TRUE(WaitUntil(
      [&] { return FindProcessWindow(group.program().Id(), "#32770") != nullptr; }, 30000));
  const double served = ServedIn(group.member(), "boxes open~");
  EXPECT_GE(served, 0) << "the group was not served while the boxes were open";
  EXPECT_GE(group.AnswerBoxes(IDNO), 1);
  const double after = ServedIn(group.member(), "boxes answered~");
  EXPECT_GE(after, 0);
  EXPECT_EQ(group.window().Rows(), 2);
  Row("Tandemix fault: no player at a command", 2, (served < 0) + (after < 0),
      std::max(served, after));
}

TEST(TandemixFaults, APlayerClosedMidRunIsMissedAtTheNextCommandAndFoundAgain) {
  Group group;
  ASSERT_TRUE(group.Ready());
  group.window().Click(IDC_PLAYPAUSEBTN);
  ASSERT_TRUE(group.player()->WaitForLog("msg 273 "));
  ASSERT_EQ(group.player()->Close(), 0);
  group.window().Click(IDC_STOPBTN);
  ASSERT_TRUE(WaitUntil(
      [&] { return FindProcessWindow(group.program().Id(), "#32770") != nullptr; }, 30000));
  const double served = ServedIn(group.member(), "player gone~");
  EXPECT_GE(served, 0);
  EXPECT_EQ(group.AnswerBoxes(IDNO), 1);
  // A player started again takes the next command.
  StandInProcess again({"--no-vis"});
  ASSERT_TRUE(again.Ready());
  group.window().Click(IDC_STOPBTN);
  EXPECT_TRUE(again.WaitForLog("msg 273 40047"));
  Row("Tandemix fault: player closed mid-run", 1, served < 0, served);
}

TEST(TandemixFaults, ThePortAlreadyTakenIsReportedAndTheRoleIsTakenOnceItIsFree) {
  const uint16_t port = FreeGroupPort();
  SOCKET taken = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  ASSERT_EQ(bind(taken, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(listen(taken, 5), 0);
  SaveSettings(false, false, port);
  StandInProcess player({"--no-vis"});
  ProgramProcess tandemix("\"" + WindowsPath(TANDEMIX_EXE) + "\"");
  const HWND main = tandemix.WaitForWindow("TMain", 60000);
  ASSERT_NE(main, nullptr);
  const Window window(main);
  window.Command(IDM_SERVER);
  HWND box = nullptr;
  ASSERT_TRUE(WaitUntil(
      [&] { return (box = FindProcessWindow(tandemix.Id(), "#32770")) != nullptr; }, 30000));
  EXPECT_NE(MessageBoxText(box).find("Address already in use"), std::string::npos)
      << MessageBoxText(box);
  for (HWND b; (b = FindProcessWindow(tandemix.Id(), "#32770")) != nullptr;) {
    PostMessageA(b, WM_COMMAND, IDOK, 0);
    WaitUntil([&] { return !IsWindow(b); }, 10000);
  }
  closesocket(taken);
  // The role chosen again, now that the port is free: the listen is tried again and serves.
  window.Command(IDM_SERVER);
  EXPECT_TRUE(window.WaitForStatus("Server at"));
  EXPECT_TRUE(WaitUntil([&] { return window.Rows() >= 1; }, 30000));
  Peer member;
  ASSERT_TRUE(member.Connect(port));
  const double served = ServedIn(member, "port free~");
  EXPECT_GE(served, 0);
  tandemix.Close(main);
  Row("Tandemix fault: port already taken", 1, served < 0, served);
}

TEST(TandemixFaults, ClosedWhileItsMembersKeepSendingItEndsAndServesAgainAtTheNextStart) {
  Group group;
  ASSERT_TRUE(group.Ready());
  constexpr int kSenders = 8;
  std::vector<std::unique_ptr<Peer>> senders;
  for (int i = 0; i < kSenders; ++i) {
    senders.push_back(std::make_unique<Peer>());
    ASSERT_TRUE(senders.back()->Connect(group.port()));
  }
  std::atomic<bool> stop{false};
  std::atomic<long> sent{0};
  std::vector<std::thread> threads;
  for (int i = 0; i < kSenders; ++i) {
    threads.emplace_back([&, i] {
      for (int n = 0; !stop; ++n) {
        if (!senders[i]->Send("0127.0.0.1: sender " + std::to_string(i) + " line " +
                              std::to_string(n) + "~")) {
          break;
        }
        ++sent;
        Sleep(5);
      }
    });
  }
  WaitUntil([&] { return sent > 200; }, 30000);
  // Closed as its user closes it, while every member keeps sending.
  const Stopwatch closing;
  PostMessageA(group.main(), WM_CLOSE, 0, 0);
  const bool ended = group.program().WaitForExit(30000);
  const double closeMs = closing.Milliseconds();
  group.Forget();
  EXPECT_TRUE(ended) << "Tandemix did not end within 30 s";
  for (auto& sender : senders) {
    EXPECT_TRUE(WaitUntil([&] { return sender->Closed(); }, 30000)) << "a member was left open";
  }
  stop = true;
  for (std::thread& t : threads) t.join();
  // The server role was saved: the next start serves again.
  ProgramProcess again("\"" + WindowsPath(TANDEMIX_EXE) + "\"");
  const HWND main = again.WaitForWindow("TMain", 60000);
  ASSERT_NE(main, nullptr);
  EXPECT_TRUE(Window(main).WaitForStatus("Server at"));
  Peer member;
  ASSERT_TRUE(member.Connect(group.port()));
  EXPECT_GE(ServedIn(member, "after the restart~"), 0);
  again.Close(main);
  Row("Tandemix fault: closed while members send", sent, !ended, closeMs);
}

}  // namespace
