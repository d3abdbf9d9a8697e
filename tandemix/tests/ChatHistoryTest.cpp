// The chat keeps every line until it is full, then drops the oldest lines, never the newest.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tandemix/core/ChatHistory.h"

namespace {

// The chat's text as the box holds it, kept by following what the history says.
struct Box {
  ChatHistory history;
  std::string text;

  explicit Box(size_t capacity) : history(capacity) {}
  void Add(const std::string& line) {
    const std::string added = (history.NeedsBreak() ? "\r\n" : "") + line;
    text += added;
    text.erase(0, history.Added(added.size()));
  }
  std::vector<std::string> Lines() const {
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t at; (at = text.find("\r\n", start)) != std::string::npos; start = at + 2) {
      lines.push_back(text.substr(start, at - start));
    }
    lines.push_back(text.substr(start));
    return lines;
  }
};

std::string Line(int n) { return "10.0.0." + std::to_string(n % 250) + ": line " + std::to_string(n); }

TEST(ChatHistory, KeepsEveryLineUpToItsCapacity) {
  // Far past the text box's own default limit of 30,000 characters.
  Box box(kChatCapacity);
  std::vector<std::string> sent;
  for (int n = 0; n < 5000; ++n) {
    sent.push_back(Line(n));
    box.Add(sent.back());
  }
  ASSERT_GT(box.text.size(), 30000u);
  EXPECT_EQ(box.Lines(), sent);
  EXPECT_EQ(box.history.Size(), box.text.size());
}

TEST(ChatHistory, PastItsCapacityDropsTheOldestWholeLinesDownToThreeQuarters) {
  Box box(1000);
  std::vector<std::string> sent;
  size_t largest = 0;
  for (int n = 0; n < 2000; ++n) {
    sent.push_back(Line(n));
    box.Add(sent.back());
    largest = std::max(largest, box.text.size());
    ASSERT_EQ(box.history.Size(), box.text.size()) << n;
    // What is left is always the newest lines, whole, in order.
    const std::vector<std::string> lines = box.Lines();
    ASSERT_EQ(lines.size(), box.history.Lines()) << n;
    ASSERT_TRUE(std::equal(lines.begin(), lines.end(), sent.end() - lines.size())) << n;
  }
  EXPECT_LE(largest, 1000u);
  EXPECT_GE(box.text.size(), 750u - 30);
}

TEST(ChatHistory, NewestLineStaysEvenWhenItAloneIsPastTheCapacity) {
  Box box(100);
  box.Add("short");
  box.Add(std::string(300, 'x'));
  EXPECT_EQ(box.text, std::string(300, 'x'));
  EXPECT_EQ(box.history.Lines(), 1u);
  box.Add("next");
  EXPECT_EQ(box.text, "next");
}

TEST(ChatHistory, EmptyLinesCountAsLines) {
  Box box(20);
  for (const char* line : {"", "a", "", "bb", "", "ccc", "", "dddd", ""}) box.Add(line);
  EXPECT_EQ(box.history.Size(), box.text.size());
  const std::vector<std::string> lines = box.Lines();
  EXPECT_EQ(lines.back(), "");
  EXPECT_EQ(lines.size(), box.history.Lines());
}

TEST(ChatHistory, ClearedStartsOverWithoutABreak) {
  Box box(100);
  box.Add("one");
  box.history.Cleared();
  box.text.clear();
  EXPECT_FALSE(box.history.NeedsBreak());
  box.Add("two");
  EXPECT_EQ(box.text, "two");
}

}  // namespace
