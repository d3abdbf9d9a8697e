// The write queue of one connection.
#include "tandemix/core/SendQueue.h"

#include <algorithm>

bool SendQueue::Append(const std::string& bytes) {
  if (bytes.size() > limit_ - Size()) return false;
  // Drop the sent prefix before growing, so the buffer holds only what is still owed.
  if (head_ > 0) {
    buffer_.erase(0, head_);
    head_ = 0;
  }
  buffer_ += bytes;
  return true;
}

FlushResult SendQueue::Flush(const Send& send) {
  while (!Empty()) {
    const size_t piece = std::min(Size(), kSocketBufferSize);
    const SendAnswer answer = send(buffer_.data() + head_, piece);
    if (answer.kind == SendAnswer::kWouldBlock) return {FlushResult::kBlocked, 0};
    if (answer.kind == SendAnswer::kFailed) return {FlushResult::kFailed, answer.error};
    // A send that takes nothing of a non-empty piece would loop forever; treat it as blocked.
    if (answer.taken == 0) return {FlushResult::kBlocked, 0};
    head_ += std::min(answer.taken, piece);
  }
  Clear();
  return {FlushResult::kEmpty, 0};
}

void SendQueue::Clear() {
  buffer_.clear();
  head_ = 0;
}
