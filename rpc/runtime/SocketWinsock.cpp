// The socket operations over Winsock 2, for the Windows build.
#include "rpc/runtime/Socket.h"

#include "rpc/runtime/HostLookup.h"

#include <winsock2.h>
#include <ws2tcpip.h>

#include <algorithm>
#include <chrono>
#include <mutex>

namespace rpc {

namespace {

// Winsock is taken by this module's first socket and given back only by ReleaseNetwork: a static
// destructor would run inside DllMain in a plug-in, under the loader lock.
std::mutex winsockMutex;
bool winsockStarted = false;

void EnsureWinsock() {
  std::lock_guard<std::mutex> lock(winsockMutex);
  if (winsockStarted) return;
  WSADATA data;
  winsockStarted = WSAStartup(MAKEWORD(2, 2), &data) == 0;
}

SOCKET AsSocket(intptr_t handle) { return static_cast<SOCKET>(handle); }
HANDLE AsHandle(intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }

// How far a receive timeout already set may be from the one asked for before it is set again.
constexpr int kReceiveTimeoutSlack = 20;

void SetNoDelay(SOCKET s) {
  BOOL on = TRUE;
  setsockopt(s, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&on), sizeof on);
}

// Binds and listens; false with the Winsock error left for WSAGetLastError when either fails.
bool BindAndListen(SOCKET s, const sockaddr* address, int length, int backlog) {
  return bind(s, address, length) == 0 && listen(s, backlog) == 0;
}

SOCKET NewListeningSocket(int family) {
  SOCKET s = socket(family, SOCK_STREAM, IPPROTO_TCP);
  if (s == INVALID_SOCKET) return s;
  // Winsock's SO_REUSEADDR would let another process take over a live port; refuse sharing.
  BOOL on = TRUE;
  setsockopt(s, SOL_SOCKET, SO_EXCLUSIVEADDRUSE, reinterpret_cast<const char*>(&on), sizeof on);
  return s;
}

}  // namespace

bool WakeSignal::Open() {
  if (IsValid()) return true;
  // Manual reset: once set, it stays set for every later wait too.
  HANDLE event = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  if (event == nullptr) return false;
  readable_ = reinterpret_cast<intptr_t>(event);
  return true;
}

WakeSignal::~WakeSignal() {
  if (IsValid()) CloseHandle(AsHandle(readable_));
}

bool WakeSignal::IsValid() const { return readable_ != -1; }

void WakeSignal::Set() const {
  if (IsValid()) SetEvent(AsHandle(readable_));
}

Socket& Socket::operator=(Socket&& other) noexcept {
  if (this != &other) {
    Close();
    handle_ = other.handle_;
    nonBlocking_ = other.nonBlocking_;
    receiveTimeout_ = other.receiveTimeout_;
    readEvent_ = other.readEvent_;
    closeSeen_ = other.closeSeen_;
    other.handle_ = kInvalid;
    other.readEvent_ = kInvalid;
  }
  return *this;
}

Socket Socket::ListenTcp(uint16_t port, int backlog, ListenError& error) {
  EnsureWinsock();
  error = ListenError::kNone;
  // One dual-stack socket, so that "localhost" reaching ::1 first is answered at once. Windows
  // XP cannot clear IPV6_V6ONLY, and a machine may have no IPv6 at all: IPv4 alone as before,
  // as also when only the IPv6 side of the port is taken.
  SOCKET s6 = NewListeningSocket(AF_INET6);
  if (s6 != INVALID_SOCKET) {
    Socket owner(static_cast<intptr_t>(s6));
    DWORD off = 0;
    sockaddr_in6 address{};  // all zeros: the unspecified address
    address.sin6_family = AF_INET6;
    address.sin6_port = htons(port);
    if (setsockopt(s6, IPPROTO_IPV6, IPV6_V6ONLY, reinterpret_cast<const char*>(&off),
                   sizeof off) == 0 &&
        BindAndListen(s6, reinterpret_cast<sockaddr*>(&address), sizeof address, backlog)) {
      return owner;
    }
  }
  SOCKET s = NewListeningSocket(AF_INET);
  if (s == INVALID_SOCKET) {
    error = ListenError::kOther;
    return Socket();
  }
  Socket owner(static_cast<intptr_t>(s));
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_ANY);
  address.sin_port = htons(port);
  if (!BindAndListen(s, reinterpret_cast<sockaddr*>(&address), sizeof address, backlog)) {
    int code = WSAGetLastError();
    error = code == WSAEADDRINUSE || code == WSAEACCES ? ListenError::kAddressInUse
                                                        : ListenError::kOther;
    return Socket();
  }
  return owner;
}

