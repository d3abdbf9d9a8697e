// The chat's read-only multi-line text box: lines added at the end, the oldest dropped when full.
#pragma once

#include <windows.h>

#include <string>

#include "tandemix/core/ChatHistory.h"

class ChatBox {
 public:
  explicit ChatBox(size_t capacity = kChatCapacity) : history_(capacity) {}

  // Takes over an edit control: lifts its text limit (30,000 characters by default, past
  // which new lines would be cut off or dropped without a word).
  void Attach(HWND edit);
  HWND Handle() const { return edit_; }

  // Adds the line at the end and scrolls to it.
  void Add(const std::string& line);
  void Clear();

 private:
  DWORD Caret() const;

  HWND edit_ = nullptr;
  ChatHistory history_;
};
