// A thin TCP socket for the RPC runtime: one owner per handle, the same operations on POSIX and Winsock.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace rpc {

class Socket {
 public:
  enum class ListenError { kNone, kAddressInUse, kOther };
  enum class Wait { kReady, kTimeout, kError };

  Socket() = default;
  ~Socket() { Close(); }
  Socket(Socket&& other) noexcept : handle_(other.handle_) { other.handle_ = kInvalid; }
  Socket& operator=(Socket&& other) noexcept;
  Socket(const Socket&) = delete;
  Socket& operator=(const Socket&) = delete;

  // A listening socket on every IPv4 address of the machine; port 0 takes any free port.
  static Socket ListenTcp(uint16_t port, int backlog, ListenError& error);
  // Tries each address of `host` in turn; an invalid socket when none answers.
  static Socket ConnectTcp(const std::string& host, uint16_t port);

  bool IsValid() const { return handle_ != kInvalid; }
  Wait WaitReadable(int timeoutMilliseconds) const;
  Socket Accept() const;
  static constexpr int kNoTimeout = -1;
  // False on error, or when the peer has not taken every byte within the timeout; the
  // connection is then of no further use.
  bool SendAll(const uint8_t* data, size_t size, int timeoutMilliseconds = kNoTimeout) const;
  // Bytes read, 0 when the peer closed, negative on error.
  long Receive(uint8_t* buffer, size_t size) const;
  // Ends both directions; wakes a thread blocked in Receive without releasing the handle.
  void Shutdown() const;
  uint16_t LocalPort() const;
  void Close();

 private:
  // Winsock's INVALID_SOCKET and POSIX's -1 both read as -1 in a signed pointer-sized integer.
  static constexpr intptr_t kInvalid = -1;
  explicit Socket(intptr_t handle) : handle_(handle) {}

  intptr_t handle_ = kInvalid;
};

}  // namespace rpc
