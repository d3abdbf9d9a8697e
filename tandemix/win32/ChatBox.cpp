// Adding lines to the chat box and keeping it within its capacity.
#include "tandemix/win32/ChatBox.h"

void ChatBox::Attach(HWND edit) {
  edit_ = edit;
  // 0 asks for the largest limit; the history keeps the text well below it.
  SendMessageA(edit_, EM_SETLIMITTEXT, 0, 0);
  history_.Cleared();
}

DWORD ChatBox::Caret() const {
  DWORD start = 0;
  SendMessageA(edit_, EM_GETSEL, reinterpret_cast<WPARAM>(&start), 0);
  return start;
}

void ChatBox::Add(const std::string& line) {
  // Sizes are measured in the box's own characters, before and after, so that a text in a
  // multibyte code page is counted as the box counts it. The text length is at least the
  // character count, and a selection past the end stops at the end.
  const int length = GetWindowTextLengthA(edit_);
  SendMessageA(edit_, EM_SETSEL, length, length);
  const DWORD before = Caret();
  const std::string text = (history_.NeedsBreak() ? "\r\n" : "") + line;
  SendMessageA(edit_, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(text.c_str()));
  const DWORD after = Caret();
  const size_t drop = history_.Added(after > before ? after - before : 0);
  if (drop == 0) return;
  SendMessageA(edit_, EM_SETSEL, 0, static_cast<LPARAM>(drop));
  SendMessageA(edit_, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(""));
  const int end = GetWindowTextLengthA(edit_);
  SendMessageA(edit_, EM_SETSEL, end, end);
  SendMessageA(edit_, EM_SCROLLCARET, 0, 0);
}

void ChatBox::Clear() {
  SetWindowTextA(edit_, "");
  history_.Cleared();
}
