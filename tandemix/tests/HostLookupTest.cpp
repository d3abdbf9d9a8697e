// The name lookup thread: answers posted to the window, a slow name server holding one thread.
#include <gtest/gtest.h>

#include <winsock2.h>
#include <windows.h>

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "tools/testkit/Wait.h"
#include "tandemix/win32/HostLookup.h"
#include "tandemix/win32/SocketWindow.h"

namespace {

// A name server that answers only when the test lets it: "bad" is not found, any other name
// is 10.1.2.3.
struct SlowNameServer {
  std::mutex mutex;
  std::condition_variable released;
  bool open = false;
  std::vector<std::string> asked;

  int Resolve(const std::string& name, in_addr& address) {
    std::unique_lock<std::mutex> lock(mutex);
    asked.push_back(name);
    released.wait(lock, [&] { return open; });
    if (name == "bad") return WSAHOST_NOT_FOUND;
    address.s_addr = inet_addr("10.1.2.3");
    return 0;
  }
  void Release() {
    std::lock_guard<std::mutex> lock(mutex);
    open = true;
    released.notify_all();
  }
  std::vector<std::string> Asked() {
    std::lock_guard<std::mutex> lock(mutex);
    return asked;
  }
};

constexpr UINT kOtherMessage = WM_APP + 3;  // the first of the sockets' notifications

// A window of this thread that records what is posted to it, and a lookup answering to it.
struct Rig {
  std::vector<std::pair<UINT, WPARAM>> posted;
  SocketWindow window{[this](UINT message, WPARAM wParam, LPARAM) {
    posted.push_back({message, wParam});
  }};
  // Shared with the lookup thread, which may outlive the lookup.
  std::shared_ptr<SlowNameServer> names = std::make_shared<SlowNameServer>();
  std::unique_ptr<HostLookup> lookup = std::make_unique<HostLookup>(
      window.Handle(), kLookupMessage,
      [names = names](const std::string& name, in_addr& address) {
        return names->Resolve(name, address);
      });

  std::vector<WPARAM> Answers() {
    std::vector<WPARAM> answers;
    for (const auto& p : posted) {
      if (p.first == kLookupMessage) answers.push_back(p.second);
    }
    return answers;
  }
  bool Asked(size_t count) {
    return WaitUntil([&] { return names->Asked().size() == count; });
  }
};

TEST(HostLookup, WindowThreadGoesOnWhileTheNameServerTakesItsTime) {
  Rig rig;
  const unsigned request = rig.lookup->Start("server.example");
  ASSERT_TRUE(rig.Asked(1));
  PostMessageA(rig.window.Handle(), kOtherMessage, 7, 0);
  ASSERT_TRUE(WaitUntil([&] { return !rig.posted.empty(); }));
  EXPECT_EQ(rig.posted[0].first, kOtherMessage);
  HostLookup::Answer answer = {};
  EXPECT_FALSE(rig.lookup->Take(request, answer));  // not answered yet
  rig.names->Release();
  ASSERT_TRUE(WaitUntil([&] { return rig.Answers().size() == 1; }));
  EXPECT_EQ(rig.Answers()[0], request);
  ASSERT_TRUE(rig.lookup->Take(request, answer));
  EXPECT_EQ(answer.error, 0);
  EXPECT_EQ(answer.address.s_addr, inet_addr("10.1.2.3"));
  EXPECT_FALSE(rig.lookup->Take(request, answer));  // taken once
}

TEST(HostLookup, NameNotFoundIsAnsweredWithItsError) {
  Rig rig;
  rig.names->Release();
  const unsigned request = rig.lookup->Start("bad");
  ASSERT_TRUE(WaitUntil([&] { return rig.Answers().size() == 1; }));
  HostLookup::Answer answer = {};
  ASSERT_TRUE(rig.lookup->Take(request, answer));
  EXPECT_EQ(answer.error, WSAHOST_NOT_FOUND);
}

// However often the user asks while the name server hangs, it holds one lookup and one name.
TEST(HostLookup, NewerRequestReplacesTheWaitingOneAndOnlyTheNewestIsAnswered) {
  Rig rig;
  const unsigned first = rig.lookup->Start("a.example");
  ASSERT_TRUE(rig.Asked(1));
  unsigned newest = 0;
  for (const char* name : {"b.example", "c.example", "d.example"}) newest = rig.lookup->Start(name);
  rig.names->Release();
  ASSERT_TRUE(rig.Asked(2));
  ASSERT_TRUE(WaitUntil([&] { return rig.Answers().size() == 1; }));
  EXPECT_EQ(rig.names->Asked(), (std::vector<std::string>{"a.example", "d.example"}));
  EXPECT_EQ(rig.Answers(), std::vector<WPARAM>{newest});
  HostLookup::Answer answer = {};
  EXPECT_FALSE(rig.lookup->Take(first, answer));
  EXPECT_TRUE(rig.lookup->Take(newest, answer));
}

TEST(HostLookup, CancelledRequestIsNotAnswered) {
  Rig rig;
  const unsigned cancelled = rig.lookup->Start("a.example");
  ASSERT_TRUE(rig.Asked(1));
  rig.lookup->Cancel();
  rig.names->Release();
  // A later request is answered after the cancelled one has run.
  const unsigned later = rig.lookup->Start("e.example");
  ASSERT_TRUE(WaitUntil([&] { return rig.Answers().size() == 1; }));
  EXPECT_EQ(rig.Answers(), std::vector<WPARAM>{later});
  EXPECT_NE(cancelled, later);
  HostLookup::Answer answer = {};
  EXPECT_FALSE(rig.lookup->Take(cancelled, answer));
}

TEST(HostLookup, DestroyedWhileTheNameServerHoldsItDoesNotWaitAndPostsNothing) {
  Rig rig;
  rig.lookup->Start("a.example");
  ASSERT_TRUE(rig.Asked(1));
  rig.lookup.reset();  // returns with the lookup still held by the name server
  rig.names->Release();
  // The thread ends once the name server answers, and lets go of what it shared.
  ASSERT_TRUE(WaitUntil([&] { return rig.names.use_count() == 1; }));
  MSG message;
  while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&message);
  EXPECT_TRUE(rig.posted.empty());
}

}  // namespace
