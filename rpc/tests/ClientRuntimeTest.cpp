// The client runtime as a program that calls once a second for hours needs it: a restarted
// server, a connect or name lookup that is never answered, a file list without its zero.
#include <gtest/gtest.h>

#include <ostream>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "rpc/runtime/HostLookup.h"
#include "rpc/runtime/RemoteControlClient.h"
#include "rpc/protocol/RemoteControlNdr.h"
#include "rpc/runtime/Socket.h"
#include "rpc/tests/ClientRuntimeServer.h"

namespace remote {
namespace {

using rpc::RpcStatus;

// A guard against a test that hangs, far above the one-second connect deadline.
constexpr auto kHangGuard = std::chrono::seconds(20);

RpcStatus SendStatus(rpc::RpcBinding& binding, int32_t message = 1) {
  try {
    RemoteControlClient(binding).RemoteSendMessage(message, 2, 3);
  } catch (const rpc::RpcException& e) {
    return e.Status();
  }
  return rpc::kStatusOk;
}

// A player that goes or restarts takes far longer than the time in which a connection that has
// just answered is used without checking it; an in-process server may not.
void WaitPastRecentAnswer() {
  std::this_thread::sleep_for(
      std::chrono::milliseconds(rpc::RpcBinding::kRecentAnswerMilliseconds + 5));
}

TEST(ClientRuntime, AServerGoneFailsTheCallAndOneBackOnThePortIsReachedAgain) {
  std::string endpoint;
  rpc::RpcBinding binding;
  {
    ServingServer first;
    ASSERT_TRUE(first.Ok());
    endpoint = first.Endpoint();
    binding = first.Bind();
    EXPECT_EQ(RemoteControlClient(binding).RemoteSendMessage(1, 2, 3), Answer(1, 2, 3));
  }
  WaitPastRecentAnswer();
  EXPECT_EQ(SendStatus(binding), rpc::kStatusServerUnavailable);
  ServingServer second(endpoint);
  ASSERT_TRUE(second.Ok());
  EXPECT_EQ(RemoteControlClient(binding).RemoteSendMessage(4, 5, 6), Answer(4, 5, 6));
}

TEST(ClientRuntime, TheCachedConnectionIsRenewedAfterARestartBetweenTwoCalls) {
  rpc::RpcBinding binding;
  std::string endpoint;
  {
    ServingServer first;
    ASSERT_TRUE(first.Ok());
    endpoint = first.Endpoint();
    binding = first.Bind();
    EXPECT_EQ(RemoteControlClient(binding).RemoteSendMessage(1, 2, 3), Answer(1, 2, 3));
  }
  WaitPastRecentAnswer();
  ServingServer second(endpoint);
  ASSERT_TRUE(second.Ok());
  EXPECT_EQ(RemoteControlClient(binding).RemoteSendMessage(7, 8, 9), Answer(7, 8, 9));
}

// A listener that accepts nothing, its queue filled: further connection requests go
// unanswered, as with a host that is switched off.
struct UnansweredPort {
  UnansweredPort() {
    rpc::Socket::ListenError error;
    listener = rpc::Socket::ListenTcp(0, 1, error);
    if (!listener.IsValid()) return;
    port = listener.LocalPort();
    for (int i = 0; i < 32 && !full; ++i) {
      rpc::Socket socket = rpc::Socket::ConnectTcp("127.0.0.1", port, 300);
      full = !socket.IsValid();
      if (!full) queued.push_back(std::move(socket));
    }
  }
  rpc::Socket listener;
  std::vector<rpc::Socket> queued;
  uint16_t port = 0;
  bool full = false;
};

// A port on which nobody listens: a connect there is refused.
uint16_t RefusingPort() {
  rpc::Socket::ListenError error;
  rpc::Socket listener = rpc::Socket::ListenTcp(0, 1, error);
  return listener.LocalPort();
}

TEST(ClientRuntime, AConnectThatIsNeverAnsweredIsGivenUpAtTheConnectDeadline) {
  UnansweredPort unanswered;
  ASSERT_TRUE(unanswered.full) << "the listen queue never filled";

  std::string text;
  rpc::StringBindingCompose("", "ncacn_ip_tcp", "127.0.0.1", std::to_string(unanswered.port), "",
                            text);
  rpc::RpcBinding binding;
  ASSERT_EQ(rpc::BindingFromStringBinding(text, binding), rpc::kStatusOk);
  auto call = std::async(std::launch::async, [&] { return SendStatus(binding); });
  const bool returned = call.wait_for(kHangGuard) == std::future_status::ready;
  EXPECT_TRUE(returned) << "the connect waited for the system's own time-out";
  if (!returned) unanswered.listener.Close();  // the waiting connect is refused and the call ends
  EXPECT_EQ(call.get(), rpc::kStatusServerUnavailable);
}

// A name service whose answer the test sets: loopback addresses with ports of its choosing.
struct ListedNameService {
  std::mutex mutex;
  std::vector<uint16_t> ports;
  int asked = 0;
};
ListedNameService listedNames;

std::vector<rpc::HostAddress> ListedLookup(const std::string&, uint16_t) {
  std::vector<uint16_t> ports;
  {
    std::lock_guard<std::mutex> lock(listedNames.mutex);
    ++listedNames.asked;
    ports = listedNames.ports;
  }
  std::vector<rpc::HostAddress> addresses;
  for (uint16_t port : ports) {
    for (const rpc::HostAddress& address : rpc::SystemHostLookup("127.0.0.1", port)) {
      addresses.push_back(address);
    }
  }
  return addresses;
}

class NamedHost : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_ = rpc::SetHostLookup(ListedLookup);
    std::lock_guard<std::mutex> lock(listedNames.mutex);
    listedNames.asked = 0;
  }
  void TearDown() override { rpc::SetHostLookup(previous_); }
  static void List(std::vector<uint16_t> ports) {
    std::lock_guard<std::mutex> lock(listedNames.mutex);
    listedNames.ports = std::move(ports);
  }
  static int Asked() {
    std::lock_guard<std::mutex> lock(listedNames.mutex);
    return listedNames.asked;
  }
  // A binding to a name (never looked up by the system: the listed service answers).
  static rpc::RpcBinding Bind(const std::string& endpoint) {
    std::string text;
    rpc::StringBindingCompose("", "ncacn_ip_tcp", "player.invalid", endpoint, "", text);
    rpc::RpcBinding binding;
    rpc::BindingFromStringBinding(text, binding);
    return binding;
  }

