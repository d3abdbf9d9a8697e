// Load on Tandemix's server role: raw TCP peers built for this test (threads of this program,
// under Wine beside Tandemix) join its group; some stay, others join and leave all the time,
// while the server's user selects music, synchronises, plays, pauses, stops, sets a sound and
// chats, and the staying peers chat too. Every message the server passes on reaches every
// connection in one order, so: the staying peers receive the same bytes, every command once
// and in order and every chat line once; every other session receives a stretch of those
// same bytes, with every command given while it was in the group; and at the end the list
// has one row per connection.
// With --soak 1, the evening of a group of four: three staying peers and rounds of Select,
// Sync and Play only (200 rounds in a full run).
//   tandemix_load [--steady N] [--churners N] [--rounds N] [--soak 1]
#include <winsock2.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <random>

#include "tandemix/core/ClientList.h"
#include "host/PlayerMessages.h"
#include "tandemix/win32/resource.h"
#include "tests/reliability/Report.h"
#include "tests/reliability/Scenario.h"
#include "tests/reliability/TandemixSession.h"
#include "tools/standin/StandInProcess.h"
#include "tools/testkit/HangWatchdog.h"

using namespace tandemix_session;

namespace {

struct Options {
  int steady = 15;  // with the server's own copy, 16 members
  int churners = 50;
  int rounds = 10;
  int selects = -1;  // rounds that select music (all when negative)
  // A group of four playing for an evening: three staying peers, nobody joining or leaving,
  // and each round only Select, Sync and Play.
  bool soak = false;
};

// A command the server's user gave, the bytes every member should receive for it, and when
// it went out (the last moment before and the first after).
struct Command {
  std::string bytes;
  double before, after;
};

bool AnyRowStatusHolds(const Window& window, const std::string& text) {
  for (int row = 0; row < window.Rows(); ++row) {
    if (window.RowText(row, kColumnStatus).find(text) != std::string::npos) return true;
  }
  return false;
}

// The stream cut into messages: chat lines (code 0, up to their "~") and the commands, which
// must come in the order given.
struct Token {
  bool chat;
  size_t command;  // index into the commands, when not chat
  size_t end;      // offset just past the token
  std::string text;
};

enum class Parse { kComplete, kIncomplete, kError };

// A command that is missing is passed over (and named in `missing`) when a later one of the
// next few matches instead, so that one loss is counted once and the rest still reads.
Parse Tokenize(const std::string& stream, size_t from, const std::vector<Command>& commands,
               size_t firstCommand, std::vector<Token>& tokens,
               std::vector<size_t>* missing = nullptr) {
  constexpr size_t kLookAhead = 4;
  size_t p = from;
  size_t next = firstCommand;
  while (p < stream.size()) {
    if (stream[p] == '0') {
      const size_t end = stream.find('~', p);
      if (end == std::string::npos) return Parse::kIncomplete;
      tokens.push_back({true, 0, end + 1, stream.substr(p, end + 1 - p)});
      p = end + 1;
      continue;
    }
    size_t found = commands.size();
    bool partial = false;
    for (size_t k = next; k < commands.size() && k < next + kLookAhead; ++k) {
      const std::string& bytes = commands[k].bytes;
      const size_t have = std::min(bytes.size(), stream.size() - p);
      if (stream.compare(p, have, bytes, 0, have) != 0) continue;
      if (have < bytes.size()) {
        partial = true;
        continue;
      }
      found = k;
      break;
    }
    if (found == commands.size()) return partial ? Parse::kIncomplete : Parse::kError;
    for (size_t k = next; k < found; ++k) {
      if (missing) missing->push_back(k);
    }
    tokens.push_back({false, found, p + commands[found].bytes.size(), commands[found].bytes});
    p += commands[found].bytes.size();
    next = found + 1;
  }
  return Parse::kComplete;
}

struct Session {
  std::string received;
  double registered = -1;  // when its own chat line came back
  double leaving = -1;
  bool left = false;
};

// The group at work: staying peers join, others join and leave all the time while the
// server's user gives every command and everyone chats; then every peer leaves. What went
// wrong is counted into the report; `tag` keeps this run's chat lines and files apart.
struct RoundsResult {
  long commands = 0, chatLines = 0, sessions = 0, sessionMessages = 0, messagesEach = 0;
};

// Stop commands that the player of the server's own copy has received.
long StopsLogged(const StandInProcess& player) {
  const std::string stop = "msg " + std::to_string(WM_COMMAND) + " " + std::to_string(host::kCmdStop) + " ";
  long stops = 0;
  for (const std::string& line : player.LogLines()) stops += line.rfind(stop, 0) == 0;
  return stops;
}

RoundsResult PlayRounds(const Options& options, const Window& window, const StandInProcess& player,
                        uint16_t port, const std::string& tag, ScenarioReport& report,
                        Latencies& latencies) {
  const auto ownStops = [&] { return StopsLogged(player); };
  RoundsResult result;
  auto note = [&](const std::string& text) {
    if (report.notes.size() < 20) report.notes.push_back(text);
  };
  CreateDirectoryA("C:\\Music", nullptr);
  for (int r = 0; r < options.rounds; ++r) {
    const std::string path = "C:\\Music\\load-" + tag + std::to_string(r) + ".mp3";
    CloseHandle(CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
  }
  std::vector<std::unique_ptr<Peer>> steady;
  for (int i = 0; i < options.steady; ++i) {
    steady.push_back(std::make_unique<Peer>());
    if (!steady.back()->Connect(port) ||
        !steady.back()->ChatAndWait(tag + "steady " + std::to_string(i) + " joins~")) {
      note("steady peer " + std::to_string(i) + " could not join");
      ++report.failures;
      return result;
    }
  }
  const std::string lastJoin =
      "0127.0.0.1: " + tag + "steady " + std::to_string(options.steady - 1) + " joins~";
  if (!WaitUntil([&] { return window.Rows() == 1 + options.steady; }, 60000)) {
    note("rows after the steady peers joined: " + std::to_string(window.Rows()));
    ++report.failures;
  }

  // Peers that join, say something, stay a moment and leave, again and again.
  std::atomic<bool> stopChurn{false};
  std::mutex sessionsLock;
  std::vector<Session> sessions;
  std::atomic<long> churnFailures{0};
  std::vector<std::thread> churners;
  for (int j = 0; j < options.churners; ++j) {
    churners.emplace_back([&, j] {
      std::mt19937 random(static_cast<unsigned>(j * 7919 + 1));
      for (int s = 0; !stopChurn || s == 0; ++s) {
        Peer peer;
        Session session;
        if (!peer.Connect(port)) {
          ++churnFailures;
          Sleep(200);
          continue;
        }
        if (peer.ChatAndWait(tag + "churn " + std::to_string(j) + " session " +
                             std::to_string(s) + "~")) {
          session.registered = Now();
        } else {
          ++churnFailures;
        }
        Sleep(100 + random() % 1400);
        session.leaving = Now();
        session.left = peer.Leave();
        session.received = peer.Received();
        std::lock_guard<std::mutex> lock(sessionsLock);
        sessions.push_back(std::move(session));
      }
    });
  }

  // The server's user at work, each command once every staying peer has the one before.
  std::vector<Command> commands;
  long chatLines = options.steady;
  size_t commonFrom = 0;  // where the staying peers' shared part begins, in peer 0's stream
  auto commonStart = [&](const Peer& peer) {
    const std::string received = peer.Received();
    const size_t at = received.find(lastJoin);
    return at == std::string::npos ? std::string::npos : at + lastJoin.size();
  };
  commonFrom = commonStart(*steady[0]);
  auto delivered = [&](size_t command) {
    for (const auto& peer : steady) {
      const size_t from = commonStart(*peer);
      std::vector<Token> tokens;
      const std::string received = peer->Received();
      if (from == std::string::npos ||
          Tokenize(received, from, commands, 0, tokens) == Parse::kError) {
        return false;
      }
      if (std::none_of(tokens.begin(), tokens.end(),
                       [&](const Token& t) { return !t.chat && t.command == command; })) {
        return false;
      }
    }
    return true;
  };
  auto give = [&](const std::string& bytes, const std::function<bool(double&)>& act) {
    std::fprintf(stderr, "%s: command %s\n", tag.c_str(), bytes.c_str());
    Command command{bytes, Now(), 0};
    double sentAt = command.before;
    commands.push_back(command);
    const bool acted = act(sentAt);
    commands.back().before = std::max(commands.back().before, sentAt);
    commands.back().after = Now();
    if (!acted) {
      note("could not give the command " + bytes);
      ++report.failures;
      return;
    }
    const size_t index = commands.size() - 1;
    if (!WaitUntil([&] { return delivered(index); }, 60000)) {
      // Counted once the streams are read through, below.
      note("command " + bytes + " did not reach every staying peer");
    }
  };
  auto click = [&](int id) {
    return [&window, id](double& sentAt) {
      sentAt = Now();
      window.Click(id);
      return true;
    };
  };
  std::vector<std::string> late;  // chat lines not back within 30 s
  for (int r = 0; r < options.rounds; ++r) {
    const std::string path = "C:\\Music\\load-" + tag + std::to_string(r) + ".mp3";
    const long stopsBefore = ownStops();
    if (options.selects < 0 || r < options.selects) {
      give("6" + path, [&](double& sentAt) { return window.Select(path, &sentAt); });
    }
    give("4", click(IDC_SYNCBTN));
    give("3", click(IDC_PLAYPAUSEBTN));
    if (options.soak) continue;
    give("3", click(IDC_PLAYPAUSEBTN));
    give("5", click(IDC_STOPBTN));
    // A position other than the last: only a moved tracker sends.
    static int lastVolume = 0;
    const int volume = lastVolume = 1 + (lastVolume + 36) % 100;
    give("7" + std::to_string(volume) + ":100;", [&](double& sentAt) {
      // Rows go by address, and every peer here has the same one: whoever leaves, the first
      // such row goes. The last row is the one that stays while the staying peers do (a
      // selected row that went would take the command with it); it may move as peers come
      // and go, so the selection is tried again, for a bounded time, when the row was not there.
      if (!WaitUntil([&] { return window.SelectRow(window.Rows() - 1); }, 30000)) return false;
      sentAt = Now();
      return window.SetVolume(volume);
    });
    // Chat from every staying peer at once, then from the server's own copy.
    std::vector<std::thread> talkers;
    std::mutex lateLock;
    for (int i = 0; i < options.steady; ++i) {
      talkers.emplace_back([&, i] {
        const std::string text =
            tag + "steady " + std::to_string(i) + " round " + std::to_string(r) + "~";
        if (!steady[i]->ChatAndWait(text)) {
          std::lock_guard<std::mutex> lock(lateLock);
          late.push_back(text);
        }
      });
    }
    for (std::thread& t : talkers) t.join();
    chatLines += options.steady;
    // A message is whatever one read delivers, so a line that the server's own copy sends
    // before the server has read the copy's last report is read with it, as part of that
    // report. A person types far slower than the copy reports, but under this load the window
    // thread that both share runs seconds behind: the line waits until the copy has carried
    // out the round's Stop (its player got a second stop, the synchronisation's being the
    // first) and the server has handled every socket event queued before that (a read posted
    // behind them has been answered, twice, as the system may post a read's event a moment
    // late). A command that reached the copy in one read with another is not carried out, so
    // the wait for the stop is bounded and goes on without it.
    if (!WaitUntil([&] { return ownStops() >= stopsBefore + 2; }, 30000, 100)) {
      note(tag + "round " + std::to_string(r) + ": the own copy's player got " +
           std::to_string(ownStops() - stopsBefore) + " of 2 stops (commands read as one)");
    }
    std::string ownStatus;
    if (!window.RowTextQueued(0, kColumnStatus, ownStatus) ||
        !window.RowTextQueued(0, kColumnStatus, ownStatus)) {
      note(tag + "round " + std::to_string(r) + ": the window did not read its queued events");
    }
    const std::string serverLine = tag + "server round " + std::to_string(r) + "~";
    window.Chat(serverLine);
    ++chatLines;
    if (!WaitUntil([&] { return steady[0]->Contains(serverLine); }, 30000)) {
      late.push_back(serverLine);
    }
  }
  stopChurn = true;
  for (std::thread& t : churners) t.join();
  report.failures += churnFailures;
  // A line not back within 30 s has failed its sender; it is lost only when it never came.
  for (const std::string& text : late) {
    if (steady[0]->Contains(": " + text)) {
      note("a chat line came back only after 30 s: " + text);
      ++report.failures;
    } else {
      // A message is whatever one read delivers: a line that the server's own copy sent right
      // after a report of its own is read with it and shows as part of the row's status.
      note("a chat line never came back: " + text +
           (AnyRowStatusHolds(window, text) ? " (a row's status holds it: read with a report)"
                                            : ""));
      ++report.lost;
    }
  }
  if (churnFailures) note(std::to_string(churnFailures) + " churn sessions could not join");

  // The staying peers: one shared stream, every command once and in order, every line once.
  const std::string reference = steady[0]->Received();
  std::vector<Token> tokens;
  std::vector<size_t> missing;
  if (commonFrom == std::string::npos ||
      Tokenize(reference, commonFrom, commands, 0, tokens, &missing) != Parse::kComplete) {
    note("peer 0's stream does not read as the commands and chat lines given");
    ++report.failures;
  }
  const std::string common = commonFrom == std::string::npos ? "" : reference.substr(commonFrom);
  for (size_t i = 1; i < steady.size(); ++i) {
    const std::string received = steady[i]->Received();
    const size_t from = commonStart(*steady[i]);
    if (from == std::string::npos || received.substr(from) != common) {
      note("staying peer " + std::to_string(i) + " received other bytes than peer 0");
      ++report.failures;
    }
  }
  size_t commandsSeen = 0;
  std::map<std::string, int> lines;
  std::vector<size_t> boundaries = {commonFrom};
  for (const Token& t : tokens) {
    if (t.chat) {
      ++lines[t.text];
    } else {
      ++commandsSeen;
      // How long each staying peer waited for the command.
      for (const auto& peer : steady) {
        const size_t from = commonStart(*peer);
        const double at = peer->ArrivalOf(from + (t.end - commonFrom));
        if (at >= 0) latencies.Add(at - commands[t.command].before);
      }
    }
    boundaries.push_back(t.end);
  }
  if (commandsSeen != commands.size()) {
    note("staying peers received " + std::to_string(commandsSeen) + " of " +
         std::to_string(commands.size()) + " commands");
    report.lost += static_cast<long>(commands.size() - commandsSeen);
  }
  for (const auto& [line, count] : lines) {
    if (count != 1) {
      note("chat line received " + std::to_string(count) + " times: " + line);
      ++report.failures;
    }
  }

  // Every session a stretch of the same stream, from one message to another, with every
  // command given while it was in the group.
  for (const Session& session : sessions) {
    if (!session.left) {
      note("a session's goodbye was not answered");
      ++report.failures;
    }
    if (session.registered < 0) continue;
    size_t at = reference.find(session.received, commonFrom);
    while (at != std::string::npos &&
           (!std::binary_search(boundaries.begin(), boundaries.end(), at) ||
            !std::binary_search(boundaries.begin(), boundaries.end(),
                                at + session.received.size()))) {
      at = reference.find(session.received, at + 1);
    }
    if (at == std::string::npos) {
      note("a session received bytes that are not a stretch of the shared stream");
      ++report.failures;
      continue;
    }
    for (const Token& t : tokens) {
      const bool inside = t.end > at && t.end <= at + session.received.size();
      if (inside) ++result.sessionMessages;
      if (t.chat || inside) continue;
      const Command& c = commands[t.command];
      if (c.before > session.registered && c.after < session.leaving) {
        note("a session in the group missed the command " + c.bytes);
        ++report.lost;
      }
    }
  }

  // Rows equal connections: the own copy and the staying peers, then the own copy alone.
  if (!WaitUntil([&] { return window.Rows() == 1 + options.steady; }, 60000)) {
    note("rows after the churn: " + std::to_string(window.Rows()) + ", connections " +
         std::to_string(1 + options.steady));
    ++report.failures;
  }
  for (auto& peer : steady) {
    if (!peer->Leave()) {
      note("a staying peer's goodbye was not answered");
      ++report.failures;
    }
  }
  if (!WaitUntil([&] { return window.Rows() == 1; }, 60000)) {
    note("rows after every peer left: " + std::to_string(window.Rows()));
    ++report.failures;
  }
  if (window.Status(1).rfind("Server at", 0) != 0) {
    note("no longer serving: " + window.Status(1));
    ++report.failures;
  }
  result.commands = static_cast<long>(commands.size());
  result.chatLines = chatLines;
  result.sessions = static_cast<long>(sessions.size());
  result.messagesEach = static_cast<long>(tokens.size());
  return result;
}

// Chat lines from a few raw peers until the server's chat box has dropped its oldest lines
// once; the number of lines sent, or -1 when that did not happen within 20 minutes.
long FillChat(const Window& window, uint16_t port) {
  constexpr int kTalkers = 8;
  std::atomic<bool> trimmed{false};
  std::atomic<long> sent{0};
  std::atomic<bool> failed{false};
  std::vector<std::thread> talkers;
  for (int t = 0; t < kTalkers; ++t) {
    talkers.emplace_back([&, t] {
      Peer peer;
      if (!peer.Connect(port)) {
        failed = true;
        return;
      }
      for (long k = 0; !trimmed && !failed; ++k) {
        if (!peer.ChatAndWait("f" + std::to_string(t) + " " + std::to_string(k) + "~")) {
          failed = true;
        }
        ++sent;
      }
      peer.Leave();
    });
  }
  size_t longest = 0;
  const bool done = WaitUntil([&] {
    const size_t length = window.ChatLength();
    if (length < longest) trimmed = true;
    longest = std::max(longest, length);
    return trimmed || failed;
  }, 20 * 60 * 1000, 500);
  trimmed = true;
  for (std::thread& t : talkers) t.join();
  WaitUntil([&] { return window.Rows() == 1; }, 30000);
  return done && !failed ? sent.load() : -1;
}

// The system's open-file dialog, opened `opens` times by a program that does nothing else
// (after two openings, as Tandemix's warm-up has them): what the dialog keeps by itself. Under
// Wine 8 it keeps a registry key and a USER object per opening, and Tandemix, which shows it
// for every Select, may keep that much and no more.
bool MeasureDialogAlone(int opens, ProcessFigures& figures) {
  ProgramProcess alone("\"" + WindowsPath(OPEN_DIALOG_ALONE_EXE) + "\"");
  const HWND main = alone.WaitForWindow("OpenDialogAlone", 60000);
  if (!main) return false;
  const Window window(main);
  const std::string path = "C:\\Music\\alone.mp3";
  CloseHandle(CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
  bool shown = window.Select(path) && window.Select(path);
  ResourceProbe probe(alone.Id());
  figures.process = "open-file dialog alone";
  figures.start = MeasureWhenIdle(probe);
  for (int i = 0; shown && i < opens; ++i) shown = window.Select(path);
  figures.end = MeasureWhenIdle(probe);
  alone.Close(main);
  return shown;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::string(argv[i]) == "--soak" && std::atoi(argv[i + 1]) != 0) {
      options = {3, 0, FullRun() ? 200 : 8, -1, true};
    }
  }
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string name = argv[i];
    const int value = std::atoi(argv[i + 1]);
    if (name == "--steady") options.steady = value;
    if (name == "--churners") options.churners = value;
    if (name == "--rounds") options.rounds = value;
    if (name == "--selects") options.selects = value;
  }
  hang_watchdog::WatchRun(HangBoundMs(4 * 3600 * 1000), "Tandemix load");
  ScenarioReport report;
  report.scenario = "Tandemix load: 1 + " + std::to_string(options.steady) + " members, " +
                    std::to_string(options.churners) + " joining and leaving, " +
                    std::to_string(options.rounds) + " rounds of commands";
  if (options.soak) {
    report.scenario = "Tandemix soak: group of 1 + " + std::to_string(options.steady) +
                      " (raw peers), " + std::to_string(options.rounds) +
                      " Select/Sync/Play cycles";
  }
  auto note = [&](const std::string& text) {
    if (report.notes.size() < 20) report.notes.push_back(text);
  };

