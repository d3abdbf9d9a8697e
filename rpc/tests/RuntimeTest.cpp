// Client and server runtimes over loopback: the five procedures, memory rules, peers of other
// representations, concurrency limits, stopping, and refusals of bad input.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <memory>
#include <future>
#include <mutex>
#include <set>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "rpc/protocol/RemoteControl.h"
#include "rpc/runtime/RemoteControlClient.h"
#include "rpc/protocol/RemoteControlNdr.h"
#include "rpc/tests/RawPeer.h"
#include "rpc/protocol/RemoteControlServerStub.h"
#include "rpc/runtime/RpcClient.h"
#include "rpc/runtime/RpcServer.h"
#include "rpc/runtime/Socket.h"

namespace remote {
namespace {

using rpc::RpcBinding;
using rpc::RpcException;
using rpc::RpcStatus;

// Uses the same wrapping formula as the test servers. For example, Answer(-1, INT32_MIN,
// INT32_MAX) is -31 + 0x80000000 + 0x7fffffff, which is -31 - 1 = -32 modulo 2^32.
int32_t Answer(int32_t message, int32_t wParam, int32_t lParam) {
  return static_cast<int32_t>(static_cast<uint32_t>(message) * 31u + static_cast<uint32_t>(wParam) * 7u +
                              static_cast<uint32_t>(lParam));
}

// Procedure bodies that record what reached them; calls can be held at a gate.
class FakeProcedures : public RemoteControlProcedures {
 public:
  int32_t RemoteSendMessage(int32_t message, int32_t wParam, int32_t lParam) override {
    PassGate();
    return Answer(message, wParam, lParam);
  }

  // With nullList set, it fills in bufferSize but allocates no block and reports
  // kFileListCutShort.
  uint32_t RemoteGetFileList(RemoteFileList* list) override {
    PassGate();
    list->bufferSize = kFileListBufferSize;
    if (nullList) return kFileListCutShort;
    list->fileNames = static_cast<uint8_t*>(RemoteAllocate(kFileListBufferSize));
    std::memset(list->fileNames, 0xEE, kFileListBufferSize);  // bytes after the zero mean nothing
    // listText plus its zero must fit in kFileListBufferSize bytes; the 32767-character text used
    // below fills the buffer exactly.
    std::memcpy(list->fileNames, listText.c_str(), listText.size() + 1);
    return kFileListComplete;
  }

  // Record also counts the call as entered, so Entered() covers every procedure, not just the
  // gated ones.
  int32_t RemoteChangeDirectory(const char* text) override {
    Record("cd:" + std::string(text));
    return 1;
  }

  int32_t RemoteAddFile(const char* text) override {
    Record("add:" + std::string(text));
    return 1;
  }

  void RemoteStopServer() override {
    Record("stop");
    if (onStop) onStop();
  }

  // Once the gate is closed, each RemoteSendMessage and RemoteGetFileList call waits for a permit.
  // The recording procedures are never held.
  void CloseGate() {
    std::lock_guard<std::mutex> lock(mutex_);
    gated_ = true;
  }

  // Permits accumulate even when no call is waiting. notify_all wakes every waiter, but each
  // permit lets exactly one waiter through.
  void Release(int count) {
    std::lock_guard<std::mutex> lock(mutex_);
    permits_ += count;
    changed_.notify_all();
  }

  // Waits (with a safety limit) until `count` calls have entered a body.
  bool WaitEntered(int count) {
    std::unique_lock<std::mutex> lock(mutex_);
    // The predicate form is proof against spurious wakeups. It returns false after 20 seconds, so
    // a missing call fails the test instead of hanging it.
    return changed_.wait_for(lock, std::chrono::seconds(20), [&] { return entered_ >= count; });
  }

  int Entered() {
    std::lock_guard<std::mutex> lock(mutex_);
    return entered_;
  }

  std::vector<std::string> Records() {
    std::lock_guard<std::mutex> lock(mutex_);
    return records_;
  }

  std::string listText = "a.m3u\nb.m3u";
  bool nullList = false;
  std::function<void()> onStop;

 private:
  // The entry is counted and announced before the wait, so WaitEntered sees calls that are still
  // held at the gate.
  void PassGate() {
    std::unique_lock<std::mutex> lock(mutex_);
    ++entered_;
    changed_.notify_all();
    if (!gated_) return;
    changed_.wait(lock, [&] { return permits_ > 0; });
    --permits_;
  }

  void Record(std::string what) {
    std::lock_guard<std::mutex> lock(mutex_);
    ++entered_;
    records_.push_back(std::move(what));
    changed_.notify_all();
  }

