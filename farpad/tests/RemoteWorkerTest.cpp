// The worker that makes farpad's remote calls: requests return at once, calls keep their order,
// a poll is not doubled, bursts are bounded, and a hanging call never holds up the stop.
#include "farpad/core/RemoteWorker.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "farpad/core/BindingService.h"
#include "rpc/protocol/RpcStatus.h"
#include "rpc/runtime/Socket.h"
#include "rpc/tests/ClientRuntimeServer.h"

namespace farpad {
namespace {

using namespace std::chrono_literals;

// Far above anything the worker should take: only a hang reaches it.
constexpr auto kHangGuard = 20s;

// A server as the worker sees it: records every call, answers from a rule, and can hold calls
// on their way until the test lets them go.
class FakeService final : public RemoteService {
 public:
  // State shared by the fake and the test. It is held through a shared pointer because the service
  // can outlive its worker, as the hanging-call test shows. Every field is used under the mutex,
  // and changed is signalled when a call arrives, on release and on destruction.
  struct Shared {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::string> calls;
    std::vector<int> timeouts;
    bool holding = false;
    int waiting = 0;  // calls held now
    bool fail = false;
    int32_t status = 0;  // the answer to the status query
    std::deque<std::string> lists;  // answers to listings; the last one repeats
    bool destroyed = false;
  };

  explicit FakeService(std::shared_ptr<Shared> shared) : shared_(std::move(shared)) {}
  // Setting destroyed lets a test see when the thread left behind by a stop finally frees the
  // service.
  ~FakeService() override {
    std::lock_guard<std::mutex> lock(shared_->mutex);
    shared_->destroyed = true;
    shared_->changed.notify_all();
  }

  void SetCallTimeout(int milliseconds) override {
    std::lock_guard<std::mutex> lock(shared_->mutex);
    shared_->timeouts.push_back(milliseconds);
  }
  // Only the status query has a scripted answer; every other message, the position query included,
  // gets zero.
  int32_t SendMessage(int32_t message, int32_t wParam, int32_t lParam) override {
    Call("msg " + std::to_string(message) + " " + std::to_string(wParam) + " " +
         std::to_string(lParam));
    std::lock_guard<std::mutex> lock(shared_->mutex);
    return message == 1024 && lParam == 104 ? shared_->status : 0;
  }
  // The front listing is consumed only while more than one is queued, so the last one repeats for
  // every later listing and an empty queue gives empty text.
  uint32_t GetFileList(std::string& text) override {
    Call("list");
    std::lock_guard<std::mutex> lock(shared_->mutex);
    text = shared_->lists.empty() ? "" : shared_->lists.front();
    if (shared_->lists.size() > 1) shared_->lists.pop_front();
    return 0;
  }
  void ChangeDirectory(const std::string& folder) override { Call("cd " + folder); }
  void AddFile(const std::string& file) override { Call("add " + file); }

 private:
  // The call is recorded and counted as waiting before it may block. Its place in calls is
  // therefore the order the worker made it, and a test can see it held. The failure is thrown only
  // after release.
  void Call(const std::string& call) {
    std::unique_lock<std::mutex> lock(shared_->mutex);
    shared_->calls.push_back(call);
    ++shared_->waiting;
    shared_->changed.notify_all();
    shared_->changed.wait(lock, [this] { return !shared_->holding; });
    --shared_->waiting;
    if (shared_->fail) throw rpc::RpcException(rpc::kStatusCallFailed);
  }

  std::shared_ptr<Shared> shared_;
};

class Worker : public ::testing::Test {
 protected:
  // shared_ and notified_ are declared before worker_, so both exist when the worker is built with
  // the counting callback, and the worker is destroyed first.
  Worker()
      : shared_(std::make_shared<FakeService::Shared>()),
        worker_(std::make_unique<FakeService>(shared_), [this] { ++notified_; }) {}
  // Releasing before the stop lets a call the test still holds finish, so Stop need not wait out
  // the guard.
  ~Worker() override {
    Release();
    worker_.Stop(kHangGuard);
  }