  const uint16_t port = FreeGroupPort();
  SaveSettings(false, false, port);
  StandInProcess player({"--no-vis"});
  ProgramProcess tandemix("\"" + WindowsPath(TANDEMIX_EXE) + "\"");
  const HWND main = tandemix.WaitForWindow("TMain", 60000);
  if (!player.Ready() || !main) {
    std::printf("Tandemix or its player did not start\n");
    return 2;
  }
  const Window window(main);
  window.Command(IDM_SERVER);
  if (!window.WaitForStatus("Server at") ||
      !WaitUntil([&] { return window.Rows() == 1; }, 30000)) {
    std::printf("no server role: %s\n", window.Status(1).c_str());
    return 2;
  }
  // A run of up to eight rounds first, each with its Select, so that what the program and the
  // system set up once for its life (the file dialog's pictures, the list's rows and scroll
  // bar, the trackers) is there before the start figures: fewer left some for the measured
  // rounds to make.
  Latencies latencies;
  const int warmUpRounds = std::max(2, std::min(options.rounds, 8));
  PlayRounds({options.steady, options.churners, warmUpRounds, -1, options.soak}, window, player,
             port, "w", report, latencies);
  latencies.Clear();
  // And a screenful of chat, so that the chat box's scroll bar (drawn from bitmaps it keeps)
  // is there too.
  {
    Peer talker;
    if (talker.Connect(port)) {
      for (int line = 0; line < 30; ++line) talker.ChatAndWait("w line " + std::to_string(line) + "~");
      talker.Leave();
    }
    WaitUntil([&] { return window.Rows() == 1; }, 30000);
  }
  // A full run adds thousands of chat lines, and the chat box keeps them up to its bound (then
  // drops the oldest quarter), so its memory grows until then by design: several MiB under
  // Wine. The evening's steady state is a box that has reached its bound, so it is filled once
  // before the start figures, with lines shorter than any the run adds (the most lines, and
  // so the most the system's edit control keeps for them, that the bound allows).
  ResourceProbe probe(window.ProcessId());
  if (FullRun() && options.churners > 0) {
    const ResourceCounts before = probe.Measure();
    const long lines = FillChat(window, port);
    const ResourceCounts after = probe.Measure();
    note("the chat filled to its bound first: " + std::to_string(lines) + " lines, private " +
         std::to_string(before.privateBytes >> 10) + " -> " +
         std::to_string(after.privateBytes >> 10) + " KiB");
    if (lines < 0) ++report.failures;
  }
  ProcessFigures figures;
  figures.process = "Tandemix (server)";
  figures.start = MeasureWhenIdle(probe);
  const auto typesAtStart = probe.KernelHandleTypes();
  const auto gdiAtStart = probe.GdiObjectTypes();
  const RoundsResult result = PlayRounds(options, window, player, port, "", report, latencies);

