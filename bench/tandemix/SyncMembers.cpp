// Raw sync members outside Wine for the fan-out benchmark (Linux): connects MEMBERS connections to
// each port in turn (Tandemix's server, then sync_fanout's bare groups), then stamps every byte
// that arrives with the monotonic raw clock, the clock Wine's performance counter reads. One thread
// waits on all connections at once, so that a crowd of members costs the machine one waiting
// thread rather than hundreds.
//   sync_members MEMBERS ROUNDS PORT...   prints "GROUP INDEX NANOSECONDS" a byte, GROUP the port's place
//   sync_members floor COUNT                               one raw write-to-read on loopback
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

int64_t Now() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC_RAW, &t);
  return static_cast<int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec;
}

int Connect(uint16_t port) {
  sockaddr_in address = {};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(port);
  for (int attempt = 0; attempt < 100; ++attempt) {
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    if (connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) return s;
    close(s);
    usleep(100000);
  }
  return -1;
}

struct Receipt {
  int group;
  int index;
  int64_t at;
};

int Members(const std::vector<uint16_t>& ports, int members, int rounds) {
  const int poll = epoll_create1(0);
  std::vector<int> sockets;
  for (size_t group = 0; group < ports.size(); ++group) {
    for (int i = 0; i < members; ++i) {
      const int s = Connect(ports[group]);
      if (s < 0) {
        std::fprintf(stderr, "members: cannot connect\n");
        return 1;
      }
      epoll_event event = {};
      event.events = EPOLLIN;
      event.data.u32 = static_cast<uint32_t>(sockets.size());
      epoll_ctl(poll, EPOLL_CTL_ADD, s, &event);
      sockets.push_back(s);
      // Tandemix accepts from its window thread a few at a time; its backlog is short.
      if (group == 0) usleep(3000);
    }
  }
  std::fprintf(stderr, "members: %zu connected\n", sockets.size());
  std::vector<Receipt> receipts;
  receipts.reserve(sockets.size() * static_cast<size_t>(rounds));
  std::vector<int> received(sockets.size(), 0);
  size_t done = 0;
  std::vector<epoll_event> events(sockets.size());
  char bytes[64];
  while (done < sockets.size()) {
    const int ready = epoll_wait(poll, events.data(), static_cast<int>(events.size()), 120000);
    if (ready <= 0) break;
    for (int e = 0; e < ready; ++e) {
      const uint32_t k = events[e].data.u32;
      const int64_t at = Now();
      const ssize_t got = recv(sockets[k], bytes, sizeof bytes, 0);
      if (got <= 0) {
        epoll_ctl(poll, EPOLL_CTL_DEL, sockets[k], nullptr);
        if (received[k] < rounds) ++done;
        received[k] = rounds;
        continue;
      }
      for (ssize_t b = 0; b < got && received[k] < rounds; ++b) {
        receipts.push_back({static_cast<int>(k) / members, static_cast<int>(k) % members, at});
        if (++received[k] == rounds) ++done;
      }
    }
  }
  for (const Receipt& r : receipts) std::printf("%d %d %lld\n", r.group, r.index, static_cast<long long>(r.at));
  for (const int s : sockets) close(s);
  return done == sockets.size() ? 0 : 1;
}

// One byte written, then read on the other end of a loopback connection, COUNT times.
int Floor(int count) {
  const int listener = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address = {};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  if (bind(listener, reinterpret_cast<sockaddr*>(&address), size) != 0 || listen(listener, 1) != 0 ||
      getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
    return 1;
  }
  const int writer = socket(AF_INET, SOCK_STREAM, 0);
  if (connect(writer, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) return 1;
  const int reader = accept(listener, nullptr, nullptr);
  std::vector<int64_t> times;
  char byte = '3';
  for (int i = 0; i < count; ++i) {
    usleep(20000);
    const int64_t start = Now();
    if (send(writer, &byte, 1, 0) != 1 || recv(reader, &byte, 1, 0) != 1) return 1;
    times.push_back(Now() - start);
  }
  std::sort(times.begin(), times.end());
  std::printf("floor %lld %lld %lld\n", static_cast<long long>(times[times.size() / 2]),
              static_cast<long long>(times.front()), static_cast<long long>(times.back()));
  close(reader);
  close(writer);
  close(listener);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && !std::strcmp(argv[1], "floor")) return Floor(std::atoi(argv[2]));
  if (argc >= 4) {
    std::vector<uint16_t> ports;
    for (int i = 3; i < argc; ++i) ports.push_back(static_cast<uint16_t>(std::atoi(argv[i])));
    return Members(ports, std::atoi(argv[1]), std::atoi(argv[2]));
  }
  std::fprintf(stderr, "usage: sync_members MEMBERS ROUNDS PORT... | floor COUNT\n");
  return 2;
}
