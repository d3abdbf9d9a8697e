// The socket operations over Winsock 2, for the Windows build.
#include "Socket.h"

#include <winsock2.h>
#include <ws2tcpip.h>

#include <chrono>

namespace rpc {

namespace {

// Winsock must be started once per process before any socket call; the static lives until exit.
class WinsockSession {
 public:
  WinsockSession() {
    WSADATA data;
    started_ = WSAStartup(MAKEWORD(2, 2), &data) == 0;
  }
  ~WinsockSession() {
    if (started_) WSACleanup();
  }
  WinsockSession(const WinsockSession&) = delete;
  WinsockSession& operator=(const WinsockSession&) = delete;

 private:
  bool started_ = false;
};

void EnsureWinsock() { static WinsockSession session; }

SOCKET AsSocket(intptr_t handle) { return static_cast<SOCKET>(handle); }

void SetNoDelay(SOCKET s) {
  BOOL on = TRUE;
  setsockopt(s, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&on), sizeof on);
}

}  // namespace

Socket& Socket::operator=(Socket&& other) noexcept {
  if (this != &other) {
    Close();
    handle_ = other.handle_;
    other.handle_ = kInvalid;
  }
  return *this;
}

Socket Socket::ListenTcp(uint16_t port, int backlog, ListenError& error) {
  EnsureWinsock();
  error = ListenError::kOther;
  SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  if (s == INVALID_SOCKET) return Socket();
  Socket owner(static_cast<intptr_t>(s));
  // Winsock's SO_REUSEADDR would let another process take over a live port; refuse sharing.
  BOOL on = TRUE;
  setsockopt(s, SOL_SOCKET, SO_EXCLUSIVEADDRUSE, reinterpret_cast<const char*>(&on), sizeof on);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_ANY);
  address.sin_port = htons(port);
  if (bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    int code = WSAGetLastError();
    if (code == WSAEADDRINUSE || code == WSAEACCES) error = ListenError::kAddressInUse;
    return Socket();
  }
  if (listen(s, backlog) != 0) return Socket();
  error = ListenError::kNone;
  return owner;
}

Socket Socket::ConnectTcp(const std::string& host, uint16_t port) {
  EnsureWinsock();
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_protocol = IPPROTO_TCP;
  addrinfo* found = nullptr;
  std::string service = std::to_string(port);
  if (getaddrinfo(host.c_str(), service.c_str(), &hints, &found) != 0) return Socket();
  Socket connected;
  for (addrinfo* entry = found; entry != nullptr; entry = entry->ai_next) {
    SOCKET s = socket(entry->ai_family, entry->ai_socktype, entry->ai_protocol);
    if (s == INVALID_SOCKET) continue;
    Socket candidate(static_cast<intptr_t>(s));
    if (connect(s, entry->ai_addr, static_cast<int>(entry->ai_addrlen)) == 0) {
      SetNoDelay(s);
      connected = std::move(candidate);
      break;
    }
  }
  freeaddrinfo(found);
  return connected;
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

Socket Socket::Accept() const {
  SOCKET s = accept(AsSocket(handle_), nullptr, nullptr);
  if (s == INVALID_SOCKET) return Socket();
  SetNoDelay(s);
  return Socket(static_cast<intptr_t>(s));
}

// A blocking Winsock send waits until every byte is taken, however long the peer takes; the
// socket is non-blocking only for the length of one SendAll so Receive keeps its blocking form.
class NonBlockingScope {
 public:
  explicit NonBlockingScope(SOCKET s) : socket_(s) {
    u_long on = 1;
    ok_ = ioctlsocket(socket_, FIONBIO, &on) == 0;
  }
  ~NonBlockingScope() {
    u_long off = 0;
    if (ok_) ioctlsocket(socket_, FIONBIO, &off);
  }
  NonBlockingScope(const NonBlockingScope&) = delete;
  NonBlockingScope& operator=(const NonBlockingScope&) = delete;
  bool Ok() const { return ok_; }

 private:
  SOCKET socket_;
  bool ok_ = false;
};

bool Socket::SendAll(const uint8_t* data, size_t size, int timeoutMilliseconds) const {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMilliseconds);
  const SOCKET s = AsSocket(handle_);
  NonBlockingScope nonBlocking(s);
  if (!nonBlocking.Ok()) return false;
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
  int chunk = size > 0x10000000 ? 0x10000000 : static_cast<int>(size);
  int received = recv(AsSocket(handle_), reinterpret_cast<char*>(buffer), chunk, 0);
  return received == SOCKET_ERROR ? -1 : received;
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

void Socket::Close() {
  if (IsValid()) {
    closesocket(AsSocket(handle_));
    handle_ = kInvalid;
  }
}

}  // namespace rpc