Socket Socket::ConnectAddress(const HostAddress& address, int timeoutMilliseconds) {
  EnsureWinsock();
  SOCKET s = socket(address.family, SOCK_STREAM, address.protocol);
  if (s == INVALID_SOCKET) return Socket();
  Socket candidate(static_cast<intptr_t>(s));
  // Non-blocking for the connect only: a blocking one waits for the system's own time-out,
  // about 21 s for a host that does not answer.
  u_long on = 1;
  if (ioctlsocket(s, FIONBIO, &on) != 0) return Socket();
  if (connect(s, reinterpret_cast<const sockaddr*>(address.bytes.data()), address.length) != 0) {
    if (WSAGetLastError() != WSAEWOULDBLOCK) return Socket();
    fd_set writable, failed;
    FD_ZERO(&writable);
    FD_ZERO(&failed);
    FD_SET(s, &writable);
    FD_SET(s, &failed);  // Winsock reports a refused connect here, not as writable
    timeval timeout{timeoutMilliseconds / 1000, (timeoutMilliseconds % 1000) * 1000};
    int ready = select(0, nullptr, &writable, &failed, timeoutMilliseconds < 0 ? nullptr : &timeout);
    if (ready <= 0 || FD_ISSET(s, &failed) || !FD_ISSET(s, &writable)) return Socket();
  }
  u_long off = 0;
  if (ioctlsocket(s, FIONBIO, &off) != 0) return Socket();
  SetNoDelay(s);
  return candidate;
}

Socket::Wait Socket::WaitReadable(int timeoutMilliseconds) const {
  fd_set readable;
  FD_ZERO(&readable);
  FD_SET(AsSocket(handle_), &readable);
  timeval timeout{timeoutMilliseconds / 1000, (timeoutMilliseconds % 1000) * 1000};
  int ready = select(0, &readable, nullptr, nullptr, &timeout);
  if (ready == SOCKET_ERROR) return Wait::kError;
  return ready == 0 ? Wait::kTimeout : Wait::kReady;
}

// The server's waits: on an event that the socket reports to, not in select. Under Wine a thread
// waiting in select keeps Wine's server polling without pause until the wait ends, some two
// hundred times a call, which took most of a call's processor time; a wait on an event costs it
// nothing while it waits.
Socket::Wait Socket::WaitReadable(int timeoutMilliseconds, const WakeSignal& wake) const {
  using Clock = std::chrono::steady_clock;
  const SOCKET s = AsSocket(handle_);
  if (closeSeen_) return Wait::kReady;  // the close is reported once; what is left is read
  if (readEvent_ == kInvalid) {
    WSAEVENT event = WSACreateEvent();
    if (event == WSA_INVALID_EVENT) return Wait::kError;
    // A condition already true when the socket is registered is reported at once.
    if (WSAEventSelect(s, event, FD_READ | FD_ACCEPT | FD_CLOSE) != 0) {
      WSACloseEvent(event);
      return Wait::kError;
    }
    readEvent_ = reinterpret_cast<intptr_t>(event);
    nonBlocking_ = true;  // as WSAEventSelect leaves it
  }
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMilliseconds);
  const HANDLE handles[2] = {AsHandle(readEvent_), wake.IsValid() ? AsHandle(wake.readable_) : nullptr};
  for (;;) {
    DWORD limit = INFINITE;
    if (timeoutMilliseconds != kNoTimeout) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
      limit = static_cast<DWORD>(std::max<long long>(left.count(), 0));
    }
    const DWORD woken = WaitForMultipleObjects(wake.IsValid() ? 2 : 1, handles, FALSE, limit);
    if (woken == WAIT_TIMEOUT) return Wait::kTimeout;
    if (woken == WAIT_OBJECT_0 + 1) return Wait::kWoken;
    if (woken != WAIT_OBJECT_0) return Wait::kError;
    WSANETWORKEVENTS events{};
    if (WSAEnumNetworkEvents(s, AsHandle(readEvent_), &events) != 0) return Wait::kError;  // resets it
    if (events.lNetworkEvents & FD_CLOSE) closeSeen_ = true;
    // A read report may stand for bytes that a read has taken since; ReceiveAvailable tells.
    // (Asking here first how many bytes wait took one more trip to Wine's server a call.)
    if (events.lNetworkEvents & (FD_CLOSE | FD_ACCEPT | FD_READ)) return Wait::kReady;
  }
}

