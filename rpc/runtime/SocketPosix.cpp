// The socket operations over BSD sockets, for the native build.
#include "rpc/runtime/Socket.h"

#include "rpc/runtime/HostLookup.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace rpc {

namespace {

// Requests and replies are small back-and-forth messages; waiting to coalesce them costs latency.
void SetNoDelay(int fd) {
  int on = 1;
  setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
}

// Binds and listens; false with errno set when either fails.
bool BindAndListen(int fd, const sockaddr* address, socklen_t length, int backlog) {
  return bind(fd, address, length) == 0 && listen(fd, backlog) == 0;
}

int NewListeningSocket(int family) {
  int fd = socket(family, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return fd;
  // Lets a restarted server take its port back while old connections linger in TIME_WAIT.
  int on = 1;
  setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  return fd;
}

}  // namespace

bool WakeSignal::Open() {
  int ends[2];
  if (IsValid() || pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) return IsValid();
  readable_ = ends[0];
  writable_ = ends[1];
  return true;
}

WakeSignal::~WakeSignal() {
  if (IsValid()) {
    close(static_cast<int>(readable_));
    close(static_cast<int>(writable_));
  }
}

bool WakeSignal::IsValid() const { return readable_ >= 0; }

void WakeSignal::Set() const {
  // The byte is never read: the pipe stays readable for every later wait too. A full pipe
  // already holds one.
  const char byte = 1;
  if (IsValid()) {
    ssize_t written = write(static_cast<int>(writable_), &byte, 1);
    (void)written;
  }
}

Socket& Socket::operator=(Socket&& other) noexcept {
  if (this != &other) {
    Close();
    handle_ = other.handle_;
    nonBlocking_ = other.nonBlocking_;
    other.handle_ = kInvalid;
  }
  return *this;
}

Socket Socket::ListenTcp(uint16_t port, int backlog, ListenError& error) {
  error = ListenError::kNone;
  // One dual-stack socket; the option is set explicitly since the system default may say
  // IPv6 only. Without IPv6, or when its side of the port is taken, IPv4 alone as before.
  int fd6 = NewListeningSocket(AF_INET6);
  if (fd6 >= 0) {
    Socket owner(fd6);
    int off = 0;
    sockaddr_in6 address{};
    address.sin6_family = AF_INET6;
    address.sin6_addr = in6addr_any;
    address.sin6_port = htons(port);
    if (setsockopt(fd6, IPPROTO_IPV6, IPV6_V6ONLY, &off, sizeof off) == 0 &&
        BindAndListen(fd6, reinterpret_cast<sockaddr*>(&address), sizeof address, backlog)) {
      return owner;
    }
  }
  int fd = NewListeningSocket(AF_INET);
  if (fd < 0) {
    error = ListenError::kOther;
    return Socket();
  }
  Socket owner(fd);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_ANY);
  address.sin_port = htons(port);
  if (!BindAndListen(fd, reinterpret_cast<sockaddr*>(&address), sizeof address, backlog)) {
    error = errno == EADDRINUSE ? ListenError::kAddressInUse : ListenError::kOther;
    return Socket();
  }
  return owner;
}

Socket Socket::ConnectAddress(const HostAddress& address, int timeoutMilliseconds) {
  int fd = socket(address.family, SOCK_STREAM | SOCK_CLOEXEC, address.protocol);
  if (fd < 0) return Socket();
  Socket candidate(fd);
  // Non-blocking for the connect only, so that it can be given up at the deadline.
  const int flags = fcntl(fd, F_GETFL);
  if (flags < 0 || fcntl(fd, F_SETFL, flags | O_NONBLOCK) != 0) return Socket();
  if (connect(fd, reinterpret_cast<const sockaddr*>(address.bytes.data()),
              static_cast<socklen_t>(address.length)) != 0) {
    if (errno != EINPROGRESS) return Socket();
    pollfd entry{fd, POLLOUT, 0};
    int ready;
    do {
      ready = poll(&entry, 1, timeoutMilliseconds);
    } while (ready < 0 && errno == EINTR);
    if (ready != 1) return Socket();  // out of time
    int error = 0;
    socklen_t length = sizeof error;
    if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0 || error != 0) return Socket();
  }
  if (fcntl(fd, F_SETFL, flags) != 0) return Socket();
  SetNoDelay(fd);
  return candidate;
}