  // What the dialog keeps by itself for the Selects given, measured in the same run.
  Slack slack = kWindowSlack;
  const int selects =
      options.selects < 0 ? options.rounds : std::min(options.selects, options.rounds);
  ScenarioReport dialog;
  if (selects > 0) {
    const int opens = std::min(selects, 20);
    dialog.scenario = "open-file dialog alone (in a bare program): " + std::to_string(opens) +
                      " openings";
    dialog.operations = opens;
    dialog.lost = -1;
    ProcessFigures alone;
    if (!MeasureDialogAlone(opens, alone)) ++dialog.failures;
    dialog.processes.push_back(alone);
    auto share = [&](int64_t start, int64_t end) {
      return end > start ? ((end - start) * selects + opens - 1) / opens : 0;
    };
    slack.kernelHandles += static_cast<long>(share(alone.start.kernelHandles, alone.end.kernelHandles));
    slack.gdiObjects += static_cast<long>(share(alone.start.gdiObjects, alone.end.gdiObjects));
    slack.userObjects += static_cast<long>(share(alone.start.userObjects, alone.end.userObjects));
    slack.privateBytes += share(alone.start.privateBytes, alone.end.privateBytes);
    note("Tandemix may keep what the dialog keeps by itself for " + std::to_string(selects) +
         " Selects: " + std::to_string(slack.kernelHandles - kWindowSlack.kernelHandles) +
         " handles, " + std::to_string(slack.userObjects - kWindowSlack.userObjects) +
         " USER and " + std::to_string(slack.gdiObjects - kWindowSlack.gdiObjects) +
         " GDI objects");
  }

  figures.end = MeasureWhenIdle(probe, figures.start, slack);
  report.processes.push_back(figures);
  report.operations = result.commands + result.chatLines + result.sessions;
  report.p50 = latencies.Percentile(50);
  report.p99 = latencies.Percentile(99);
  note(std::to_string(result.sessions) + " join-and-leave sessions, " +
       std::to_string(result.sessionMessages) + " messages delivered to them, " +
       std::to_string(result.messagesEach) + " to each staying peer");
  const std::string growth = Growth(figures, slack);
  if (!growth.empty()) {
    note("grew: " + growth);
    note("handles by type: " + HandleTypeChange(typesAtStart, probe.KernelHandleTypes()));
    note("GDI objects by type: " + HandleTypeChange(gdiAtStart, probe.GdiObjectTypes()));
  }
  report.Print();
  if (selects > 0) dialog.Print();
  tandemix.Close(main);
  return report.Passed(slack) && dialog.failures == 0 ? 0 : 1;
}
