// Faults around farplug inside the stand-in player, each of which must end in bounded time with
// the player still running and, where the plug-in still listens, serving: clients killed in the
// middle of their calls, the listener stopped while 20 calls run, the player closed (and so
// farplug shut down) while calls wait for its window, a hung player, and the port already taken. Each case prints its row of
// the reliability table.
#include <gtest/gtest.h>
#include <winsock2.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "farplug/tests/FarplugTestSupport.h"
#include "host/PlayerMessages.h"
#include "rpc/protocol/RemoteControl.h"
#include "tests/reliability/Report.h"
#include "tests/reliability/Scenario.h"
#include "tools/standin/StandInCommands.h"
#include "tools/standin/StandInProcess.h"
#include "tools/testkit/Paths.h"
#include "tools/testkit/ProgramProcess.h"
#include "tools/testkit/Wait.h"

using namespace farplug_test;

namespace {

constexpr int kCallsAtOnce = 20;

// The player with farplug serving on a port of its own.
class Server {
 public:
  Server() : port_(FreePort()) {
    StoreSettings(1, port_);
    player_ = std::make_unique<StandInProcess>(
        std::vector<std::string>{"--no-vis", "--plugins", PluginsDir()});
  }
  bool Ready() const { return player_->Ready() && WaitUntilServing(port_); }
  uint16_t Port() const { return port_; }
  StandInProcess& Player() { return *player_; }
  void Hang(DWORD milliseconds) {
    PostMessageA(player_->Window(), kStandInHang, milliseconds, 0);
    player_->WaitForLog("hang " + std::to_string(milliseconds));
  }
  int Close() { return player_->Close(); }

 private:
  uint16_t port_;
  std::unique_ptr<StandInProcess> player_;
};

// How long until a new client's call is answered, within the bound; -1 when it is not.
double AnsweredWithin(uint16_t port, DWORD boundMs) {
  const Stopwatch watch;
  while (watch.Milliseconds() < boundMs) {
    try {
      Client client(port);
      client.Binding().SetCallTimeout(static_cast<int>(boundMs));
      if (client.Calls().RemoteSendMessage(host::kMsgPlayer, 0, host::kIpcGetVersion) != 0) {
        return watch.Milliseconds();
      }
    } catch (const rpc::RpcException&) {
      Sleep(100);
    }
  }
  return -1;
}

// Calls that wait for the hung player's window, each on a connection of its own, from
// threads of this process; each records its outcome: 1 answered, otherwise the failure's status.
class WaitingCalls {
 public:
  WaitingCalls(uint16_t port, int count) : outcomes_(count) {
    for (auto& outcome : outcomes_) outcome = kRunning;
    for (int i = 0; i < count; ++i) {
      threads_.emplace_back([this, port, i] {
        try {
          Client client(port);
          client.Calls().RemoteSendMessage(host::kMsgPlayer, 0, host::kIpcIsPlaying);
          outcomes_[i] = kAnswered;
        } catch (const rpc::RpcException& e) {
          outcomes_[i] = static_cast<long>(e.Status());
        }
      });
    }
  }
  ~WaitingCalls() { Join(); }
  void Join() {
    for (std::thread& t : threads_) {
      if (t.joinable()) t.join();
    }
  }
  int Answered() {
    Join();
    int n = 0;
    for (const auto& outcome : outcomes_) n += outcome == kAnswered;
    return n;
  }
  // The calls that ended so far, for a failure's message.
  std::string Ended() const {
    std::string text;
    for (const auto& outcome : outcomes_) {
      if (const long value = outcome; value != kRunning) {
        text += value == kAnswered ? " answered" : " failed " + std::to_string(value);
      }
    }
    return text.empty() ? "none ended" : "ended:" + text;
  }