  // This mutex guards every field below it; the condition variable is notified whenever entered_
  // or permits_ changes.
  std::mutex mutex_;
  std::condition_variable changed_;
  bool gated_ = false;
  int permits_ = 0;
  int entered_ = 0;
  std::vector<std::string> records_;
};

// Each test gets a server on a dynamic TCP port with the stub registered and Listen running on its
// own thread. In this runtime, Listen's second argument caps the number of calls running at once.
class RuntimeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(server_.UseProtseq("ncacn_ip_tcp", 20), rpc::kStatusOk);
    ASSERT_EQ(server_.RegisterIf(&stub_), rpc::kStatusOk);
    // Mirrors the test server's stop: listening ends and every interface is unregistered, so later
    // calls and binds are refused with kStatusUnknownIf.
    procedures_.onStop = [this] {
      server_.StopListening();
      server_.UnregisterIf(nullptr);
    };
    // Listen blocks until stopped. Its result and return flag are atomics because they are written
    // on this thread and read by the test.
    listener_ = std::thread([this] {
      listenResult_ = server_.Listen(1, 20);
      listenReturned_ = true;
    });
    while (!server_.IsListening()) std::this_thread::yield();
  }

  // A test that already joined the listener leaves it unjoinable, so it is not joined twice;
  // stopping a server that has already stopped is harmless here.
  void TearDown() override {
    server_.StopListening();
    if (listener_.joinable()) listener_.join();
  }

  RpcBinding Bind() {
    std::string text;
    rpc::StringBindingCompose("", "ncacn_ip_tcp", "127.0.0.1", server_.Endpoint(), "", text);
    RpcBinding binding;
    EXPECT_EQ(rpc::BindingFromStringBinding(text, binding), rpc::kStatusOk);
    return binding;
  }

  // Returns kStatusOk when the call returns normally and the exception's status when it throws
  // RpcException. Any other exception type propagates.
  template <typename Call>
  static RpcStatus StatusOf(Call call) {
    try {
      call();
    } catch (const RpcException& e) {
      return e.Status();
    }
    return rpc::kStatusOk;
  }

  FakeProcedures procedures_;
  RemoteControlServerStub stub_{procedures_};
  rpc::RpcServer server_;
  std::thread listener_;
  std::atomic<RpcStatus> listenResult_{0xffffffff};
  std::atomic<bool> listenReturned_{false};
};

TEST_F(RuntimeTest, AllFiveProceduresTravelAndStopEndsTheListen) {
  RpcBinding binding = Bind();
  RemoteControlClient client(binding);
  EXPECT_EQ(client.RemoteSendMessage(273, 40045, 0), Answer(273, 40045, 0));
  EXPECT_EQ(client.RemoteSendMessage(-1, INT32_MIN, INT32_MAX), Answer(-1, INT32_MIN, INT32_MAX));
  EXPECT_EQ(client.RemoteChangeDirectory("C:\\Music"), 1);
  EXPECT_EQ(client.RemoteAddFile(""), 1);
  EXPECT_EQ(client.RemoteAddFile("\xe9t\xe9.mp3"), 1);

  RemoteFileList list;
  EXPECT_EQ(client.RemoteGetFileList(binding, &list), kFileListComplete);
  EXPECT_EQ(list.bufferSize, kFileListBufferSize);
  ASSERT_NE(list.fileNames, nullptr);
  EXPECT_STREQ(reinterpret_cast<const char*>(list.fileNames), "a.m3u\nb.m3u");
  RemoteFree(list.fileNames);

  client.RemoteStopServer();
  // The join waits for Listen to return after the stop, so the records and the listen result are
  // final before they are checked.
  listener_.join();
  EXPECT_EQ(listenResult_, rpc::kStatusOk);
  EXPECT_EQ(procedures_.Records(),
            (std::vector<std::string>{"cd:C:\\Music", "add:", "add:\xe9t\xe9.mp3", "stop"}));

  // The stopped server refuses calls on the old connection and binds on new ones.
  EXPECT_EQ(StatusOf([&] { client.RemoteSendMessage(1, 2, 3); }), rpc::kStatusUnknownIf);
  RpcBinding fresh = Bind();
  RemoteControlClient freshClient(fresh);
  EXPECT_EQ(StatusOf([&] { freshClient.RemoteAddFile("x"); }), rpc::kStatusUnknownIf);
  // The two refused calls never reached a procedure, so there are still four records.
  EXPECT_EQ(procedures_.Records().size(), 4u);
}

// Server threads allocate and free blocks while the test thread counts them, so the set is guarded
// by a mutex.
std::mutex blocksMutex;
std::set<void*> liveBlocks;
void* CountingAllocate(size_t size) {
  void* block = std::malloc(size);
  std::lock_guard<std::mutex> lock(blocksMutex);
  liveBlocks.insert(block);
  return block;
}
void CountingFree(void* block) {
  {
    std::lock_guard<std::mutex> lock(blocksMutex);
    // erase returns 0 for a pointer that was never handed out, and for a block freed twice.
    EXPECT_EQ(liveBlocks.erase(block), 1u) << "freed a block the allocator never gave";
  }
  std::free(block);
}
size_t LiveBlocks() {
  std::lock_guard<std::mutex> lock(blocksMutex);
  return liveBlocks.size();
}

