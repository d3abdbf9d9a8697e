// Keeping the chat within its capacity by dropping its oldest lines.
#include "tandemix/core/ChatHistory.h"

size_t ChatHistory::Added(size_t size) {
  lines_.push_back(size);
  size_ += size;
  if (size_ <= capacity_) return 0;
  const size_t target = capacity_ - capacity_ / 4;
  size_t dropped = 0;
  while (lines_.size() > 1 && size_ - dropped > target) {
    dropped += lines_.front();
    lines_.pop_front();
  }
  if (dropped == 0) return 0;
  // The line now first loses the break that separated it from the dropped ones.
  const size_t lineBreak = lines_.front() < kChatLineBreak ? lines_.front() : kChatLineBreak;
  lines_.front() -= lineBreak;
  dropped += lineBreak;
  size_ -= dropped;
  return dropped;
}

void ChatHistory::Cleared() {
  lines_.clear();
  size_ = 0;
}