 private:
  static constexpr long kRunning = -1;
  static constexpr long kAnswered = 0;
  std::vector<std::thread> threads_;
  std::vector<std::atomic<long>> outcomes_;
};

// Under Wine a thread that has sent a window message holds a handle to its message queue (a
// type without a name), and a call's thread sends one only once the server has taken the call.
// Connections and their threads exist well before that, so they are no sign that a call runs.
long MessageQueues(const ResourceProbe& probe) {
  const auto types = probe.KernelHandleTypes();
  const auto found = types.find("");
  return found == types.end() ? 0 : found->second;
}

// The count once it has held for a second: a thread of an earlier call may still be ending.
long SettledMessageQueues(const ResourceProbe& probe) {
  long last = MessageQueues(probe);
  const Stopwatch watch;
  Stopwatch held;
  while (held.Milliseconds() < 1000 && watch.Milliseconds() < 20000) {
    Sleep(100);
    const long now = MessageQueues(probe);
    if (now != last) held = Stopwatch();
    last = now;
  }
  return last;
}

// Waits until this many more calls than before wait for the player's window; says how many did.
testing::AssertionResult CallsArrived(const ResourceProbe& probe, long queuesBefore, long more) {
  if (WaitUntil([&] { return MessageQueues(probe) >= queuesBefore + more; }, 60000)) {
    return testing::AssertionSuccess();
  }
  return testing::AssertionFailure() << MessageQueues(probe) - queuesBefore << " of " << more
                                     << " calls reached the player's window";
}

void Row(const std::string& scenario, long injections, long failures, long lost,
         const ProcessFigures* figures, const std::string& note) {
  ScenarioReport report;
  report.scenario = scenario;
  report.operations = injections;
  report.failures = failures;
  report.lost = lost;
  if (figures) report.processes.push_back(*figures);
  if (!note.empty()) report.notes.push_back(note);
  report.Print();
}

// Callers in processes of their own, more than there are places, every one waiting for the hung
// window or for a place when its process is ended. Fails when they had not all arrived.
testing::AssertionResult KillCallersMidCall(Server& server, ResourceProbe& probe, int callers) {
  const long queues = SettledMessageQueues(probe);
  server.Hang(8000);
  std::vector<std::unique_ptr<ProgramProcess>> processes;
  for (int i = 0; i < callers; ++i) {
    processes.push_back(std::make_unique<ProgramProcess>(
        "\"" + WindowsPath(FARPLUG_CALLER) + "\" " + std::to_string(server.Port())));
  }
  const testing::AssertionResult arrived = CallsArrived(probe, queues, kCallsAtOnce);
  for (auto& caller : processes) {
    HANDLE process = OpenProcess(PROCESS_TERMINATE, FALSE, caller->Id());
    if (process) {
      TerminateProcess(process, 9);
      CloseHandle(process);
    }
    caller->WaitForExit(30000);
  }
  server.Player().WaitForLog("hang-end", 60000);
  return arrived;
}

TEST(FarplugFaults, ClientsKilledInTheMiddleOfTheirCallsLeaveNothingBehind) {
  const int cycles = FullRun() ? 10 : 2;
  constexpr int kCallers = kCallsAtOnce + 2;
  Server server;
  ASSERT_TRUE(server.Ready());
  ResourceProbe probe(server.Player().ProcessId());
  auto nudge = [&] { AnsweredWithin(server.Port(), 5000); };
  // The first round sets up what many calls at once need once (the locks' wait objects, the
  // heap's high-water mark); the figures are taken after it and after the last.
  ASSERT_TRUE(KillCallersMidCall(server, probe, kCallers));
  ProcessFigures figures;
  figures.process = "player with farplug";
  figures.start = MeasureWhenIdle(probe, MeasureWhenIdle(probe), kServerSlack, nudge);
  const auto typesAtStart = probe.KernelHandleTypes();
  long failures = 0;
  double worstMs = 0;
  for (int cycle = 1; cycle < cycles; ++cycle) {
    EXPECT_TRUE(KillCallersMidCall(server, probe, kCallers));
    // A new client is served at once after the player answers again.
    const double served = AnsweredWithin(server.Port(), 30000);
    EXPECT_GE(served, 0) << "not served after its clients were killed";
    failures += served < 0;
    worstMs = std::max(worstMs, served);
  }
  const Stopwatch settling;
  figures.end = MeasureWhenIdle(probe, figures.start, kServerSlack, nudge);
  const double settleMs = settling.Milliseconds();
  const std::string growth = Growth(figures, kServerSlack);
  EXPECT_TRUE(growth.empty()) << growth << " ("
                              << HandleTypeChange(typesAtStart, probe.KernelHandleTypes()) << ")";
  EXPECT_EQ(server.Close(), 0);
  Row("farplug fault: " + std::to_string(kCallers) + " clients killed mid-call, " +
          std::to_string(cycles - 1) + " times",
      static_cast<long>(kCallers) * (cycles - 1), failures + !growth.empty(), 0, &figures,
      "a new client served within " + std::to_string(static_cast<long>(worstMs)) +
          " ms after the player answered again; the killed calls' connections gone within " +
          std::to_string(static_cast<long>(settleMs)) + " ms");
}

TEST(FarplugFaults, TheListenerStoppedWhileTwentyCallsRunLetsThemFinish) {
  Server server;
  ASSERT_TRUE(server.Ready());
  ResourceProbe probe(server.Player().ProcessId());
  const long queues = SettledMessageQueues(probe);
  // Long enough for every call to arrive on a busy machine: one answered before the last has
  // arrived would end its thread and its queue.
  server.Hang(10000);
  WaitingCalls calls(server.Port(), kCallsAtOnce - 1);
  ASSERT_TRUE(CallsArrived(probe, queues, kCallsAtOnce - 1)) << calls.Ended();
  // The twentieth place takes the stop, which needs no window.
  Client stopper(server.Port());
  const Stopwatch stopping;
  EXPECT_NO_THROW(stopper.Calls().RemoteStopServer());
  const double stopMs = stopping.Milliseconds();
  EXPECT_EQ(calls.Answered(), kCallsAtOnce - 1) << "a call running at the stop was not answered";
  // Nobody is served any more, and everyone learns so at once; the player goes on.
  const Stopwatch refused;
  EXPECT_THROW(
      {
        Client late(server.Port());
        late.Calls().RemoteSendMessage(host::kMsgPlayer, 0, host::kIpcIsPlaying);
      },
      rpc::RpcException);
  EXPECT_LT(refused.Milliseconds(), 10000);
  EXPECT_TRUE(IsWindow(server.Player().Window()));
  EXPECT_EQ(server.Close(), 0);
  EXPECT_TRUE(server.Player().WaitForLog("gen shutdown-done gen_farplug.dll"));
  Row("farplug fault: listener stopped while 20 calls run", 1,
      calls.Answered() != kCallsAtOnce - 1, 0, nullptr,
      "stop answered in " + std::to_string(static_cast<long>(stopMs)) + " ms");
}

TEST(FarplugFaults, ShutdownWhileCallsWaitForThePlayersWindowAnswersThemAndEnds) {
  Server server;
  ASSERT_TRUE(server.Ready());
  ResourceProbe probe(server.Player().ProcessId());
  const long queues = SettledMessageQueues(probe);
  // While the window is held, the close is queued ahead of twenty calls: the window takes the
  // close first, and farplug's shutdown begins with every call waiting for the window.
  server.Hang(10000);
  SendNotifyMessageA(server.Player().Window(), WM_CLOSE, 0, 0);
  WaitingCalls calls(server.Port(), kCallsAtOnce);
  ASSERT_TRUE(CallsArrived(probe, queues, kCallsAtOnce)) << calls.Ended();
  const Stopwatch closing;
  const int exitCode = server.Close();
  const double closeMs = closing.Milliseconds();
  EXPECT_EQ(exitCode, 0) << "the player did not end within 30 s";
  const int answered = calls.Answered();
  EXPECT_EQ(answered, kCallsAtOnce);
  // The calls were answered inside the shutdown, not before it.
  const std::string call = "msg " + std::to_string(host::kMsgPlayer) + " 0 " +
                           std::to_string(host::kIpcIsPlaying) + " ";
  int during = 0;
  bool inside = false, ended = false;
  for (const std::string& line : server.Player().LogLines()) {
    if (line.rfind("gen shutdown gen_farplug.dll", 0) == 0) inside = true;
    if (line.rfind("gen shutdown-done gen_farplug.dll", 0) == 0) inside = !(ended = true);
    if (inside && line.rfind(call, 0) == 0) ++during;
  }
  EXPECT_TRUE(ended);
  EXPECT_EQ(during, kCallsAtOnce);
  Row("farplug fault: shutdown while 20 calls wait on the player's window", kCallsAtOnce,
      (exitCode != 0) + (during != kCallsAtOnce), kCallsAtOnce - answered, nullptr,
      "closed in " + std::to_string(static_cast<long>(closeMs)) + " ms; " +
          std::to_string(during) + " of 20 waiting calls answered during the shutdown, " +
          std::to_string(answered) + " answered in all");
}

TEST(FarplugFaults, AHungPlayerFailsCallsAfterTheirTimeoutAndIsServedAgainAfterwards) {
  Server server;
  ASSERT_TRUE(server.Ready());
  constexpr int kTimeoutMs = 5000;
  server.Hang(3 * kTimeoutMs);
  // A call that needs the window fails at the caller's bound; a listing, which needs none,
  // is served all the while.
  Client waiting(server.Port());
  waiting.Binding().SetCallTimeout(kTimeoutMs);
  const Stopwatch watch;
  EXPECT_THROW(waiting.Calls().RemoteSendMessage(host::kMsgPlayer, 0, host::kIpcIsPlaying),
               rpc::RpcException);
  const double failedMs = watch.Milliseconds();
  EXPECT_LT(failedMs, 3 * kTimeoutMs);
  Client lister(server.Port());
  std::string text;
  uint32_t bufferSize = 0;
  EXPECT_EQ(lister.FileList(text, bufferSize), remote::kFileListComplete);
  ASSERT_TRUE(server.Player().WaitForLog("hang-end", 60000));
  const double served = AnsweredWithin(server.Port(), 30000);
  EXPECT_GE(served, 0);
  EXPECT_EQ(server.Close(), 0);
  Row("farplug fault: player hung", 1, served < 0, 0, nullptr,
      "the waiting call failed after " + std::to_string(static_cast<long>(failedMs)) +
          " ms; listings served during the hang");
}

TEST(FarplugFaults, ThePortAlreadyTakenLeavesThePlayerRunningAndServesOnceFree) {
  const uint16_t port = FreePort();
  WSADATA data;
  WSAStartup(MAKEWORD(2, 2), &data);
  SOCKET taken = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  ASSERT_EQ(bind(taken, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(listen(taken, 5), 0);
  StoreSettings(1, port);
  {
    StandInProcess player({"--no-vis", "--plugins", PluginsDir()});
    ASSERT_TRUE(player.Ready());
    EXPECT_TRUE(IsWindow(player.Window()));
    EXPECT_EQ(player.Close(), 0);
  }
  closesocket(taken);
  StandInProcess player({"--no-vis", "--plugins", PluginsDir()});
  ASSERT_TRUE(player.Ready());
  const bool serving = WaitUntilServing(port);
  EXPECT_TRUE(serving);
  EXPECT_EQ(player.Close(), 0);
  Row("farplug fault: port already taken", 1, !serving, 0, nullptr,
      "the player ran without serving; served at the next start once the port was free");
}

}  // namespace