// The counting allocator is installed for both the client and the server sides of this process, so
// every file-list block is tracked.
TEST_F(RuntimeTest, FileListBlocksComeFromAndReturnToTheInterfaceAllocator) {
  RemoteAllocator previous = SetRemoteAllocator({CountingAllocate, CountingFree});
  RpcBinding binding = Bind();
  RemoteControlClient client(binding);
  RemoteFileList list;
  EXPECT_EQ(client.RemoteGetFileList(binding, &list), kFileListComplete);
  // The server stub gave its block back after sending; the one left is the caller's copy.
  EXPECT_EQ(LiveBlocks(), 1u);
  EXPECT_EQ(liveBlocks.count(list.fileNames), 1u);
  RemoteFree(list.fileNames);
  EXPECT_EQ(LiveBlocks(), 0u);

  // With no block produced by the procedure, nothing is allocated on either side.
  procedures_.nullList = true;
  list = RemoteFileList{};
  EXPECT_EQ(client.RemoteGetFileList(binding, &list), kFileListCutShort);
  EXPECT_EQ(list.bufferSize, kFileListBufferSize);
  EXPECT_EQ(list.fileNames, nullptr);
  EXPECT_EQ(LiveBlocks(), 0u);
  // Restores the previous allocator so that later tests do not count into this set.
  SetRemoteAllocator(previous);
}

TEST_F(RuntimeTest, SmallFragmentsCarryLargeRequestsAndReplies) {
  RpcBinding binding = Bind();
  // The smallest fragment size splits the 10000-character request across many fragments.
  binding.SetFragmentSize(rpc::kMinFragmentSize);
  RemoteControlClient client(binding);
  std::string path(10000, 'p');
  for (size_t i = 0; i < path.size(); ++i) path[i] = static_cast<char>('a' + i % 26);
  EXPECT_EQ(client.RemoteAddFile(path.c_str()), 1);
  EXPECT_EQ(procedures_.Records().back(), "add:" + path);

  // A pattern, so that a fragment lost, repeated or out of place shows.
  procedures_.listText = std::string(32767, 'n');
  // 32767 characters plus the zero exactly fill the 32768-byte list, so the reply also spans many
  // fragments.
  for (size_t i = 0; i < procedures_.listText.size(); ++i) {
    procedures_.listText[i] = static_cast<char>('a' + i % 23);
  }
  RemoteFileList list;
  EXPECT_EQ(client.RemoteGetFileList(binding, &list), kFileListComplete);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(list.fileNames)), procedures_.listText);
  RemoteFree(list.fileNames);
}

// Each client marks its data as big-endian, either ASCII or EBCDIC, and the server must translate
// before the procedure reads it. The texts use only characters that exist in both character sets.
TEST_F(RuntimeTest, PeersOfOtherRepresentationsAreConvertedBeforeReading) {
  rpc::DataRepresentation bigEbcdic = rpc::kBigEndianDataRepresentation;
  bigEbcdic.character = rpc::DataRepresentation::kEbcdic;
  for (rpc::DataRepresentation representation : {rpc::kBigEndianDataRepresentation, bigEbcdic}) {
    RpcBinding binding = Bind();
    binding.SetDataRepresentation(representation);
    RemoteControlClient client(binding);
    EXPECT_EQ(client.RemoteSendMessage(1024, 0x01020304, -7), Answer(1024, 0x01020304, -7));
    EXPECT_EQ(client.RemoteChangeDirectory("MUSIC/Rock 1"), 1);
    EXPECT_EQ(procedures_.Records().back(), "cd:MUSIC/Rock 1");
    RemoteFileList list;
    EXPECT_EQ(client.RemoteGetFileList(binding, &list), kFileListComplete);
    EXPECT_STREQ(reinterpret_cast<const char*>(list.fileNames), "a.m3u\nb.m3u");
    RemoteFree(list.fileNames);
  }
}

TEST_F(RuntimeTest, FaultsReachTheCallerAndTheConnectionStaysUsable) {
  RpcBinding binding = Bind();
  RemoteControlClient client(binding);
  // The raw calls are: procedure 5 where only 0 through 4 exist; three bytes that cannot be a
  // text; and three bytes where SendMessage needs twelve.
  const std::pair<std::vector<uint8_t>, uint16_t> cases[] = {
      {{}, 5},                        // beyond the last procedure
      {{1, 2, 3}, kRemoteAddFile},    // not a string
      {{1, 2, 3}, kRemoteSendMessage},  // too short
  };
  const RpcStatus expected[] = {rpc::kStatusProcnumOutOfRange, rpc::kStatusBadStubData,
                                rpc::kStatusBadStubData};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(StatusOf([&] { binding.Call(RemoteControlInterface(), cases[i].second, cases[i].first); }),
              expected[i]);
  }
  // None of the refused calls reached a procedure.
  EXPECT_EQ(procedures_.Entered(), 0);
  // The same binding, and so the same connection, still serves a good call after the faults.
  EXPECT_EQ(client.RemoteSendMessage(1, 2, 3), Answer(1, 2, 3));
  EXPECT_EQ(StatusOf([&] { client.RemoteAddFile(nullptr); }), rpc::kStatusNullRefPointer);

  // Procedure 1 has nothing to read; stray bytes from a lenient peer change nothing.
  rpc::CallReply reply =
      binding.Call(RemoteControlInterface(), kRemoteGetFileList, {0xde, 0xad, 0xbe, 0xef});
  RemoteFileList list;
  uint32_t status = 99;
  // A raw reply is decoded with the representation that the server reported for it.
  ASSERT_EQ(DecodeFileListResponse(reply.stubData.data(), reply.stubData.size(),
                                   reply.representation, list, status),
            rpc::kStatusOk);
  EXPECT_EQ(status, kFileListComplete);
  EXPECT_STREQ(reinterpret_cast<const char*>(list.fileNames), "a.m3u\nb.m3u");
  RemoteFree(list.fileNames);
}