 private:
  rpc::HostLookupFunction previous_ = nullptr;
};

TEST_F(NamedHost, AnAddressThatRefusesOrNeverAnswersGoesOnToTheNext) {
  ServingServer server;
  ASSERT_TRUE(server.Ok());
  UnansweredPort unanswered;
  ASSERT_TRUE(unanswered.full);
  // As "localhost" giving ::1 first to a server that listens on IPv4 alone.
  List({RefusingPort(), unanswered.port, static_cast<uint16_t>(std::stoi(server.Endpoint()))});
  rpc::RpcBinding binding = Bind(server.Endpoint());
  auto call = std::async(std::launch::async, [&] {
    return RemoteControlClient(binding).RemoteSendMessage(1, 2, 3);
  });
  ASSERT_EQ(call.wait_for(kHangGuard), std::future_status::ready);
  EXPECT_EQ(call.get(), Answer(1, 2, 3));
}

TEST_F(NamedHost, TheAddressThatAnsweredIsTriedFirstNextTimeWithoutALookup) {
  ServingServer server;
  ASSERT_TRUE(server.Ok());
  const uint16_t port = static_cast<uint16_t>(std::stoi(server.Endpoint()));
  UnansweredPort unanswered;
  ASSERT_TRUE(unanswered.full);
  List({unanswered.port, port});
  rpc::RpcBinding binding = Bind(server.Endpoint());
  EXPECT_EQ(RemoteControlClient(binding).RemoteSendMessage(1, 2, 3), Answer(1, 2, 3));
  EXPECT_EQ(Asked(), 1);
  for (int i = 0; i < 3; ++i) {
    binding.Disconnect();
    EXPECT_EQ(RemoteControlClient(binding).RemoteSendMessage(4, 5, i), Answer(4, 5, i));
  }
  EXPECT_EQ(Asked(), 1) << "the remembered address answered each time";
}

TEST_F(NamedHost, WhenTheRememberedAddressStopsAnsweringTheNameIsLookedUpAgain) {
  auto first = std::make_unique<ServingServer>();
  ASSERT_TRUE(first->Ok());
  List({static_cast<uint16_t>(std::stoi(first->Endpoint()))});
  rpc::RpcBinding binding = Bind(first->Endpoint());
  EXPECT_EQ(RemoteControlClient(binding).RemoteSendMessage(1, 2, 3), Answer(1, 2, 3));
  first.reset();
  WaitPastRecentAnswer();
  ServingServer second;
  ASSERT_TRUE(second.Ok());
  List({RefusingPort(), static_cast<uint16_t>(std::stoi(second.Endpoint()))});
  EXPECT_EQ(RemoteControlClient(binding).RemoteSendMessage(7, 8, 9), Answer(7, 8, 9));
  EXPECT_EQ(Asked(), 2);
}

// A name service that answers only when the test lets it.
struct HeldNameService {
  std::mutex mutex;
  std::condition_variable changed;
  bool released = false;
  int asked = 0;
};
HeldNameService nameService;

std::vector<rpc::HostAddress> HeldLookup(const std::string&, uint16_t port) {
  std::unique_lock<std::mutex> lock(nameService.mutex);
  ++nameService.asked;
  nameService.changed.wait(lock, [] { return nameService.released; });
  return rpc::SystemHostLookup("127.0.0.1", port);
}

