// Finding a host's TCP addresses within a deadline: the system's lookup runs on a thread of its own.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace rpc {

// A connect's deadline from a timeout in milliseconds; a negative timeout means none.
class ConnectDeadline {
 public:
  using Clock = std::chrono::steady_clock;
  explicit ConnectDeadline(int timeoutMilliseconds)
      : none_(timeoutMilliseconds < 0),
        at_(none_ ? Clock::time_point::max()
                  : Clock::now() + std::chrono::milliseconds(timeoutMilliseconds)) {}
  Clock::time_point At() const { return at_; }
  // -1 for no deadline, otherwise what is left, never below 0.
  int MillisecondsLeft() const {
    if (none_) return -1;
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(at_ - Clock::now()).count();
    return left < 0 ? 0 : static_cast<int>(left);
  }

 private:
  bool none_;
  Clock::time_point at_;
};

// One address to connect to, as the system's lookup gives it (a sockaddr and its length).
struct HostAddress {
  int family = 0;
  int protocol = 0;
  std::array<uint8_t, 128> bytes{};
  int length = 0;
};

// A lookup that may take as long as the name service does.
using HostLookupFunction = std::vector<HostAddress> (*)(const std::string& host, uint16_t port);

// getaddrinfo for TCP, every family; the network must already be started.
std::vector<HostAddress> SystemHostLookup(const std::string& host, uint16_t port);

// The lookup that LookUpHost uses for names; tests put a slow one in place. Returns the old one.
HostLookupFunction SetHostLookup(HostLookupFunction lookup);

// At most this many lookups left behind by their callers may still be running; while they
// are, LookUpHost starts no new one and finds nothing.
constexpr int kMaxLookupsLeftBehind = 4;

// Lookups running now, left behind or not.
int HostLookupsRunning();

// The addresses of `host`, or none when it has none or they were not found by the deadline.
// Dotted and colon addresses are read at once; names are looked up on a thread that the
// caller leaves behind at the deadline, to finish on its own. The time point's maximum waits
// for as long as the lookup takes.
std::vector<HostAddress> LookUpHost(const std::string& host, uint16_t port,
                                    std::chrono::steady_clock::time_point deadline);

}  // namespace rpc
