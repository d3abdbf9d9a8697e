// The chat's lines as its text box holds them, and which of the oldest go when it is full.
#pragma once

#include <cstddef>
#include <deque>

// What the chat keeps at most, in the text box's characters: some 15,000 lines of 70, many
// long evenings' talk, while a peer that keeps sending cannot make it grow without end.
inline constexpr size_t kChatCapacity = 1024 * 1024;

// The line break written before every line but the first ("\r\n").
inline constexpr size_t kChatLineBreak = 2;

class ChatHistory {
 public:
  explicit ChatHistory(size_t capacity = kChatCapacity) : capacity_(capacity) {}

  // Every line but the first goes after a line break.
  bool NeedsBreak() const { return !lines_.empty(); }

  // Notes a line just added at the end of the text, its size counting the break before it.
  // Returns how many characters to delete from the start of the text: 0, or, once the text is
  // past the capacity, the oldest whole lines and the break before the line that is then
  // first, down to three quarters of the capacity (so that the text is not cut at every line).
  // The newest line always stays.
  size_t Added(size_t size);

  void Cleared();
  size_t Size() const { return size_; }
  size_t Lines() const { return lines_.size(); }

 private:
  size_t capacity_;
  std::deque<size_t> lines_;
  size_t size_ = 0;
};