TEST(ClientRuntime, ANameLookupThatIsNotAnsweredIsLeftBehindAtTheConnectDeadline) {
  ServingServer server;
  ASSERT_TRUE(server.Ok());
  ASSERT_EQ(rpc::HostLookupsRunning(), 0);
  rpc::HostLookupFunction previous = rpc::SetHostLookup(HeldLookup);
  rpc::RpcBinding binding = server.Bind("player.invalid");

  auto call = std::async(std::launch::async, [&] { return SendStatus(binding); });
  const bool returned = call.wait_for(kHangGuard) == std::future_status::ready;
  EXPECT_TRUE(returned) << "the call waited for the name service";
  if (returned) {
    EXPECT_EQ(call.get(), rpc::kStatusServerUnavailable);
    // Every further call leaves one more lookup behind, up to the bound; then none starts.
    for (int i = 0; i < rpc::kMaxLookupsLeftBehind + 2; ++i) {
      EXPECT_EQ(SendStatus(binding), rpc::kStatusServerUnavailable);
    }
    std::lock_guard<std::mutex> lock(nameService.mutex);
    EXPECT_EQ(nameService.asked, rpc::kMaxLookupsLeftBehind);
  }

  {
    std::lock_guard<std::mutex> lock(nameService.mutex);
    nameService.released = true;
  }
  nameService.changed.notify_all();
  if (!returned) call.get();
  const auto start = std::chrono::steady_clock::now();
  while (rpc::HostLookupsRunning() > 0 && std::chrono::steady_clock::now() - start < kHangGuard) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_EQ(rpc::HostLookupsRunning(), 0);
  // Once the name service answers in time, the same binding connects.
  EXPECT_EQ(RemoteControlClient(binding).RemoteSendMessage(2, 3, 4), Answer(2, 3, 4));
  rpc::SetHostLookup(previous);
}

struct ListCase {
  const char* name;
  std::vector<uint8_t> bytes;
  size_t capacity;
  std::string text;
};

// Test names and failure messages show the case by its name.
void PrintTo(const ListCase& value, std::ostream* out) { *out << value.name; }

std::vector<uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

class FileListCopy : public ::testing::TestWithParam<ListCase> {};

TEST_P(FileListCopy, EndsAtTheZeroTheBlockOrTheCallersBuffer) {
  RemoteFileList sent;
  std::vector<uint8_t> bytes = GetParam().bytes;
  uint8_t none = 0;  // an empty array still travels behind a present pointer
  sent.bufferSize = static_cast<uint32_t>(bytes.size());
  sent.fileNames = bytes.empty() ? &none : bytes.data();
  std::vector<uint8_t> body = EncodeFileListResponse(sent, kFileListComplete);
  RemoteFileList received;
  uint32_t status = 1;
  ASSERT_EQ(DecodeFileListResponse(body.data(), body.size(), rpc::kLocalDataRepresentation,
                                    received, status),
            rpc::kStatusOk);
  ASSERT_NE(received.fileNames, nullptr);
  // A reader looking for the zero stops inside the block even when the server sent none.
  const size_t zeroAt = std::strlen(reinterpret_cast<const char*>(received.fileNames));
  EXPECT_LE(zeroAt, bytes.size());
  EXPECT_EQ(FileListText(received, GetParam().capacity), GetParam().text);
  RemoteFree(received.fileNames);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FileListCopy,
    ::testing::Values(
        ListCase{"TextThenZeroThenNoise", Bytes(std::string("a.m3u\nb\0junk", 12)), 32768, "a.m3u\nb"},
        ListCase{"NoZeroAtAll", Bytes("abc"), 32768, "abc"},
        ListCase{"Empty", {}, 32768, ""},
        ListCase{"LongerThanTheBufferWithoutZero", std::vector<uint8_t>(40000, 'x'), 32768,
                 std::string(32767, 'x')},
        ListCase{"ExactlyTheBufferWithoutZero", std::vector<uint8_t>(32768, 'y'), 32768,
                 std::string(32767, 'y')},
        ListCase{"RoomForTheZeroOnly", Bytes("abc"), 1, ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ClientRuntime, AHostileFileListTravelsWithoutItsZeroAndIsCopiedBounded) {
  ServingServer server;
  ASSERT_TRUE(server.Ok());
  server.Procedures().listBytes.assign(40000, 'x');
  rpc::RpcBinding binding = server.Bind();
  RemoteFileList list;
  EXPECT_EQ(RemoteControlClient(binding).RemoteGetFileList(binding, &list), kFileListComplete);
  ASSERT_NE(list.fileNames, nullptr);
  EXPECT_EQ(list.bufferSize, 40000u);
  EXPECT_EQ(std::strlen(reinterpret_cast<const char*>(list.fileNames)), 40000u);
  EXPECT_EQ(FileListText(list, kFileListBufferSize), std::string(32767, 'x'));
  RemoteFree(list.fileNames);
}

}  // namespace
}  // namespace remote
