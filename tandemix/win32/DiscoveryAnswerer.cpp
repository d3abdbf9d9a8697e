// The server's discovery socket over Winsock 2.
#include "tandemix/win32/DiscoveryAnswerer.h"

#include <mswsock.h>

#include "tandemix/core/DiscoveryName.h"
#include "tandemix/win32/LocalInterfaces.h"

namespace {

// Datagrams read per notification; Winsock notifies again while more are waiting, so a flood
// never holds the window thread for long.
constexpr int kReadsPerTurn = 16;
// A query is 9 bytes; anything that does not fit is no query and is dropped as it is cut.
constexpr int kReceiveBuffer = 512;

// The answer limit's clock. GetTickCount moves in steps of up to 16 ms, and a second of such
// ticks can be 984 ms long: one more answer in a true second.
uint32_t Milliseconds() {
  LARGE_INTEGER frequency, counter;
  if (!QueryPerformanceFrequency(&frequency) || !QueryPerformanceCounter(&counter) ||
      frequency.QuadPart <= 0) {
    return GetTickCount();
  }
  const int64_t seconds = counter.QuadPart / frequency.QuadPart;
  const int64_t rest = counter.QuadPart % frequency.QuadPart;
  return static_cast<uint32_t>(seconds * 1000 + rest * 1000 / frequency.QuadPart);
}

}  // namespace

DiscoveryAnswerer::DiscoveryAnswerer(Members members)
    : members_(std::move(members)),
      window_([this](UINT message, WPARAM wParam, LPARAM lParam) { OnMessage(message, wParam, lParam); }) {}

DiscoveryAnswerer::~DiscoveryAnswerer() { Close(); }

int DiscoveryAnswerer::Open(unsigned short port) {
  Close();
  SOCKET s = socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
  if (s == INVALID_SOCKET) return WSAGetLastError();
  // Windows reports an ICMP "port unreachable" for an earlier answer as a failed receive on
  // this socket (a finder that closed before its answer came); it is no concern of ours.
  BOOL reportReset = FALSE;
  DWORD unused = 0;
  WSAIoctl(s, SIO_UDP_CONNRESET, &reportReset, sizeof reportReset, nullptr, 0, &unused, nullptr,
           nullptr);
  sockaddr_in address = {};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_ANY);
  address.sin_port = htons(port);
  const UINT message = window_.NextSocketMessage();
  if (bind(s, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
      WSAAsyncSelect(s, window_.Handle(), message, FD_READ) != 0) {
    const int error = WSAGetLastError();
    closesocket(s);
    return error;
  }
  socket_ = s;
  message_ = message;
  port_ = port;
  responder_.SetSubnets(LocalSubnets(ListIpv4Interfaces(s)));
  facts_.port = port;
  facts_.name = DiscoveryName(ComputerName(), SystemCodePageCharacters());
  return 0;
}

void DiscoveryAnswerer::Close() {
  if (socket_ != INVALID_SOCKET) closesocket(socket_);
  socket_ = INVALID_SOCKET;
  port_ = 0;
}

void DiscoveryAnswerer::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  // A closed socket's notifications may still be queued: only the open one's count.
  if (socket_ == INVALID_SOCKET || message != message_ || static_cast<SOCKET>(wParam) != socket_) {
    return;
  }
  if (WSAGETSELECTEVENT(lParam) == FD_READ) ReceiveSome();
}

void DiscoveryAnswerer::ReceiveSome() {
  for (int turn = 0; turn < kReadsPerTurn && socket_ != INVALID_SOCKET; ++turn) {
    char datagram[kReceiveBuffer];
    sockaddr_in from = {};
    int fromSize = sizeof from;
    const int size = recvfrom(socket_, datagram, sizeof datagram, 0,
                              reinterpret_cast<sockaddr*>(&from), &fromSize);
    if (size == SOCKET_ERROR) {
      const int error = WSAGetLastError();
      if (error == WSAEMSGSIZE || error == WSAECONNRESET) continue;  // cut, or a late ICMP
      return;  // nothing waiting, or a failure the next notification may not repeat
    }
    if (fromSize < static_cast<int>(sizeof from) || from.sin_family != AF_INET) continue;
    facts_.members = members_ ? members_() : 0;
    const auto answer = responder_.Respond(reinterpret_cast<const uint8_t*>(datagram),
                                           static_cast<size_t>(size), ntohl(from.sin_addr.s_addr),
                                           ntohs(from.sin_port), Milliseconds(), facts_);
    if (!answer) continue;
    // A full send buffer drops the answer, as the network might.
    sendto(socket_, answer->data(), static_cast<int>(answer->size()), 0,
           reinterpret_cast<const sockaddr*>(&from), sizeof from);
    responder_.Sent(Milliseconds());
  }
}
