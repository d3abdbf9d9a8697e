// Connects address by address: the remembered one first, then a fresh lookup's.
#include "rpc/runtime/HostConnect.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <vector>

namespace rpc {

// Family and length are compared first, so memcmp reads only the `length` bytes that both
// addresses hold; bytes past the length never count.
bool SameAddress(const HostAddress& a, const HostAddress& b) {
  return a.family == b.family && a.length == b.length &&
         std::memcmp(a.bytes.data(), b.bytes.data(), static_cast<size_t>(a.length)) == 0;
}

Socket HostConnector::Connect(const ConnectLimits& limits) {
  // A remembered address is tried with no name lookup at all, so a live server costs one connect.
  if (last_) {
    Socket socket = Socket::ConnectAddress(*last_, limits.addressMilliseconds);
    if (socket.IsValid()) return socket;
  }
  const auto lookupDeadline =
      std::chrono::steady_clock::now() + std::chrono::milliseconds(limits.lookupMilliseconds);
  std::vector<HostAddress> addresses = LookUpHost(host_, port_, lookupDeadline);
  size_t tried = 0;
  for (const HostAddress& address : addresses) {
    if (tried >= limits.maxAddresses) break;
    // The remembered address already failed above, so it is skipped, and it does not count toward
    // maxAddresses: with a limit of 4 and a lookup giving [last, A, B, C, D, E], A to D are tried.
    if (last_ && SameAddress(address, *last_)) continue;
    ++tried;
    Socket socket = Socket::ConnectAddress(address, limits.addressMilliseconds);
    if (socket.IsValid()) {
      // Kept for the next Connect; after a failed round the old address stays as it was.
      last_ = address;
      return socket;
    }
  }
  return Socket();
}

// The lookup and every address share one timeout here.
Socket Socket::ConnectTcp(const std::string& host, uint16_t port, int timeoutMilliseconds) {
  const ConnectDeadline deadline(timeoutMilliseconds);
  // The lookup and each connect draw on one deadline, so a slow lookup leaves less time for the
  // addresses; a negative timeout gives -1 to every connect.
  for (const HostAddress& address : LookUpHost(host, port, deadline.At())) {
    Socket socket = ConnectAddress(address, deadline.MillisecondsLeft());
    if (socket.IsValid()) return socket;
  }
  return Socket();
}

}  // namespace rpc