// A single byte of the interface's UUID is flipped to make a different interface. The three
// version pairs all differ from the interface's own version, and each identity is tried on a fresh
// binding.
TEST_F(RuntimeTest, BindsForOtherVersionsOrInterfacesNeverReachAProcedure) {
  rpc::SyntaxId other = RemoteControlInterface();
  other.uuid.clockSeqAndNode[7] ^= 0xff;
  for (auto [major, minor] : {std::pair<uint16_t, uint16_t>{1, 1}, {2, 0}, {0, 0}}) {
    rpc::SyntaxId version = RemoteControlInterface();
    version.versionMajor = major;
    version.versionMinor = minor;
    for (const rpc::SyntaxId& id : {version, other}) {
      RpcBinding binding = Bind();
      EXPECT_EQ(StatusOf([&] {
                  binding.Call(id, kRemoteSendMessage, EncodeSendMessageRequest({1, 2, 3}));
                }),
                rpc::kStatusUnknownIf);
    }
  }
  EXPECT_EQ(procedures_.Entered(), 0);
}

// Each of the 22 calls uses its own binding. The first 20 fill every place and are held at the
// gate.
TEST_F(RuntimeTest, TwentyCallsRunAtOnceAndLaterOnesWaitForAPlace) {
  procedures_.CloseGate();
  std::vector<std::future<int32_t>> results;
  auto launch = [&](int32_t i) {
    results.push_back(std::async(std::launch::async, [this, i] {
      RpcBinding binding = Bind();
      return RemoteControlClient(binding).RemoteSendMessage(i, i, i);
    }));
  };
  for (int32_t i = 0; i < 20; ++i) launch(i);
  ASSERT_TRUE(procedures_.WaitEntered(20));
  launch(20);
  launch(21);
  // Give the waiting calls every chance to be (wrongly) dispatched before looking.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_EQ(procedures_.Entered(), 20);
  // Two places freed together: each waiting call gets one, neither waits for a third.
  procedures_.Release(2);
  ASSERT_TRUE(procedures_.WaitEntered(22));
  procedures_.Release(20);
  for (int32_t i = 0; i < 22; ++i) EXPECT_EQ(results[i].get(), Answer(i, i, i));
}

// Three calls are held at the gate while the server is stopped.
TEST_F(RuntimeTest, StopLetsCallsInProgressFinishBeforeListenReturns) {
  procedures_.CloseGate();
  std::vector<std::future<int32_t>> results;
  for (int32_t i = 0; i < 3; ++i) {
    results.push_back(std::async(std::launch::async, [this, i] {
      RpcBinding binding = Bind();
      return RemoteControlClient(binding).RemoteSendMessage(i, 0, 0);
    }));
  }
  ASSERT_TRUE(procedures_.WaitEntered(3));
  // StopListening returns at once, even though three calls are still running.
  ASSERT_EQ(server_.StopListening(), rpc::kStatusOk);
  RpcBinding late = Bind();
  // New connections made after the stop are refused as too busy.
  EXPECT_EQ(StatusOf([&] { RemoteControlClient(late).RemoteSendMessage(9, 9, 9); }),
            rpc::kStatusServerTooBusy);
  // Listen cannot return while the held calls are still running.
  EXPECT_FALSE(listenReturned_);
  procedures_.Release(3);
  for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(results[i].get(), Answer(i, 0, 0));
  listener_.join();
  EXPECT_EQ(listenResult_, rpc::kStatusOk);
}

// The bind and the request are written one byte per send, so the server must assemble PDUs from
// partial reads.
TEST_F(RuntimeTest, ServerReadsPdusDeliveredOneByteAtATime) {
  rpc::Socket socket = rpc::Socket::ConnectTcp("127.0.0.1", static_cast<uint16_t>(std::stoi(server_.Endpoint())));
  ASSERT_TRUE(socket.IsValid());
  std::vector<uint8_t> stream = BindBytes();
  auto request = rpc::EncodeRequestFragments(2, 0, kRemoteAddFile, EncodeTextRequest("one"), 1432);
  stream.insert(stream.end(), request[0].begin(), request[0].end());
  for (uint8_t byte : stream) ASSERT_TRUE(socket.SendAll(&byte, 1));
  std::vector<uint8_t> buffer;
  // The first PDU read is the answer to the bind; it is consumed only so the next read returns the
  // response.
  rpc::DecodeResult ack = rpc::DecodePdu(ReadPdu(socket, buffer).data(), 1 << 16);
  std::vector<uint8_t> responseBytes = ReadPdu(socket, buffer);
  rpc::DecodeResult response = rpc::DecodePdu(responseBytes.data(), responseBytes.size());
  ASSERT_EQ(response.status, rpc::DecodeStatus::kMessage);
  // RemoteAddFile returns 1, so the stub data must be the one-word response for 1.
  EXPECT_EQ(std::get<rpc::ResponseBody>(response.pdu.body).stubData, EncodeLongResponse(1));
  EXPECT_EQ(procedures_.Records().back(), "add:one");
  (void)ack;
}

