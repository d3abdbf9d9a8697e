// A thin TCP socket for the RPC runtime: one owner per handle, the same operations on POSIX and Winsock.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace rpc {

struct HostAddress;

// Once set, wakes every wait that names it, at once and for good. A closing server reaches its
// waiting threads this way: Wine wakes neither select nor recv when another thread shuts a
// socket down.
class WakeSignal {
 public:
  // Not usable until opened: a wait that names it only times out, and Set does nothing.
  WakeSignal() = default;
  ~WakeSignal();
  WakeSignal(const WakeSignal&) = delete;
  WakeSignal& operator=(const WakeSignal&) = delete;

  // Makes the signal; false when the platform had nothing to make one with.
  bool Open();
  bool IsValid() const;
  void Set() const;

 private:
  friend class Socket;
  // POSIX: the two ends of a pipe. Winsock: an event that stays set (readable_ alone).
  intptr_t readable_ = -1;
  intptr_t writable_ = -1;
};

class Socket {
 public:
  enum class ListenError { kNone, kAddressInUse, kOther };
  enum class Wait { kReady, kTimeout, kError, kWoken };

  Socket() = default;
  ~Socket() { Close(); }
  Socket(Socket&& other) noexcept
      : handle_(other.handle_),
        nonBlocking_(other.nonBlocking_),
        receiveTimeout_(other.receiveTimeout_),
        readEvent_(other.readEvent_),
        closeSeen_(other.closeSeen_) {
    other.handle_ = kInvalid;
    other.readEvent_ = kInvalid;
  }
  Socket& operator=(Socket&& other) noexcept;
  Socket(const Socket&) = delete;
  Socket& operator=(const Socket&) = delete;

  // A listening socket on every address of the machine: IPv6 and IPv4 through one dual-stack
  // socket where the machine has IPv6, IPv4 alone otherwise. Port 0 takes any free port.
  static Socket ListenTcp(uint16_t port, int backlog, ListenError& error);
  // Tries each address of `host` in turn; an invalid socket when none answers. The name
  // lookup and the connecting share the timeout (none by default). (HostConnect.cpp)
  static Socket ConnectTcp(const std::string& host, uint16_t port, int timeoutMilliseconds = -1);
  // One attempt on one address, given up when the timeout runs out (a negative one waits as
  // long as the system does); an invalid socket when refused, unreachable or out of time.
  static Socket ConnectAddress(const HostAddress& address, int timeoutMilliseconds);

  bool IsValid() const { return handle_ != kInvalid; }
  static constexpr int kNoTimeout = -1;
  Wait WaitReadable(int timeoutMilliseconds) const;
  // Also returns, with kWoken, once `wake` is set. kNoTimeout waits without a limit. Its kReady
  // may stand for bytes that a read has taken since: read after it with ReceiveAvailable.
  Wait WaitReadable(int timeoutMilliseconds, const WakeSignal& wake) const;
  Socket Accept() const;
  // False on error, or when the peer has not taken every byte within the timeout; the
  // connection is then of no further use.
  bool SendAll(const uint8_t* data, size_t size, int timeoutMilliseconds = kNoTimeout) const;
  // Bytes read, 0 when the peer closed, negative on error.
  long Receive(uint8_t* buffer, size_t size) const;
  // As Receive, but kNothingYet at once when nothing has come; leaves the socket non-blocking.
  static constexpr long kNothingYet = -3;
  long ReceiveAvailable(uint8_t* buffer, size_t size) const;
  // As Receive, but kTimedOut when nothing has come within the timeout (at least 0). The
  // connection is of no further use after a time-out.
  static constexpr long kTimedOut = -2;
  long ReceiveWithin(uint8_t* buffer, size_t size, int timeoutMilliseconds) const;
  // Ends both directions without releasing the handle. Linux then wakes a thread blocked in
  // Receive; Wine does not.
  void Shutdown() const;
  uint16_t LocalPort() const;
  void Close();

  // Gives back the platform's network layer that this module's first socket took. Call it only
  // when no socket of the module is open, and never from a static destructor: in a library that
  // runs inside DllMain, under the loader lock, perhaps while another thread is in a socket call.
  // The next socket takes the layer again.
  static void ReleaseNetwork();

 private:
  // Winsock's INVALID_SOCKET and POSIX's -1 both read as -1 in a signed pointer-sized integer.
  static constexpr intptr_t kInvalid = -1;
  explicit Socket(intptr_t handle) : handle_(handle) {}

  intptr_t handle_ = kInvalid;
  // Winsock: set by the first SendAll with a timeout, which needs the socket non-blocking, and
  // left so, since switching back and forth cost two system calls a send; Receive then waits by
  // itself.
  mutable bool nonBlocking_ = false;
  // Winsock: the receive timeout last given to the system for ReceiveWithin, 0 for none yet.
  mutable int receiveTimeout_ = 0;
  // Winsock: the event that a wait with a wake signal waits on, made by the first such wait,
  // which leaves the socket non-blocking; and whether it has reported the far end's close,
  // which it reports only once.
  mutable intptr_t readEvent_ = kInvalid;
  mutable bool closeSeen_ = false;
};

}  // namespace rpc
