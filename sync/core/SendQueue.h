// Bytes written to a connection and not yet accepted by it, sent in pieces of at most 1460.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

inline constexpr size_t kSocketBufferSize = 1460;  // one read, one piece of a write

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

  // Appends the bytes unchanged after everything queued before.
  void Append(const std::string& bytes);
  bool Empty() const { return head_ == buffer_.size(); }
  size_t Size() const { return buffer_.size() - head_; }

  // Offers the queued bytes in order, at most kSocketBufferSize per call, until the queue is
  // empty, the connection would block, or a send fails. Bytes not taken stay queued, first.
  FlushResult Flush(const Send& send);

  void Clear();

 private:
  std::string buffer_;
  size_t head_ = 0;  // bytes before head_ have been sent
};