// Each malformed stream is sent on its own connection and must close only that connection, without
// an answer.
TEST_F(RuntimeTest, MalformedInputClosesOnlyThatConnectionAndOversizedRequestsAreRefused) {
  RpcBinding good = Bind();
  RemoteControlClient goodClient(good);
  EXPECT_EQ(goodClient.RemoteSendMessage(1, 1, 1), Answer(1, 1, 1));

  const std::vector<std::vector<uint8_t>> garbage = {
      {0x04, 0x00, 0x00, 0x03},                    // a request of another protocol version
      {0x05, 0x00, 0x01, 0x03, 0x10, 0, 0, 0, 16, 0, 0, 0, 1, 0, 0, 0},  // connectionless type
      {'G', 'E', 'T', ' ', '/', ' ', 'H', 'T', 'T', 'P'},
  };
  for (const auto& bytes : garbage) {
    rpc::Socket socket = rpc::Socket::ConnectTcp("127.0.0.1", static_cast<uint16_t>(std::stoi(server_.Endpoint())));
    ASSERT_TRUE(socket.SendAll(bytes.data(), bytes.size()));
    uint8_t byte = 0;
    EXPECT_LE(socket.Receive(&byte, 1), 0);  // closed without an answer
  }

  // A request past the cap is refused with the platform's fault for it; one that fits still
  // gets through.
  RpcBinding big = Bind();
  RemoteControlClient bigClient(big);
  // A text of kMaxRequestStubSize characters makes a body of 12 + cap + 1 bytes, which is 13 over
  // the cap. After the resize, the body is 12 + (cap - 13) + 1, exactly the cap.
  std::string huge(rpc::kMaxRequestStubSize, 'h');
  EXPECT_EQ(StatusOf([&] { bigClient.RemoteAddFile(huge.c_str()); }), rpc::kStatusAccessDenied);
  huge.resize(rpc::kMaxRequestStubSize - 13);  // with its zero and the 12 bytes of counts
  EXPECT_EQ(bigClient.RemoteAddFile(huge.c_str()), 1);
  EXPECT_EQ(procedures_.Records().back(), "add:" + huge);
  // The connection opened before the malformed streams still answers.
  EXPECT_EQ(goodClient.RemoteSendMessage(2, 2, 2), Answer(2, 2, 2));
}

// `other` runs through every refusal: listening without an endpoint, stopping while not listening,
// an unsupported protocol sequence, and malformed endpoints (empty, zero, negative, above 65535,
// with a space, or not a number). It also tries the fixture's port, which is already taken, and
// call limits below the minimum. The fixture's server is then checked for listening twice and
// registering twice.
TEST_F(RuntimeTest, ServerOperationsReportTheirErrors) {
  rpc::RpcServer other;
  EXPECT_EQ(other.Listen(1, 20), rpc::kStatusNoProtseqsRegistered);
  EXPECT_EQ(other.StopListening(), rpc::kStatusNotListening);
  EXPECT_EQ(other.UseProtseqEp("ncacn_np", 20, "8000"), rpc::kStatusProtseqNotSupported);
  for (const char* endpoint : {"", "0", "-5", "70000", "80 00", "abc"}) {
    EXPECT_EQ(other.UseProtseqEp("ncacn_ip_tcp", 20, endpoint), rpc::kStatusInvalidEndpointFormat)
        << endpoint;
  }
  EXPECT_EQ(other.UseProtseqEp("ncacn_ip_tcp", 20, server_.Endpoint()),
            rpc::kStatusDuplicateEndpoint);
  ASSERT_EQ(other.UseProtseq("ncacn_ip_tcp", 20), rpc::kStatusOk);
  EXPECT_EQ(other.Listen(1, 0), rpc::kStatusMaxCallsTooSmall);
  EXPECT_EQ(other.Listen(5, 2), rpc::kStatusMaxCallsTooSmall);
  EXPECT_EQ(server_.Listen(1, 20), rpc::kStatusAlreadyListening);
  EXPECT_EQ(server_.RegisterIf(&stub_), rpc::kStatusAlreadyRegistered);
}

// Runs Listen on a thread of its own. A listen that fails to return within the safety limit is
// stopped again so that the test ends with a failure instead of hanging.
RpcStatus ListenWithSafetyLimit(rpc::RpcServer& server, bool& returned) {
  auto listen = std::async(std::launch::async, [&] { return server.Listen(1, 20); });
  // `returned` records whether Listen ended within the limit. The loop keeps stopping the server
  // until Listen does end, because destroying a future from std::async waits for its task.
  returned = listen.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
  while (listen.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready) {
    server.StopListening();
  }
  return listen.get();
}

