// The chat box on a real multi-line text box: every line kept past the box's own limit, and
// the oldest lines dropped once the chat reaches its capacity.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "tandemix/win32/ChatBox.h"

namespace {

// A hidden window holding a text box made as the main window makes its chat.
struct Rig {
  HWND parent = CreateWindowExA(0, "STATIC", "", WS_OVERLAPPEDWINDOW, 0, 0, 400, 300, nullptr,
                                nullptr, GetModuleHandleA(nullptr), nullptr);
  HWND edit = CreateWindowExA(WS_EX_CLIENTEDGE, "EDIT", "",
                              WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | ES_MULTILINE |
                                  ES_READONLY | ES_AUTOVSCROLL,
                              0, 0, 380, 280, parent, nullptr, GetModuleHandleA(nullptr), nullptr);
  ChatBox chat;

  explicit Rig(size_t capacity = kChatCapacity) : chat(capacity) { chat.Attach(edit); }
  ~Rig() { DestroyWindow(parent); }
  std::string Text() {
    std::string text(static_cast<size_t>(GetWindowTextLengthA(edit)) + 1, '\0');
    text.resize(static_cast<size_t>(GetWindowTextA(edit, &text[0], static_cast<int>(text.size()))));
    return text;
  }
};

std::string Joined(std::vector<std::string>::const_iterator begin,
                   std::vector<std::string>::const_iterator end) {
  std::string text;
  for (auto it = begin; it != end; ++it) text += (it == begin ? "" : "\r\n") + *it;
  return text;
}

TEST(ChatBox, KeepsEveryLinePastTheTextBoxsOwnLimit) {
  Rig rig;
  std::vector<std::string> lines;
  for (int n = 0; n < 400; ++n) {
    lines.push_back("10.0.0.7: " + std::string(90, static_cast<char>('a' + n % 26)) + " " +
                    std::to_string(n));
    rig.chat.Add(lines.back());
  }
  const std::string text = rig.Text();
  ASSERT_GT(text.size(), 30000u);
  EXPECT_TRUE(text == Joined(lines.begin(), lines.end())) << text.size() << " characters";
}

TEST(ChatBox, PastItsCapacityKeepsTheNewestWholeLines) {
  Rig rig(2000);
  std::vector<std::string> lines;
  for (int n = 0; n < 300; ++n) {
    lines.push_back("10.0.0.7: line " + std::to_string(n));
    rig.chat.Add(lines.back());
    const std::string text = rig.Text();
    ASSERT_LE(text.size(), 2000u) << n;
    // The text is the newest lines, whole: some number of them, joined, and nothing else.
    bool whole = false;
    for (size_t kept = 1; kept <= lines.size() && !whole; ++kept) {
      whole = text == Joined(lines.end() - static_cast<long>(kept), lines.end());
    }
    ASSERT_TRUE(whole) << n << ": " << text.substr(0, 60);
  }
  EXPECT_GT(rig.Text().size(), 1500u - 30);
}

TEST(ChatBox, ClearStartsOver) {
  Rig rig(200);
  for (int n = 0; n < 50; ++n) rig.chat.Add("line " + std::to_string(n));
  rig.chat.Clear();
  EXPECT_EQ(rig.Text(), "");
  rig.chat.Add("first");
  rig.chat.Add("second");
  EXPECT_EQ(rig.Text(), "first\r\nsecond");
}

}  // namespace
