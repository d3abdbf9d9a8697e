// Load generator for the RemoteControl benchmark, on our client runtime: CLIENTS threads, each with
// a binding of its own (as so many remote controls), call one procedure back to back for SECONDS.
// Usage: rpc_bench HOST PORT PROCEDURE(0|1) CLIENTS SECONDS [NAMES [bare]]
// Prints "calls_per_second R median_us M p99_us P failed F cpu_us_per_call C" (C: this process's
// processor time a call, every thread, user and kernel); with NAMES, a file list that does not
// hold that many names counts as failed (-1: any list). With "bare", no runtime at all: each
// thread binds once, then writes the same encoded request and reads until the reply's last
// fragment, one blocking recv after another: the least any client can do for a call, and so the
// floor that the server and the machine set under every client.
#include <winsock2.h>
#include <windows.h>
#include <ws2tcpip.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "rpc/protocol/ClientAssociation.h"
#include "rpc/protocol/RemoteControl.h"
#include "rpc/protocol/RemoteControlNdr.h"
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

// The bare client of one thread: a connected socket, bound, and the request's bytes.
class BareClient {
 public:
  BareClient(const std::string& host, const std::string& port, int procedure) {
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(host.c_str(), port.c_str(), &hints, &found) != 0) return;
    socket_ = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (connect(socket_, found->ai_addr, static_cast<int>(found->ai_addrlen)) != 0) {
      closesocket(socket_);
      socket_ = INVALID_SOCKET;
    }
    freeaddrinfo(found);
    if (socket_ == INVALID_SOCKET) return;
    BOOL on = TRUE;
    setsockopt(socket_, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&on), sizeof on);
    rpc::ClientAssociation association(remote::RemoteControlInterface(), rpc::kDefaultFragmentSize,
                                       rpc::kLocalDataRepresentation);
    const std::vector<uint8_t> bind = association.EncodeBind(1);
    if (!SendAll(bind) || !ReadPdus(rpc::PduType::kBindAck)) {
      closesocket(socket_);
      socket_ = INVALID_SOCKET;
      return;
    }
    const std::vector<uint8_t> stub =
        procedure == 0 ? remote::EncodeSendMessageRequest({1024, 0, 104}) : std::vector<uint8_t>();
    for (const auto& fragment : association.EncodeCall(
             2, procedure == 0 ? remote::kRemoteSendMessage : remote::kRemoteGetFileList, stub)) {
      request_.insert(request_.end(), fragment.begin(), fragment.end());
    }
  }
  ~BareClient() {
    if (socket_ != INVALID_SOCKET) closesocket(socket_);
  }
  bool Ready() const { return socket_ != INVALID_SOCKET; }
  // One call: the request out, then reads until a fragment with the last flag is whole; a fault
  // or anything but a response fails it.
  bool Call() { return SendAll(request_) && ReadPdus(rpc::PduType::kResponse); }

 private:
  bool SendAll(const std::vector<uint8_t>& bytes) {
    for (size_t at = 0; at < bytes.size();) {
      const int sent = send(socket_, reinterpret_cast<const char*>(bytes.data() + at),
                            static_cast<int>(bytes.size() - at), 0);
      if (sent <= 0) return false;
      at += static_cast<size_t>(sent);
    }
    return true;
  }
  bool ReadPdus(rpc::PduType expected) {
    size_t have = 0;
    size_t start = 0;  // the fragment being read
    for (;;) {
      while (have - start >= rpc::kHeaderSize) {
        const size_t length = buffer_[start + 8] | buffer_[start + 9] << 8;
        if (length < rpc::kHeaderSize || buffer_[start + 2] != static_cast<uint8_t>(expected)) {
          return false;
        }
        if (have - start < length) break;
        const bool last = (buffer_[start + 3] & rpc::kPfcLastFrag) != 0;
        start += length;
        if (last) return true;
      }
      if (buffer_.size() - have < 65536) buffer_.resize(have + 65536);
      const int got = recv(socket_, reinterpret_cast<char*>(buffer_.data() + have),
                           static_cast<int>(buffer_.size() - have), 0);
      if (got <= 0) return false;
      have += static_cast<size_t>(got);
    }
  }

  SOCKET socket_ = INVALID_SOCKET;
  std::vector<uint8_t> request_;
  std::vector<uint8_t> buffer_;
};

// Processor time of this process so far, every thread, user and kernel.
double ProcessCpuMicroseconds() {
  FILETIME created, exited, kernel, user;
  if (!GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user)) return 0;
  const auto us = [](const FILETIME& t) {
    return static_cast<double>((static_cast<uint64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime) / 10;
  };
  return us(kernel) + us(user);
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
  const bool bare = argc > 7 && std::string(argv[7]) == "bare";

  std::vector<std::vector<double>> latencies(clients);
  std::vector<int> failures(clients, 0);
  std::vector<rpc::RpcBinding> bindings(clients);
  std::vector<std::unique_ptr<BareClient>> bareClients(clients);
  if (bare) {
    WSADATA data;
    WSAStartup(MAKEWORD(2, 2), &data);
    for (auto& client : bareClients) {
      client = std::make_unique<BareClient>(host, port, procedure);
      if (!client->Ready()) {
        std::printf("warm-up failed: the bare client could not bind\n");
        return 1;
      }
      for (int i = 0; i < 20; ++i) client->Call();
    }
  }
  std::string text;
  rpc::StringBindingCompose("", "ncacn_ip_tcp", host, port, "", text);
  for (auto& binding : bindings) {
    if (bare) break;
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

  const double cpuBefore = ProcessCpuMicroseconds();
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
          if (bare ? !bareClients[c]->Call() : !OneCall(client, bindings[c], procedure, names)) {
            ++failures[c];
          }
        } catch (const rpc::RpcException&) {
          ++failures[c];
        }
        latencies[c].push_back(std::chrono::duration<double, std::micro>(Clock::now() - before).count());
      }
    });
  }
  for (auto& thread : threads) thread.join();
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  const double cpu = ProcessCpuMicroseconds() - cpuBefore;

  std::vector<double> all;
  for (const auto& one : latencies) all.insert(all.end(), one.begin(), one.end());
  int failed = 0;
  for (int f : failures) failed += f;
  if (all.empty()) return 1;
  const double median = Percentile(all, 0.5);
  const double p99 = Percentile(all, 0.99);
  std::printf("calls_per_second %.1f median_us %.1f p99_us %.1f failed %d cpu_us_per_call %.1f\n",
              all.size() / seconds, median, p99, failed, cpu / static_cast<double>(all.size()));
  return failed == 0 ? 0 : 1;
}