Socket::Wait Socket::WaitReadable(int timeoutMilliseconds) const {
  pollfd entry{static_cast<int>(handle_), POLLIN, 0};
  int ready = poll(&entry, 1, timeoutMilliseconds);
  if (ready < 0) return errno == EINTR ? Wait::kTimeout : Wait::kError;
  return ready == 0 ? Wait::kTimeout : Wait::kReady;
}

Socket::Wait Socket::WaitReadable(int timeoutMilliseconds, const WakeSignal& wake) const {
  pollfd entries[2] = {{static_cast<int>(handle_), POLLIN, 0},
                       {static_cast<int>(wake.readable_), POLLIN, 0}};
  int ready = poll(entries, wake.IsValid() ? 2 : 1, timeoutMilliseconds);
  if (ready < 0) return errno == EINTR ? Wait::kTimeout : Wait::kError;
  if (ready == 0) return Wait::kTimeout;
  return entries[1].revents != 0 ? Wait::kWoken : Wait::kReady;
}

Socket Socket::Accept() const {
  int fd = accept4(static_cast<int>(handle_), nullptr, nullptr, SOCK_CLOEXEC);
  if (fd < 0) return Socket();
  SetNoDelay(fd);
  return Socket(fd);
}

bool Socket::SendAll(const uint8_t* data, size_t size, int timeoutMilliseconds) const {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMilliseconds);
  while (size > 0) {
    // MSG_NOSIGNAL: a peer that went away is an error result, not a process-killing signal.
    // MSG_DONTWAIT: a peer that stops reading must not hold this thread past the deadline.
    ssize_t sent = send(static_cast<int>(handle_), data, size, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (sent < 0) {
      if (errno == EINTR) continue;
      if (errno != EAGAIN && errno != EWOULDBLOCK) return false;
      int wait = -1;
      if (timeoutMilliseconds != kNoTimeout) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) return false;
        wait = static_cast<int>(left.count());
      }
      pollfd entry{static_cast<int>(handle_), POLLOUT, 0};
      if (poll(&entry, 1, wait) < 0 && errno != EINTR) return false;
      continue;
    }
    data += sent;
    size -= static_cast<size_t>(sent);
  }
  return true;
}

long Socket::Receive(uint8_t* buffer, size_t size) const {
  for (;;) {
    ssize_t received = recv(static_cast<int>(handle_), buffer, size, 0);
    if (received < 0 && errno == EINTR) continue;
    return static_cast<long>(received);
  }
}

long Socket::ReceiveAvailable(uint8_t* buffer, size_t size) const {
  for (;;) {
    ssize_t received = recv(static_cast<int>(handle_), buffer, size, MSG_DONTWAIT);
    if (received >= 0) return static_cast<long>(received);
    if (errno == EINTR) continue;
    return errno == EAGAIN || errno == EWOULDBLOCK ? kNothingYet : -1;
  }
}

long Socket::ReceiveWithin(uint8_t* buffer, size_t size, int timeoutMilliseconds) const {
  const Wait wait = WaitReadable(timeoutMilliseconds < 0 ? 0 : timeoutMilliseconds);
  if (wait == Wait::kTimeout) return kTimedOut;
  if (wait != Wait::kReady) return -1;
  return Receive(buffer, size);
}

void Socket::Shutdown() const {
  if (IsValid()) shutdown(static_cast<int>(handle_), SHUT_RDWR);
}

uint16_t Socket::LocalPort() const {
  sockaddr_storage address{};
  socklen_t length = sizeof address;
  if (getsockname(static_cast<int>(handle_), reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    return 0;
  }
  if (address.ss_family == AF_INET6) {
    return ntohs(reinterpret_cast<sockaddr_in6*>(&address)->sin6_port);
  }
  return ntohs(reinterpret_cast<sockaddr_in*>(&address)->sin_port);
}

// Nothing to give back on POSIX.
void Socket::ReleaseNetwork() {}

void Socket::Close() {
  if (IsValid()) {
    close(static_cast<int>(handle_));
    handle_ = kInvalid;
  }
}

}  // namespace rpc