Socket Socket::Accept() const {
  SOCKET s = accept(AsSocket(handle_), nullptr, nullptr);
  if (s == INVALID_SOCKET) return Socket();
  Socket accepted(static_cast<intptr_t>(s));
  // A socket accepted from a listener that reports to an event inherits the registration and
  // the non-blocking mode: it starts as a plain blocking socket, as every other does.
  if (readEvent_ != kInvalid) {
    u_long off = 0;
    if (WSAEventSelect(s, nullptr, 0) != 0 || ioctlsocket(s, FIONBIO, &off) != 0) return Socket();
  }
  SetNoDelay(s);
  return accepted;
}

bool Socket::SendAll(const uint8_t* data, size_t size, int timeoutMilliseconds) const {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMilliseconds);
  const SOCKET s = AsSocket(handle_);
  // A blocking Winsock send waits until every byte is taken, however long the peer takes: what
  // a send without a timeout asks for, so such a send leaves a blocking socket blocking.
  if (!nonBlocking_ && timeoutMilliseconds == kNoTimeout) {
    while (size > 0) {
      const int chunk = size > 0x10000000 ? 0x10000000 : static_cast<int>(size);
      const int sent = send(s, reinterpret_cast<const char*>(data), chunk, 0);
      if (sent == SOCKET_ERROR) return false;
      data += sent;
      size -= static_cast<size_t>(sent);
    }
    return true;
  }
  if (!nonBlocking_) {
    u_long on = 1;
    if (ioctlsocket(s, FIONBIO, &on) != 0) return false;
    nonBlocking_ = true;
  }
  while (size > 0) {
    int chunk = size > 0x10000000 ? 0x10000000 : static_cast<int>(size);
    int sent = send(s, reinterpret_cast<const char*>(data), chunk, 0);
    if (sent == SOCKET_ERROR) {
      if (WSAGetLastError() != WSAEWOULDBLOCK) return false;
      timeval timeout{};
      timeval* limit = nullptr;
      if (timeoutMilliseconds != kNoTimeout) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) return false;
        timeout.tv_sec = static_cast<long>(left.count() / 1000);
        timeout.tv_usec = static_cast<long>(left.count() % 1000) * 1000;
        limit = &timeout;
      }
      fd_set writable;
      FD_ZERO(&writable);
      FD_SET(s, &writable);
      if (select(0, nullptr, &writable, nullptr, limit) == SOCKET_ERROR) return false;
      continue;
    }
    data += sent;
    size -= static_cast<size_t>(sent);
  }
  return true;
}