  void Hold() {
    std::lock_guard<std::mutex> lock(shared_->mutex);
    shared_->holding = true;
  }
  void Release() {
    {
      std::lock_guard<std::mutex> lock(shared_->mutex);
      shared_->holding = false;
    }
    shared_->changed.notify_all();
  }
  // Until a call is held on its way.
  bool WaitForHeldCall() {
    std::unique_lock<std::mutex> lock(shared_->mutex);
    // True once any call is blocked in the fake; false if none arrives within the guard.
    return shared_->changed.wait_for(lock, kHangGuard, [this] { return shared_->waiting > 0; });
  }
  std::vector<std::string> Calls() {
    std::lock_guard<std::mutex> lock(shared_->mutex);
    return shared_->calls;
  }
  // Waits for the next result.
  std::optional<RemoteResult> NextResult() {
    // TakeResult does not wait, so this checks it every millisecond until a result comes or the
    // guard runs out.
    const auto end = std::chrono::steady_clock::now() + kHangGuard;
    while (std::chrono::steady_clock::now() < end) {
      if (std::optional<RemoteResult> result = worker_.TakeResult()) return result;
      std::this_thread::sleep_for(1ms);
    }
    return std::nullopt;
  }
  // A successful poll, so that commands may go out.
  void Reach() {
    // The fake's status answer starts at 0, stopped, so Reach makes a single status call, which
    // begins each expected call list below.
    ASSERT_TRUE(worker_.Poll());
    std::optional<RemoteResult> result = NextResult();
    ASSERT_TRUE(result);
    ASSERT_FALSE(result->failed);
  }

