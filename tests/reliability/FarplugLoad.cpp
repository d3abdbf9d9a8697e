// Load on farplug inside the stand-in player: many clients, each on a connection of its own,
// calling RemoteSendMessage, RemoteGetFileList (of a folder of many music files) and
// RemoteAddFile in turn as fast as they are answered. Nothing may be lost: every call answered
// as it should be, every added file arriving whole, once, in the player's log.
//   farplug_load [--clients N] [--calls N] [--names N] [--mix DIGITS]
#include <winsock2.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "farplug/tests/FarplugTestSupport.h"
#include "host/PlayerMessages.h"
#include "rpc/protocol/RemoteControl.h"
#include "tests/reliability/Report.h"
#include "tests/reliability/Scenario.h"
#include "tools/standin/StandInProcess.h"
#include "tools/testkit/HangWatchdog.h"
#include "tools/testkit/ScratchFolder.h"
#include "tools/testkit/Wait.h"

using namespace farplug_test;

namespace {

struct Options {
  int clients = 20;
  int calls = 10000;
  int names = 1000;
  // The kinds of call in turn, one digit each: 0 the player's state, 5 its position, 8 a
  // listing, 9 an added file. Other mixes help to find what a figure grows with.
  // A clear in every ten keeps the playlist short, as a user of farpad's picker keeps it;
  // without it the player's playlist grows by every added file.
  std::string mix = "0001050089";
};

// One client's calls, of the kinds in the mix in turn.
void RunClient(uint16_t port, const char* round, int id, const Options& options,
               Latencies& latencies,
               std::atomic<long>& failures, std::vector<std::string>& added,
               std::vector<std::string>& notes) {
  Client client(port);
  for (int call = 0; call < options.calls; ++call) {
    const Stopwatch watch;
    std::string wrong;
    try {
      switch (options.mix[call % options.mix.size()] - '0') {
        case 8: {
          std::string text;
          uint32_t bufferSize = 0;
          const uint32_t status = client.FileList(text, bufferSize);
          size_t lines = 0;
          for (char c : text) lines += c == '\n';
          // Music only: a line feed first, then every name with a line feed after it.
          if (status != remote::kFileListComplete ||
              lines != static_cast<size_t>(options.names) + 1) {
            wrong = "file list status " + std::to_string(status) + " with " +
                    std::to_string(lines) + " line feeds";
          }
          break;
        }
        case 9: {
          char path[64];
          std::snprintf(path, sizeof path, "C:\\load\\%s%02d-%05d.mp3", round, id, call);
          const int32_t answer = client.Calls().RemoteAddFile(path);
          if (answer == 1) {
            added.push_back(path);
          } else {
            wrong = std::string("RemoteAddFile ") + path + " answered " + std::to_string(answer);
          }
          break;
        }
        case 1: {
          // As farpad's Clear Playlist button.
          client.Calls().RemoteSendMessage(host::kMsgPlayer, 0, host::kIpcClearPlaylist);
          break;
        }
        case 5: {
          const int32_t position =
              client.Calls().RemoteSendMessage(host::kMsgPlayer, 0, host::kIpcGetOutputTime);
          if (position < -1) wrong = "position " + std::to_string(position);
          break;
        }
        default: {
          const int32_t status =
              client.Calls().RemoteSendMessage(host::kMsgPlayer, 0, host::kIpcIsPlaying);
          if (status != 0 && status != 1 && status != 3) wrong = "status " + std::to_string(status);
          break;
        }
      }
    } catch (const rpc::RpcException& e) {
      wrong = std::string("call failed: ") + e.what();
    }
    latencies.Add(watch.Milliseconds());
    if (!wrong.empty()) {
      ++failures;
      if (notes.size() < 5) notes.push_back("client " + std::to_string(id) + ": " + wrong);
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string name = argv[i];
    const int value = std::atoi(argv[i + 1]);
    if (name == "--clients") options.clients = value;
    if (name == "--calls") options.calls = value;
    if (name == "--names") options.names = value;
    if (name == "--mix" && argv[i + 1][0] != 0) options.mix = argv[i + 1];
  }
  hang_watchdog::WatchRun(HangBoundMs(4 * 3600 * 1000), "farplug load");

  ScenarioReport report;
  report.scenario = "farplug load: " + std::to_string(options.clients) + " clients x " +
                    std::to_string(options.calls) + " calls, list of " +
                    std::to_string(options.names);

  ScratchFolder folder("farplug-load");
  for (int n = 0; n < options.names; ++n) {
    char name[32];
    std::snprintf(name, sizeof name, "track%04d.mp3", n);
    folder.AddFile(name);
  }
  CurrentFolder current(folder.Path());
  const uint16_t port = FreePort();
  StoreSettings(1, port);
  StandInProcess player({"--no-vis", "--plugins", PluginsDir()});
  if (!player.Ready() || !WaitUntilServing(port)) {
    std::printf("the player did not start serving\n");
    return 2;
  }

  ResourceProbe probe(player.ProcessId());
  ProcessFigures figures;
  figures.process = "player with farplug";
  Latencies latencies;
  std::atomic<long> failures{0};
  std::vector<std::vector<std::string>> added(options.clients);
  std::vector<std::vector<std::string>> notes(options.clients);
  auto runAll = [&](const char* round, const Options& load) {
    std::vector<std::thread> clients;
    for (int id = 0; id < load.clients; ++id) {
      clients.emplace_back([&, round, id] {
        try {
          RunClient(port, round, id, load, latencies, failures, added[id], notes[id]);
        } catch (...) {
          ++failures;
          notes[id].push_back("client " + std::to_string(id) + " ended by an exception");
        }
      });
    }
    for (std::thread& t : clients) t.join();
  };
  // A first round of every kind of call from every client at once, so that what the first
  // calls set up and the most memory that many calls at once take are there before the start
  // figures; its files are checked with the others.
  runAll("w", {options.clients, std::max(20, options.calls / 20), options.names, options.mix});
  const long warmUpFailures = failures;
  latencies.Clear();
  figures.start = MeasureWhenIdle(probe);
  const auto typesAtStart = probe.KernelHandleTypes();
  runAll("c", options);

  // Every file added must reach the player whole, once.
  std::multiset<std::string> expected;
  for (const auto& list : added) expected.insert(list.begin(), list.end());
  std::map<std::string, int> seen;
  long unexpected = 0;
  auto readLog = [&] {
    seen.clear();
    unexpected = 0;
    for (const std::string& line : player.LogLines()) {
      if (line.rfind("event add ", 0) != 0) continue;
      const std::string path = line.substr(10);
      if (expected.count(path)) {
        ++seen[path];
      } else {
        ++unexpected;
      }
    }
    return seen.size() == expected.size();
  };
  WaitUntil(readLog, 120000);
  readLog();
  long lost = 0, twice = 0;
  for (const std::string& path : expected) {
    const auto found = seen.find(path);
    if (found == seen.end()) ++lost;
    if (found != seen.end() && found->second > 1) ++twice;
  }

  figures.end = MeasureWhenIdle(probe, figures.start);
  report.operations = static_cast<long>(options.clients) * options.calls;
  report.failures = failures + unexpected + twice;
  if (warmUpFailures) report.notes.push_back(std::to_string(warmUpFailures) + " in the warm-up");
  report.lost = lost;
  report.p50 = latencies.Percentile(50);
  report.p99 = latencies.Percentile(99);
  report.processes.push_back(figures);
  for (const auto& list : notes) report.notes.insert(report.notes.end(), list.begin(), list.end());
  if (unexpected) report.notes.push_back(std::to_string(unexpected) + " added files nobody sent");
  if (twice) report.notes.push_back(std::to_string(twice) + " added files arrived twice");
  const std::string growth = Growth(figures, kServerSlack);
  if (!growth.empty()) {
    report.notes.push_back("grew: " + growth);
    report.notes.push_back("handles by type: " +
                           HandleTypeChange(typesAtStart, probe.KernelHandleTypes()));
  }
  report.Print();
  if (player.Close() != 0) {
    std::printf("the player did not close cleanly\n");
    return 1;
  }
  return report.Passed(kServerSlack) ? 0 : 1;
}
