// Load generator for the RemoteControl benchmark, on our client runtime: CLIENTS threads, each with
// a binding of its own (as so many remote controls), call one procedure back to back for SECONDS.
// Usage: rpc_bench HOST PORT PROCEDURE(0|1) CLIENTS SECONDS [NAMES]
// Prints "calls_per_second R median_us M p99_us P failed F"; with NAMES, a file list that does not
// hold that many names counts as failed.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "rpc/protocol/RemoteControl.h"
#include "rpc/runtime/RemoteControlClient.h"
#include "rpc/runtime/RpcClient.h"

namespace {

using Clock = std::chrono::steady_clock;

// One call; false when the answer is not the one the benchmark's servers give.
bool OneCall(remote::RemoteControlClient& client, rpc::RpcBinding& binding, int procedure, int names) {
  if (procedure == 0) return client.RemoteSendMessage(1024, 0, 104) == 1024 * 31 + 104;
  remote::RemoteFileList list;
  const uint32_t status = client.RemoteGetFileList(binding, &list);
  int lines = 0;
  if (list.fileNames != nullptr) {
    for (uint32_t i = 0; i < list.bufferSize && list.fileNames[i] != 0; ++i) lines += list.fileNames[i] == '\n';
  }
  remote::RemoteFree(list.fileNames);
  return status == remote::kFileListComplete && (names < 0 || lines == names);
}

double Percentile(std::vector<double>& all, double fraction) {
  const size_t at = std::min(all.size() - 1, static_cast<size_t>(fraction * all.size()));
  std::nth_element(all.begin(), all.begin() + at, all.end());
  return all[at];
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 6) {
    std::fprintf(stderr, "usage: rpc_bench HOST PORT PROCEDURE CLIENTS SECONDS [NAMES]\n");
    return 2;
  }
  const std::string host = argv[1];
  const std::string port = argv[2];
  const int procedure = std::atoi(argv[3]);
  const int clients = std::atoi(argv[4]);
  const double duration = std::atof(argv[5]);
  const int names = argc > 6 ? std::atoi(argv[6]) : -1;

  std::vector<std::vector<double>> latencies(clients);
  std::vector<int> failures(clients, 0);
  std::vector<rpc::RpcBinding> bindings(clients);
  std::string text;
  rpc::StringBindingCompose("", "ncacn_ip_tcp", host, port, "", text);
  for (auto& binding : bindings) {
    rpc::BindingFromStringBinding(text, binding);
    // Connect and bind before timing starts.
    remote::RemoteControlClient warm(binding);
    try {
      for (int i = 0; i < 20; ++i) OneCall(warm, binding, procedure, names);
    } catch (const rpc::RpcException& e) {
      std::printf("warm-up failed: status %u\n", static_cast<unsigned>(e.Status()));
      return 1;
    }
  }

  const Clock::time_point start = Clock::now();
  const Clock::time_point deadline =
      start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(duration));
  std::vector<std::thread> threads;
  for (int c = 0; c < clients; ++c) {
    threads.emplace_back([&, c] {
      remote::RemoteControlClient client(bindings[c]);
      latencies[c].reserve(200000);
      while (Clock::now() < deadline) {
        const Clock::time_point before = Clock::now();
        try {
          if (!OneCall(client, bindings[c], procedure, names)) ++failures[c];
        } catch (const rpc::RpcException&) {
          ++failures[c];
        }
        latencies[c].push_back(std::chrono::duration<double, std::micro>(Clock::now() - before).count());
      }
    });
  }
  for (auto& thread : threads) thread.join();
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();

  std::vector<double> all;
  for (const auto& one : latencies) all.insert(all.end(), one.begin(), one.end());
  int failed = 0;
  for (int f : failures) failed += f;
  if (all.empty()) return 1;
  const double median = Percentile(all, 0.5);
  const double p99 = Percentile(all, 0.99);
  std::printf("calls_per_second %.1f median_us %.1f p99_us %.1f failed %d\n", all.size() / seconds,
              median, p99, failed);
  return failed == 0 ? 0 : 1;
}