  std::shared_ptr<FakeService::Shared> shared_;
  std::atomic<int> notified_{0};
  RemoteWorker worker_;
};

// The status query as the fake records it; CommandCall gives a command's message-273 form.
const std::string kStatusCall = "msg 1024 0 104";
std::string CommandCall(uint32_t command) { return "msg 273 " + std::to_string(command) + " 0"; }

TEST_F(Worker, RequestsReturnWhileACallIsOutAndCallsKeepTheirOrder) {
  Reach();
  Hold();
  // Play is accepted and then blocks in the fake, so everything asked after it queues behind a
  // call still out.
  ASSERT_TRUE(worker_.Command(40045));
  ASSERT_TRUE(WaitForHeldCall());
  // Asked while the Play command is held on its way: each returns at once.
  EXPECT_TRUE(worker_.Wheel(40058));
  EXPECT_TRUE(worker_.Command(40047));
  EXPECT_TRUE(worker_.Poll());
  EXPECT_NE(worker_.FileList(), 0u);
  EXPECT_TRUE(worker_.Wheel(40059));
  Release();
  // The first two results taken are the poll's and then the listing's; the queued commands put
  // none ahead of them.
  ASSERT_TRUE(NextResult());  // the poll's
  std::optional<RemoteResult> list = NextResult();
  ASSERT_TRUE(list);
  EXPECT_EQ(list->request, RemoteRequest::kFileList);
  worker_.Stop(kHangGuard);
  // The calls follow the order of the requests, with the second poll's lone status query between
  // the stop command and the listing.
  const std::vector<std::string> expected = {kStatusCall,        CommandCall(40045),
                                             CommandCall(40058), CommandCall(40047),
                                             kStatusCall,        "list",
                                             CommandCall(40059)};
  EXPECT_EQ(Calls(), expected);
}

TEST_F(Worker, APollIsSkippedWhileOneIsOutAndTakenAgainAfterItsResult) {
  Hold();
  ASSERT_TRUE(worker_.Poll());
  ASSERT_TRUE(WaitForHeldCall());
  EXPECT_FALSE(worker_.Poll()) << "on its way";
  Release();
  ASSERT_TRUE(NextResult());
  // Once the earlier poll's result has been taken, a new poll is accepted.
  EXPECT_TRUE(worker_.Poll());
  ASSERT_TRUE(NextResult());
  EXPECT_EQ(Calls(), std::vector<std::string>(2, kStatusCall));

  // A poll waiting behind another call counts as out too.
  Hold();
  ASSERT_TRUE(worker_.FileList());
  ASSERT_TRUE(WaitForHeldCall());
  // The first poll is accepted behind the held listing. A second is refused because the first
  // still counts as out, though it has not been sent.
  EXPECT_TRUE(worker_.Poll());
  EXPECT_FALSE(worker_.Poll()) << "waiting";
}

struct BoundCase {
  const char* name;
  bool wheel;
  size_t bound;
};

void PrintTo(const BoundCase& value, std::ostream* out) { *out << value.name; }

class Bounds : public Worker, public ::testing::WithParamInterface<BoundCase> {};

TEST_P(Bounds, ABurstWhileTheServerIsSlowSendsTheFirstOnesInOrderAndDropsTheRest) {
  Reach();
  Hold();
  // With the listing held the queue cannot drain, so of the 50 requests only as many as the
  // share's bound are accepted.
  ASSERT_NE(worker_.FileList(), 0u);  // a slow call ahead of the burst
  ASSERT_TRUE(WaitForHeldCall());
  std::vector<uint32_t> accepted;
  for (uint32_t i = 0; i < 50; ++i) {
    const uint32_t command = 40000 + i;
    if (GetParam().wheel ? worker_.Wheel(command) : worker_.Command(command)) {
      accepted.push_back(command);
    }
  }
  ASSERT_EQ(accepted.size(), GetParam().bound);
  Release();
  ASSERT_TRUE(NextResult());
  // Once the queue has drained, the share takes requests again.
  const auto end = std::chrono::steady_clock::now() + kHangGuard;
  // Wait until the status query, the listing and every accepted command have been made, so the
  // comparison sees the full list.
  while (Calls().size() < 2 + GetParam().bound && std::chrono::steady_clock::now() < end) {
    std::this_thread::sleep_for(1ms);
  }
  worker_.Stop(kHangGuard);
  std::vector<std::string> expected = {kStatusCall, "list"};
  for (size_t i = 0; i < GetParam().bound; ++i) expected.push_back(CommandCall(40000 + i));
  EXPECT_EQ(Calls(), expected);
}

// Each share is checked against its own bound constant.
INSTANTIATE_TEST_SUITE_P(Shares, Bounds,
                         ::testing::Values(BoundCase{"Wheel", true, kMaxWheelCommands},
                                           BoundCase{"Buttons", false, kMaxButtonCommands}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Worker, TheWheelSharesNoBoundWithTheButtons) {
  Reach();
  Hold();
  // The held Play keeps the queue from draining. The wheel share then takes exactly
  // kMaxWheelCommands and refuses the next, while a button command is still accepted.
  ASSERT_TRUE(worker_.Command(40045));
  ASSERT_TRUE(WaitForHeldCall());
  for (size_t i = 0; i < kMaxWheelCommands; ++i) EXPECT_TRUE(worker_.Wheel(40058));
  EXPECT_FALSE(worker_.Wheel(40058));
  EXPECT_TRUE(worker_.Command(40046)) << "a full wheel share leaves the buttons theirs";
}

TEST_F(Worker, AFailedPollShowsUnavailableSlowsThePollAndHoldsTheCommands) {
  {
    std::lock_guard<std::mutex> lock(shared_->mutex);
    shared_->fail = true;
  }
  ASSERT_TRUE(worker_.Poll());
  std::optional<RemoteResult> result = NextResult();
  ASSERT_TRUE(result);
  EXPECT_TRUE(result->failed);
  EXPECT_EQ(result->display.statusText, "Unavailable");
  EXPECT_EQ(result->display.timeText, "");
  EXPECT_EQ(result->display.periodMilliseconds, 5000u);
  {
    std::lock_guard<std::mutex> lock(shared_->mutex);
    shared_->fail = false;
    shared_->status = 1;
  }
  ASSERT_TRUE(worker_.Command(40045));  // not sent: the server is not reachable
  ASSERT_TRUE(worker_.Poll());
  result = NextResult();
  ASSERT_TRUE(result);
  EXPECT_EQ(result->display.statusText, "Playing");
  ASSERT_TRUE(worker_.Command(40046));
  ASSERT_TRUE(worker_.FileList());
  ASSERT_TRUE(NextResult());
  worker_.Stop(kHangGuard);
  // The failed status query, the successful one, then its position query because status 1 plays,
  // then 40046. The 40045 accepted while unreachable never appears.
  const std::vector<std::string> expected = {kStatusCall, kStatusCall, "msg 1024 0 105",
                                             CommandCall(40046), "list"};
  EXPECT_EQ(Calls(), expected);
}

TEST_F(Worker, PollsAndCommandsWaitAFewSecondsAndThePickersCallsLonger) {
  Reach();
  ASSERT_TRUE(worker_.FileList());
  ASSERT_TRUE(NextResult());
  worker_.Stop(kHangGuard);
  std::lock_guard<std::mutex> lock(shared_->mutex);
  // One timeout is set per call kind in this run: the poll's for Reach, then the picker's for the
  // listing. The poll's must not exceed the 5000 ms slow period.
  EXPECT_EQ(shared_->timeouts,
            (std::vector<int>{kPollCallTimeoutMilliseconds, kPickerCallTimeoutMilliseconds}));
  EXPECT_LE(kPollCallTimeoutMilliseconds, 5000);
}

TEST_F(Worker, ChangeDirectoryListsAgainUntilTheListDiffersFromTheOneShown) {
  {
    std::lock_guard<std::mutex> lock(shared_->mutex);
    // The player acts on the change only by the third listing.
    shared_->lists = {"old.mp3\n", "old.mp3\n", "new.mp3\n"};
  }
  // The second argument is the listing shown before the change. The worker lists again while the
  // answer equals it (here twice) and returns the third listing.
  const unsigned serial = worker_.ChangeDirectory("Music\\", "old.mp3\n");
  ASSERT_NE(serial, 0u);
  std::optional<RemoteResult> result = NextResult();
  ASSERT_TRUE(result);
  EXPECT_EQ(result->serial, serial);
  EXPECT_EQ(result->request, RemoteRequest::kChangeDirectory);
  EXPECT_FALSE(result->failed);
  EXPECT_EQ(result->listText, "new.mp3\n");
  EXPECT_EQ(Calls(), (std::vector<std::string>{"cd Music\\", "list", "list", "list"}));
}

TEST_F(Worker, ChangeDirectoryGivesUpWaitingForAChangeAfterABoundedNumberOfListings) {
  {
    std::lock_guard<std::mutex> lock(shared_->mutex);
    shared_->lists = {"same.mp3\n"};
  }
  ASSERT_NE(worker_.ChangeDirectory("..\\", "same.mp3\n"), 0u);
  std::optional<RemoteResult> result = NextResult();
  ASSERT_TRUE(result);
  EXPECT_EQ(result->listText, "same.mp3\n");
  const std::vector<std::string> calls = Calls();
  ASSERT_GE(calls.size(), 2u);
  EXPECT_EQ(calls.front(), "cd ..\\");
  // Every call after the cd is a listing. At most one per retry interval across the wait, plus
  // one, may be made before the worker returns the unchanged list.
  EXPECT_LE(calls.size() - 1,
            static_cast<size_t>(kChangeDirectoryWaitMilliseconds / kChangeDirectoryRetryMilliseconds + 1));
}

TEST_F(Worker, TheStopDoesNotWaitForAHangingCallWhichEndsOnItsOwnLater) {
  // A worker and state apart from the fixture's, so the fixture's Release and Stop never touch
  // them and this worker can be destroyed while its call is held.
  auto shared = std::make_shared<FakeService::Shared>();
  std::atomic<int> notified{0};
  auto worker = std::make_unique<RemoteWorker>(std::make_unique<FakeService>(shared),
                                               [&] { ++notified; });
  {
    std::lock_guard<std::mutex> lock(shared->mutex);
    shared->holding = true;
  }
  ASSERT_TRUE(worker->Poll());
  {
    std::unique_lock<std::mutex> lock(shared->mutex);
    ASSERT_TRUE(shared->changed.wait_for(lock, kHangGuard, [&] { return shared->waiting > 0; }));
  }
  // Queued behind the held poll.
  ASSERT_TRUE(worker->Command(40045));
  // Stop gives up after 50 ms with the poll still blocked and returns false.
  EXPECT_FALSE(worker->Stop(50ms)) << "the call is still held";
  EXPECT_FALSE(worker->Poll()) << "a stopped worker takes nothing";
  // Destroying the stopped worker does not wait either; the held call's thread keeps the service
  // until release.
  worker.reset();
  {
    std::lock_guard<std::mutex> lock(shared->mutex);
    shared->holding = false;
  }
  shared->changed.notify_all();
  // After release the old thread finishes the status call and ends, freeing the service. The
  // queued Play is never made and the callback never runs.
  std::unique_lock<std::mutex> lock(shared->mutex);
  EXPECT_TRUE(shared->changed.wait_for(lock, kHangGuard, [&] { return shared->destroyed; }))
      << "the thread left behind ends and frees the service";
  EXPECT_EQ(shared->calls, std::vector<std::string>{kStatusCall}) << "the waiting command was dropped";
  EXPECT_EQ(notified, 0) << "no notification after the stop";
}

TEST_F(Worker, EveryResultIsNotifiedAndTakenInOrder) {
  Hold();
  const unsigned first = worker_.FileList();
  ASSERT_TRUE(WaitForHeldCall());
  // Both queue behind the held listing, and each returns its serial at once.
  const unsigned second = worker_.AddFile("C:\\Music\\a.mp3");
  const unsigned third = worker_.ClearPlaylist();
  Release();
  // Results come back one at a time in the order of their requests, matched by serial.
  for (unsigned serial : {first, second, third}) {
    std::optional<RemoteResult> result = NextResult();
    ASSERT_TRUE(result);
    EXPECT_EQ(result->serial, serial);
    EXPECT_FALSE(result->failed);
  }
  // Only at least one notification is required; the count is not fixed.
  EXPECT_GE(notified_, 1);
  // ClearPlaylist goes out as message 1024 with lParam 101.
  EXPECT_EQ(Calls(), (std::vector<std::string>{"list", "add C:\\Music\\a.mp3", "msg 1024 0 101"}));
}

// Against a real server on loopback, through the real binding.
rpc::RpcBinding Binding(const std::string& endpoint) {
  std::string text;
  // Composes a TCP string binding to the loopback port and turns it into a binding; neither call's
  // result is checked.
  rpc::StringBindingCompose("", "ncacn_ip_tcp", "127.0.0.1", endpoint, "", text);
  rpc::RpcBinding binding;
  rpc::BindingFromStringBinding(text, binding);
  return binding;
}

TEST(WorkerOnABinding, AHalfOpenServerShowsUnavailableAsARefusalDoesAndARealOneIsFoundAgain) {
  // Accepts every connection and never says a word, as a server whose PC went to sleep.
  rpc::Socket::ListenError error;
  // Port 0 lets the system pick a free port, read back with LocalPort; the real server later
  // listens on the same one.
  auto silent = std::make_unique<rpc::Socket>(rpc::Socket::ListenTcp(0, 4, error));
  ASSERT_TRUE(silent->IsValid());
  const std::string endpoint = std::to_string(silent->LocalPort());
  std::atomic<bool> done{false};
  std::vector<rpc::Socket> accepted;
  // The acceptor completes connections but never reads or writes. A call therefore connects and
  // then waits for an answer that never comes, until its timeout ends it.
  std::thread acceptor([&] {
    while (!done) {
      if (silent->WaitReadable(20) == rpc::Socket::Wait::kReady) accepted.push_back(silent->Accept());
    }
  });

  std::atomic<int> notified{0};
  RemoteWorker worker(std::make_unique<BindingService>(Binding(endpoint)), [&] { ++notified; });
  // Like NextResult, but checked every 5 ms until a result comes or the guard runs out.
  auto result = [&]() -> std::optional<RemoteResult> {
    const auto end = std::chrono::steady_clock::now() + kHangGuard;
    while (std::chrono::steady_clock::now() < end) {
      if (auto taken = worker.TakeResult()) return taken;
      std::this_thread::sleep_for(5ms);
    }
    return std::nullopt;
  };
  ASSERT_TRUE(worker.Poll());
  std::optional<RemoteResult> halfOpen = result();
  ASSERT_TRUE(halfOpen) << "the poll waited past its timeout";
  EXPECT_EQ(halfOpen->display.statusText, "Unavailable");
  EXPECT_EQ(halfOpen->display.periodMilliseconds, 5000u);
  // Stopping the acceptor and closing the listening and accepted sockets leaves nothing on the
  // port, so connections are refused.
  done = true;
  acceptor.join();
  accepted.clear();
  silent.reset();

  // Nobody on the port: the same display.
  ASSERT_TRUE(worker.Poll());
  std::optional<RemoteResult> refused = result();
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->display.statusText, halfOpen->display.statusText);
  EXPECT_EQ(refused->display.timeText, halfOpen->display.timeText);
  EXPECT_EQ(refused->display.periodMilliseconds, halfOpen->display.periodMilliseconds);

  // A real server on the same port; the same worker finds it with its next poll without being
  // rebuilt.
  remote::ServingServer server(endpoint);
  ASSERT_TRUE(server.Ok());
  // The zero byte ends the list text, so the listing gives "a.mp3\n".
  server.Procedures().listBytes = {'a', '.', 'm', 'p', '3', '\n', 0};
  ASSERT_TRUE(worker.Poll());
  std::optional<RemoteResult> back = result();
  ASSERT_TRUE(back);
  EXPECT_EQ(back->display.statusText, "Stopped");  // the formula's answer is neither 1 nor 3
  EXPECT_EQ(back->display.periodMilliseconds, 1000u);
  ASSERT_NE(worker.FileList(), 0u);
  std::optional<RemoteResult> list = result();
  ASSERT_TRUE(list);
  EXPECT_EQ(list->listText, "a.mp3\n");
  // Four results were taken here: the two unavailable polls, the recovered poll and the listing.
  EXPECT_GE(notified, 4);
  // With no call held, the stop finishes within the guard and returns true.
  EXPECT_TRUE(worker.Stop(kHangGuard));
}

}  // namespace
}  // namespace farpad
