// The finder's discovery socket over Winsock 2.
#include "tandemix/win32/DiscoveryFinder.h"

#include <mswsock.h>

#include "tandemix/core/DiscoveryMessage.h"
#include "tandemix/core/Ipv4Subnets.h"
#include "tandemix/win32/LocalInterfaces.h"

namespace {

// Timer id on the hidden window; when it fires, OnMessage calls Finish and the collection ends.
constexpr UINT_PTR kCollectTimer = 1;
// At most this many datagrams are read per notification, and Winsock notifies again while more are
// waiting.
constexpr int kReadsPerTurn = 16;
// A larger datagram fails with WSAEMSGSIZE and is skipped.
constexpr int kReceiveBuffer = 512;

// Tells this search's answers from a late one of an earlier search; not a secret.
uint32_t NewNonce() {
  // Mixes the performance counter, the process id and the tick count, so two searches, even from
  // two processes, seldom share a nonce.
  LARGE_INTEGER counter;
  QueryPerformanceCounter(&counter);
  uint64_t x = static_cast<uint64_t>(counter.QuadPart) ^
               (static_cast<uint64_t>(GetCurrentProcessId()) << 32) ^ GetTickCount();
  // splitmix64's finaliser: every input bit reaches every output bit.
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
  // Folds the high half into the low 32 bits that are returned.
  return static_cast<uint32_t>(x ^ (x >> 31));
}

}  // namespace

// The hidden window hands every message to OnMessage, socket notifications and WM_TIMER alike.
DiscoveryFinder::DiscoveryFinder()
    : window_([this](UINT message, WPARAM wParam, LPARAM lParam) { OnMessage(message, wParam, lParam); }) {}

// Cancel closes the socket and kills the timer, so neither outlives the finder.
DiscoveryFinder::~DiscoveryFinder() { Cancel(); }

int DiscoveryFinder::Start(u_short networkPort) {
  // A new search first ends any running one, dropping its results without calling OnDone.
  Cancel();
  SOCKET s = socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
  if (s == INVALID_SOCKET) return WSAGetLastError();
  const BOOL on = TRUE;
  // Turns off ICMP "port unreachable" reports, which would otherwise arrive as failed receives;
  // the call's result is not checked.
  BOOL reportReset = FALSE;
  DWORD unused = 0;
  WSAIoctl(s, SIO_UDP_CONNRESET, &reportReset, sizeof reportReset, nullptr, 0, &unused, nullptr,
           nullptr);
  sockaddr_in local = {};
  local.sin_family = AF_INET;
  // The port stays 0, so the system picks one, and answers come back to it.
  local.sin_addr.s_addr = htonl(INADDR_ANY);
  const UINT message = window_.NextSocketMessage();
  if (setsockopt(s, SOL_SOCKET, SO_BROADCAST, reinterpret_cast<const char*>(&on), sizeof on) != 0 ||
      bind(s, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0 ||
      WSAAsyncSelect(s, window_.Handle(), message, FD_READ) != 0 ||
      SetTimer(window_.Handle(), kCollectTimer, kCollectMs, nullptr) == 0) {
    const int error = WSAGetLastError();
    closesocket(s);
    return error != 0 ? error : WSAENOBUFS;
  }
  socket_ = s;
  message_ = message;
  const uint32_t nonce = NewNonce();
  // FoundServers is given the nonce so that it can tell this search's answers from late ones.
  found_ = std::make_unique<FoundServers>(nonce);
  const std::string query = EncodeDiscoveryQuery(nonce);
  for (const uint32_t broadcast : BroadcastTargets(ListIpv4Interfaces(s))) {
    sockaddr_in to = {};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(broadcast);
    // networkPort is stored as given, without htons, so the caller must pass it already in network
    // byte order.
    to.sin_port = networkPort;
    // A failed send to one broadcast address is ignored, and the remaining addresses are still
    // tried.
    sendto(s, query.data(), static_cast<int>(query.size()), 0,
           reinterpret_cast<const sockaddr*>(&to), sizeof to);
  }
  return 0;
}

void DiscoveryFinder::Cancel() {
  if (socket_ == INVALID_SOCKET) return;
  KillTimer(window_.Handle(), kCollectTimer);
  closesocket(socket_);
  socket_ = INVALID_SOCKET;
  found_.reset();
}

void DiscoveryFinder::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  // Notifications and timer ticks still queued after Cancel are ignored.
  if (socket_ == INVALID_SOCKET) return;
  if (message == WM_TIMER) {
    if (wParam == kCollectTimer) Finish();
    return;
  }
  if (message == message_ && static_cast<SOCKET>(wParam) == socket_ &&
      WSAGETSELECTEVENT(lParam) == FD_READ) {
    ReceiveSome();
  }
}

void DiscoveryFinder::ReceiveSome() {
  for (int turn = 0; turn < kReadsPerTurn; ++turn) {
    char datagram[kReceiveBuffer];
    sockaddr_in from = {};
    int fromSize = sizeof from;
    const int size = recvfrom(socket_, datagram, sizeof datagram, 0,
                              reinterpret_cast<sockaddr*>(&from), &fromSize);
    if (size == SOCKET_ERROR) {
      const int error = WSAGetLastError();
      // A cut datagram or a late ICMP report moves on to the next read. Any other error, including
      // an empty queue, ends this turn.
      if (error == WSAEMSGSIZE || error == WSAECONNRESET) continue;
      return;
    }
    // A sender address that is not a full IPv4 address is skipped.
    if (fromSize < static_cast<int>(sizeof from) || from.sin_family != AF_INET) continue;
    // FoundServers judges the datagram against its nonce; the sender's address is passed in host
    // byte order.
    found_->Add(reinterpret_cast<const uint8_t*>(datagram), static_cast<size_t>(size),
                ntohl(from.sin_addr.s_addr));
  }
}

void DiscoveryFinder::Finish() {
  // The results are taken out first, because Cancel resets found_.
  std::vector<FoundServer> servers = found_->ByName();
  Cancel();
  // Last: the handler may start the next search.
  if (OnDone) OnDone(std::move(servers));
}
