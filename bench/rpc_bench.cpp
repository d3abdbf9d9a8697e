// Load generator for the RemoteControl benchmark: CLIENTS threads, each with its own binding,
// call one procedure back to back for SECONDS; prints calls per second and the median call time.
// Usage: rpc_bench HOST PORT PROCEDURE(0|1) CLIENTS SECONDS
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "RemoteControl.h"
#include "RemoteControlClient.h"
#include "RpcClient.h"

namespace {

using Clock = std::chrono::steady_clock;

// Issues one call of the chosen procedure, and any number other than 0 means the file list. Return
// values are not checked, so only an RpcException marks a call failed.
void OneCall(remote::RemoteControlClient& client, rpc::RpcBinding& binding, int procedure) {
  if (procedure == 0) {
    client.RemoteSendMessage(1024, 0, 104);
  } else {
    remote::RemoteFileList list;
    client.RemoteGetFileList(binding, &list);
    remote::RemoteFree(list.fileNames);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 6) {
    std::fprintf(stderr, "usage: rpc_bench HOST PORT PROCEDURE CLIENTS SECONDS\n");
    return 2;
  }
  const std::string host = argv[1];
  const std::string port = argv[2];
  const int procedure = std::atoi(argv[3]);
  const int clients = std::atoi(argv[4]);
  const double duration = std::atof(argv[5]);

  // Each thread writes only its own slot of latencies and failures, so threads share no counters
  // and need no lock; main reads them only after join.
  std::vector<std::vector<double>> latencies(clients);
  std::vector<int> failures(clients, 0);
  std::vector<rpc::RpcBinding> bindings(clients);
  std::string text;
  // One string binding serves every client, and each binding is built from it, so every client
  // gets a connection of its own.
  rpc::StringBindingCompose("", "ncacn_ip_tcp", host, port, "", text);
  for (auto& binding : bindings) {
    rpc::BindingFromStringBinding(text, binding);
    // Connect and bind before timing starts.
    remote::RemoteControlClient warm(binding);
    // Twenty calls per binding before the clock starts keep connection setup out of the timed
    // figures.
    for (int i = 0; i < 20; ++i) OneCall(warm, binding, procedure);
  }

  Clock::time_point start = Clock::now();
  // Turns a fractional SECONDS such as 2.5 into the clock's own duration type.
  Clock::time_point deadline =
      start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(duration));
  std::vector<std::thread> threads;
  for (int c = 0; c < clients; ++c) {
    threads.emplace_back([&, c] {
      remote::RemoteControlClient client(bindings[c]);
      // The deadline is checked before each call, so a call begun just before it ends late;
      // seconds, taken after join, includes that overrun.
      while (Clock::now() < deadline) {
        Clock::time_point before = Clock::now();
        try {
          OneCall(client, bindings[c], procedure);
        } catch (const rpc::RpcException&) {
          ++failures[c];
        }
        // Failed calls record a latency too, so calls_per_second counts them.
        latencies[c].push_back(std::chrono::duration<double, std::micro>(Clock::now() - before).count());
      }
    });
  }
  for (auto& thread : threads) thread.join();
  double seconds = std::chrono::duration<double>(Clock::now() - start).count();

  std::vector<double> all;
  for (const auto& one : latencies) all.insert(all.end(), one.begin(), one.end());
  // Places the median at index size/2: with 5 samples index 2, the middle one; with 4, index 2,
  // the upper of the two middle ones.
  std::nth_element(all.begin(), all.begin() + all.size() / 2, all.end());
  int failed = 0;
  for (int f : failures) failed += f;
  std::printf("calls_per_second %.1f median_us %.1f failed %d\n", all.size() / seconds,
              all[all.size() / 2], failed);
  return failed == 0 ? 0 : 1;
}