// The stop is reported as not listening, yet it is still kept and ends the next Listen.
TEST(ServerStopTest, AStopRequestedBeforeListenEndsTheNextListenOnly) {
  FakeProcedures procedures;
  RemoteControlServerStub stub{procedures};
  rpc::RpcServer server;
  // Before any endpoint exists, as a plug-in that stops while its listener is still starting.
  EXPECT_EQ(server.StopListening(), rpc::kStatusNotListening);
  ASSERT_EQ(server.UseProtseq("ncacn_ip_tcp", 20), rpc::kStatusOk);
  ASSERT_EQ(server.RegisterIf(&stub), rpc::kStatusOk);
  bool returned = false;
  EXPECT_EQ(ListenWithSafetyLimit(server, returned), rpc::kStatusOk);
  EXPECT_TRUE(returned) << "the early stop was lost";

  // The request was used up: the next listen serves until stopped.
  std::thread listener([&] { EXPECT_EQ(server.Listen(1, 20), rpc::kStatusOk); });
  while (!server.IsListening()) std::this_thread::yield();
  std::string text;
  rpc::StringBindingCompose("", "ncacn_ip_tcp", "127.0.0.1", server.Endpoint(), "", text);
  RpcBinding binding;
  ASSERT_EQ(rpc::BindingFromStringBinding(text, binding), rpc::kStatusOk);
  EXPECT_EQ(RemoteControlClient(binding).RemoteSendMessage(4, 5, 6), Answer(4, 5, 6));
  EXPECT_EQ(server.StopListening(), rpc::kStatusOk);
  listener.join();
}

// A thread starter that fails the start with the given number (1 is the listen's acceptor, 2 the
// first connection) as the platform does when it has no thread to give.
rpc::RpcServer::ThreadStarter FailingStart(int failing) {
  auto count = std::make_shared<std::atomic<int>>(0);
  return [count, failing](std::function<void()> body) {
    if (++*count == failing) {
      throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
    }
    return std::thread(std::move(body));
  };
}

// Does the same as the fixture's Bind, for tests that build their own server.
RpcBinding BindTo(const rpc::RpcServer& server) {
  std::string text;
  rpc::StringBindingCompose("", "ncacn_ip_tcp", "127.0.0.1", server.Endpoint(), "", text);
  RpcBinding binding;
  EXPECT_EQ(rpc::BindingFromStringBinding(text, binding), rpc::kStatusOk);
  return binding;
}

TEST(ServerThreadTest, AConnectionWithoutAThreadIsClosedAndTheNextIsServed) {
  FakeProcedures procedures;
  RemoteControlServerStub stub{procedures};
  // The second start, which is the first connection, fails. The third start serves the second
  // connection.
  rpc::RpcServer server(FailingStart(2));
  ASSERT_EQ(server.UseProtseq("ncacn_ip_tcp", 20), rpc::kStatusOk);
  ASSERT_EQ(server.RegisterIf(&stub), rpc::kStatusOk);
  std::thread listener([&] { EXPECT_EQ(server.Listen(1, 20), rpc::kStatusOk); });
  while (!server.IsListening()) std::this_thread::yield();

  RpcBinding refused = BindTo(server);
  try {
    RemoteControlClient(refused).RemoteSendMessage(1, 2, 3);
    ADD_FAILURE() << "the connection without a thread answered";
  } catch (const RpcException& e) {
    EXPECT_EQ(e.Status(), rpc::kStatusCallFailed);
  }
  RpcBinding served = BindTo(server);
  EXPECT_EQ(RemoteControlClient(served).RemoteSendMessage(1, 2, 3), Answer(1, 2, 3));
  // Only the served call entered a procedure.
  EXPECT_EQ(procedures.Entered(), 1);
  server.StopListening();
  listener.join();
}

TEST(ServerThreadTest, AListenWhoseThreadCannotStartLeavesNothingListening) {
  FakeProcedures procedures;
  RemoteControlServerStub stub{procedures};
  // The server is held in a unique_ptr so that a server left listening can be abandoned instead of
  // destroyed.
  auto server = std::make_unique<rpc::RpcServer>(FailingStart(1));
  ASSERT_EQ(server->UseProtseq("ncacn_ip_tcp", 20), rpc::kStatusOk);
  ASSERT_EQ(server->RegisterIf(&stub), rpc::kStatusOk);
  RpcStatus status = rpc::kStatusOk;
  try {
    status = server->Listen(1, 20);
  } catch (...) {
    ADD_FAILURE() << "Listen threw";
  }
  // The failed thread start must come back as a status, not as an exception.
  EXPECT_EQ(status, rpc::kStatusOutOfResources);
  if (server->IsListening()) {
    ADD_FAILURE() << "left marked as listening";
    server.release();  // its destructor would wait for good
    return;
  }
  // Nothing stuck: the next listen serves, and the server closes once stopped.
  std::thread listener([&] { EXPECT_EQ(server->Listen(1, 20), rpc::kStatusOk); });
  while (!server->IsListening()) std::this_thread::yield();
  RpcBinding binding = BindTo(*server);
  EXPECT_EQ(RemoteControlClient(binding).RemoteSendMessage(7, 8, 9), Answer(7, 8, 9));
  server->StopListening();
  listener.join();
  server.reset();
}