long Socket::Receive(uint8_t* buffer, size_t size) const {
  const SOCKET s = AsSocket(handle_);
  int chunk = size > 0x10000000 ? 0x10000000 : static_cast<int>(size);
  for (;;) {
    int received = recv(s, reinterpret_cast<char*>(buffer), chunk, 0);
    if (received != SOCKET_ERROR) return received;
    if (WSAGetLastError() != WSAEWOULDBLOCK) return -1;
    // Non-blocking since a SendAll: wait as a blocking recv would.
    fd_set readable;
    FD_ZERO(&readable);
    FD_SET(s, &readable);
    if (select(0, &readable, nullptr, nullptr, nullptr) == SOCKET_ERROR) return -1;
  }
}

long Socket::ReceiveAvailable(uint8_t* buffer, size_t size) const {
  const SOCKET s = AsSocket(handle_);
  if (!nonBlocking_) {
    u_long on = 1;
    if (ioctlsocket(s, FIONBIO, &on) != 0) return -1;
    nonBlocking_ = true;
  }
  const int chunk = size > 0x10000000 ? 0x10000000 : static_cast<int>(size);
  const int received = recv(s, reinterpret_cast<char*>(buffer), chunk, 0);
  if (received != SOCKET_ERROR) return received;
  return WSAGetLastError() == WSAEWOULDBLOCK ? kNothingYet : -1;
}

long Socket::ReceiveWithin(uint8_t* buffer, size_t size, int timeoutMilliseconds) const {
  // A socket made non-blocking, and a time already out (a receive timeout of 0 is none at all
  // to Winsock): a wait, then a read.
  if (nonBlocking_ || timeoutMilliseconds <= 0) {
    const Wait wait = WaitReadable(timeoutMilliseconds < 0 ? 0 : timeoutMilliseconds);
    if (wait == Wait::kTimeout) return kTimedOut;
    if (wait != Wait::kReady) return -1;
    return Receive(buffer, size);
  }
  // One blocking read with the system's receive timeout: under Wine a wait and then a read take
  // twice the trips to Wine's server of a blocking read (a wait alone takes five). The timeout
  // is set again only when it would end the read more than kReceiveTimeoutSlack later or
  // sooner than asked, since each setting is one more trip; a call's deadline moves a little
  // with every call.
  if (receiveTimeout_ == 0 || receiveTimeout_ > timeoutMilliseconds + kReceiveTimeoutSlack ||
      receiveTimeout_ < timeoutMilliseconds - kReceiveTimeoutSlack) {
    const DWORD timeout = static_cast<DWORD>(timeoutMilliseconds);
    if (setsockopt(AsSocket(handle_), SOL_SOCKET, SO_RCVTIMEO,
                   reinterpret_cast<const char*>(&timeout), sizeof timeout) != 0) {
      return -1;
    }
    receiveTimeout_ = timeoutMilliseconds;
  }
  const int chunk = size > 0x10000000 ? 0x10000000 : static_cast<int>(size);
  const int received = recv(AsSocket(handle_), reinterpret_cast<char*>(buffer), chunk, 0);
  if (received != SOCKET_ERROR) return received;
  return WSAGetLastError() == WSAETIMEDOUT ? kTimedOut : -1;
}

void Socket::Shutdown() const {
  if (IsValid()) shutdown(AsSocket(handle_), SD_BOTH);
}

uint16_t Socket::LocalPort() const {
  sockaddr_storage address{};
  int length = sizeof address;
  if (getsockname(AsSocket(handle_), reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    return 0;
  }
  if (address.ss_family == AF_INET6) {
    return ntohs(reinterpret_cast<sockaddr_in6*>(&address)->sin6_port);
  }
  return ntohs(reinterpret_cast<sockaddr_in*>(&address)->sin_port);
}

void Socket::ReleaseNetwork() {
  std::lock_guard<std::mutex> lock(winsockMutex);
  if (!winsockStarted) return;
  WSACleanup();
  winsockStarted = false;
}

void Socket::Close() {
  if (IsValid()) {
    closesocket(AsSocket(handle_));
    handle_ = kInvalid;
  }
  if (readEvent_ != kInvalid) {
    WSACloseEvent(AsHandle(readEvent_));
    readEvent_ = kInvalid;
  }
  closeSeen_ = false;
}

}  // namespace rpc
