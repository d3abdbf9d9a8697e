// Bytes written to a connection and not yet accepted by it, sent in pieces of at most 1460.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

inline constexpr size_t kSocketBufferSize = 1460;  // one read, one piece of a write

// The most a connection may owe. A peer that reads keeps its queue near empty: the queue only
// grows once the system's own buffers for the connection are full, that is once the peer has
// stopped taking bytes. 2 MiB is some 1,400 chat lines of the largest size, many times what
// any group's traffic builds up, and small enough that a few hundred stalled peers still fit
// in a 32-bit process.
inline constexpr size_t kSendQueueLimit = 2 * 1024 * 1024;

// What one send call answered: the number of bytes taken (0 up to the piece's size), or
// that the connection takes nothing now, or that it failed.
struct SendAnswer {
  enum Kind { kTaken, kWouldBlock, kFailed } kind;
  size_t taken;  // kTaken only
  int error;     // kFailed only
};

struct FlushResult {
  enum Kind { kEmpty, kBlocked, kFailed } kind;  // all sent / waiting for the connection / error
  int error;                                      // kFailed only
};

class SendQueue {
 public:
  using Send = std::function<SendAnswer(const char* data, size_t size)>;

  explicit SendQueue(size_t limit = kSendQueueLimit) : limit_(limit) {}

  // Appends the bytes unchanged after everything queued before. False, with nothing
  // appended, when they would take the queue past its limit: the peer has stopped reading.
  [[nodiscard]] bool Append(const std::string& bytes);
  bool Empty() const { return head_ == buffer_.size(); }
  size_t Size() const { return buffer_.size() - head_; }

  // Offers the queued bytes in order, at most kSocketBufferSize per call, until the queue is
  // empty, the connection would block, or a send fails. Bytes not taken stay queued, first.
  FlushResult Flush(const Send& send);

  void Clear();

 private:
  size_t limit_;
  std::string buffer_;
  size_t head_ = 0;  // bytes before head_ have been sent
};