// Answers procedure 0 with a body far larger than loopback buffers hold for a peer that reads
// nothing (the largest send buffer plus the initial receive window), and reports the call.
class HugeReply : public rpc::InterfaceDispatch {
 public:
  static constexpr size_t kReplySize = 16u << 20;
  rpc::SyntaxId Identity() const override { return RemoteControlInterface(); }
  uint16_t ProcedureCount() const override { return 1; }
  RpcStatus Invoke(uint16_t, const std::vector<uint8_t>&, rpc::DataRepresentation,
                   std::vector<uint8_t>& response) override {
    response.assign(kReplySize, 0x5a);
    entered.set_value();
    return rpc::kStatusOk;
  }
  std::promise<void> entered;
};

TEST(ServerReplyTest, APeerThatStopsReadingLosesItsConnectionAndTheListenStillEnds) {
  HugeReply huge;
  rpc::RpcServer server;
  // If the reply cannot be sent within this limit, the server gives up on that connection.
  server.SetReplyTimeout(200);
  ASSERT_EQ(server.UseProtseq("ncacn_ip_tcp", 20), rpc::kStatusOk);
  ASSERT_EQ(server.RegisterIf(&huge), rpc::kStatusOk);
  auto listen = std::async(std::launch::async, [&] { return server.Listen(1, 20); });
  while (!server.IsListening()) std::this_thread::yield();

  uint16_t port = static_cast<uint16_t>(std::stoi(server.Endpoint()));
  rpc::Socket stalled = rpc::Socket::ConnectTcp("127.0.0.1", port);
  ASSERT_TRUE(stalled.IsValid());
  std::vector<uint8_t> stream = BindBytes();
  // Procedure 0, with an empty request body, goes to HugeReply.
  auto request = rpc::EncodeRequestFragments(2, 0, 0, {}, 1432);
  stream.insert(stream.end(), request[0].begin(), request[0].end());
  ASSERT_TRUE(stalled.SendAll(stream.data(), stream.size()));
  ASSERT_EQ(huge.entered.get_future().wait_for(std::chrono::seconds(20)),
            std::future_status::ready);

  // The call is in progress and its reply cannot go out; a stop must still end the listen.
  EXPECT_EQ(server.StopListening(), rpc::kStatusOk);
  bool ended = listen.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
  EXPECT_TRUE(ended) << "the stalled reply held the listen";
  if (!ended) stalled.Close();  // lets the send fail so the test can end
  EXPECT_EQ(listen.get(), rpc::kStatusOk);

  // The stalled peer finds its connection ended before the whole reply arrived.
  std::vector<uint8_t> chunk(1 << 16);
  // Reads until the connection closes or 20 seconds pass with nothing readable. Receiving less
  // than the whole reply shows that the server dropped the connection instead of finishing the
  // send.
  size_t received = 0;
  for (;;) {
    if (stalled.WaitReadable(20000) != rpc::Socket::Wait::kReady) break;
    long got = stalled.Receive(chunk.data(), chunk.size());
    if (got <= 0) break;
    received += static_cast<size_t>(got);
  }
  EXPECT_LT(received, HugeReply::kReplySize);
}

TEST(ClientRuntimeTest, UnreachableOrBrokenServersFailWithTheirStatus) {
  rpc::Socket::ListenError error;
  // Port 0 lets the system choose a free port. Closing the socket leaves that port with no
  // listener, so connecting to it fails and the call reports kStatusServerUnavailable.
  rpc::Socket probe = rpc::Socket::ListenTcp(0, 1, error);
  std::string closedPort = std::to_string(probe.LocalPort());
  probe.Close();
  std::string text;
  rpc::StringBindingCompose("", "ncacn_ip_tcp", "127.0.0.1", closedPort, "", text);
  RpcBinding unreachable;
  ASSERT_EQ(rpc::BindingFromStringBinding(text, unreachable), rpc::kStatusOk);
  try {
    RemoteControlClient(unreachable).RemoteSendMessage(1, 2, 3);
    ADD_FAILURE() << "no exception";
  } catch (const RpcException& e) {
    EXPECT_EQ(e.Status(), rpc::kStatusServerUnavailable);
  }

  // A peer that accepts and hangs up without a word.
  rpc::Socket listener = rpc::Socket::ListenTcp(0, 1, error);
  // The peer accepts one connection and closes it at once, so the call fails after it has
  // connected.
  std::thread peer([&] {
    rpc::Socket accepted = listener.Accept();
    accepted.Close();
  });
  rpc::StringBindingCompose("", "ncacn_ip_tcp", "127.0.0.1", std::to_string(listener.LocalPort()),
                            "", text);
  RpcBinding broken;
  ASSERT_EQ(rpc::BindingFromStringBinding(text, broken), rpc::kStatusOk);
  try {
    RemoteControlClient(broken).RemoteSendMessage(1, 2, 3);
    ADD_FAILURE() << "no exception";
  } catch (const RpcException& e) {
    EXPECT_EQ(e.Status(), rpc::kStatusCallFailed);
  }
  peer.join();
}

TEST(ClientRuntimeTest, AServerThatNeverAnswersFailsTheCallOnceTheTimeoutRunsOut) {
  rpc::Socket::ListenError error;
  rpc::Socket listener = rpc::Socket::ListenTcp(0, 1, error);
  ASSERT_TRUE(listener.IsValid());
  std::promise<void> done;
  std::thread peer([&] {
    // Accepts, reads nothing, says nothing, until the test is over.
    rpc::Socket accepted = listener.Accept();
    done.get_future().wait();
  });
  std::string text;
  rpc::StringBindingCompose("", "ncacn_ip_tcp", "127.0.0.1", std::to_string(listener.LocalPort()),
                            "", text);
  RpcBinding silent;
  ASSERT_EQ(rpc::BindingFromStringBinding(text, silent), rpc::kStatusOk);
  // The call must fail about 200 milliseconds after the peer goes silent, well before the
  // 20-second check.
  silent.SetCallTimeout(200);
  auto call = std::async(std::launch::async, [&]() -> RpcStatus {
    try {
      RemoteControlClient(silent).RemoteSendMessage(1, 2, 3);
    } catch (const RpcException& e) {
      return e.Status();
    }
    return rpc::kStatusOk;
  });
  bool returned = call.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
  EXPECT_TRUE(returned) << "the call waited past its timeout";
  done.set_value();  // the silent peer hangs up, which ends a call that is still waiting
  RpcStatus status = call.get();
  // Without a timely return, the status comes only from the peer hanging up, so it is not checked.
  if (returned) {
    EXPECT_EQ(status, rpc::kStatusCallFailed);
  }
  peer.join();
}

// Answers its first call, then keeps every later one waiting until the test lets it go.
class AnswersOnceThenStalls : public rpc::InterfaceDispatch {
 public:
  rpc::SyntaxId Identity() const override { return RemoteControlInterface(); }
  uint16_t ProcedureCount() const override { return 1; }
  RpcStatus Invoke(uint16_t, const std::vector<uint8_t>&, rpc::DataRepresentation,
                   std::vector<uint8_t>& response) override {
    // The first call returns at once. Every later call waits until `release` is fulfilled.
    if (calls_++ > 0) released_.wait();
    // Four zero bytes decode as the long value 0, which the first call expects.
    response.assign(4, 0);
    return rpc::kStatusOk;
  }
  // `release` is declared before `released_`, so it is constructed first and its future can be
  // taken in released_'s initializer.
  std::promise<void> release;

 private:
  std::atomic<int> calls_{0};
  std::shared_future<void> released_ = release.get_future().share();
};

// The client's socket keeps the receive timeout it was last given; a shorter call timeout must
// still reach it.
TEST(ClientRuntimeTest, ACallTimeoutShortenedBetweenCallsEndsTheNextCallInItsOwnTime) {
  AnswersOnceThenStalls stalling;
  rpc::RpcServer server;
  ASSERT_EQ(server.UseProtseq("ncacn_ip_tcp", 20), rpc::kStatusOk);
  ASSERT_EQ(server.RegisterIf(&stalling), rpc::kStatusOk);
  auto listen = std::async(std::launch::async, [&] { return server.Listen(1, 20); });
  while (!server.IsListening()) std::this_thread::yield();
  std::string text;
  rpc::StringBindingCompose("", "ncacn_ip_tcp", "127.0.0.1", server.Endpoint(), "", text);
  RpcBinding binding;
  ASSERT_EQ(rpc::BindingFromStringBinding(text, binding), rpc::kStatusOk);
  // This first call completes under the binding's default timeout and sets up the socket that the
  // next call reuses.
  EXPECT_EQ(RemoteControlClient(binding).RemoteSendMessage(1, 2, 3), 0);  // the default timeout

  binding.SetCallTimeout(200);
  auto call = std::async(std::launch::async, [&]() -> RpcStatus {
    try {
      RemoteControlClient(binding).RemoteSendMessage(1, 2, 3);
    } catch (const RpcException& e) {
      return e.Status();
    }
    return rpc::kStatusOk;
  });
  const bool returned = call.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
  EXPECT_TRUE(returned) << "the call waited for the earlier, longer timeout";
  // Releasing the stalled server call lets Invoke finish, so StopListening and Listen can return.
  stalling.release.set_value();
  // The call must fail whether it returned in time or only after the release.
  EXPECT_EQ(call.get(), rpc::kStatusCallFailed);
  EXPECT_EQ(server.StopListening(), rpc::kStatusOk);
  EXPECT_EQ(listen.get(), rpc::kStatusOk);
}

}  // namespace
}  // namespace remote
