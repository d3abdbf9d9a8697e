// The server's hold on its connections over loopback: idle and half-sent connections lose their
// place, oversized requests are refused on a connection that stays open, binds of another
// protocol version get bind_nak, and both IPv6 and IPv4 reach the endpoint.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

#include "rpc/tests/RawPeer.h"
#include "rpc/protocol/RemoteControl.h"
#include "rpc/runtime/RemoteControlClient.h"
#include "rpc/protocol/RemoteControlNdr.h"
#include "rpc/protocol/RemoteControlServerStub.h"
#include "rpc/runtime/RpcClient.h"
#include "rpc/runtime/RpcServer.h"
#include "rpc/runtime/Socket.h"

namespace remote {
namespace {

using Clock = std::chrono::steady_clock;

int32_t Answer(int32_t message, int32_t wParam, int32_t lParam) {
  return message ^ wParam ^ lParam ^ 0x5A5A;
}

class AnsweringProcedures : public RemoteControlProcedures {
 public:
  int32_t RemoteSendMessage(int32_t message, int32_t wParam, int32_t lParam) override {
    return Answer(message, wParam, lParam);
  }
  uint32_t RemoteGetFileList(RemoteFileList* list) override {
    list->bufferSize = 0;
    return kFileListComplete;
  }
  int32_t RemoteChangeDirectory(const char*) override { return 1; }
  int32_t RemoteAddFile(const char*) override { return 1; }
  void RemoteStopServer() override {}
};

// A server listening on a thread of its own, with the idle deadline the test asks for.
class ListeningServer {
 public:
  explicit ListeningServer(int idleTimeoutMilliseconds) {
    server_.SetIdleTimeout(idleTimeoutMilliseconds);
    EXPECT_EQ(server_.UseProtseq("ncacn_ip_tcp", 20), rpc::kStatusOk);
    EXPECT_EQ(server_.RegisterIf(&stub_), rpc::kStatusOk);
    listener_ = std::thread([this] { server_.Listen(1, 20); });
    while (!server_.IsListening()) std::this_thread::yield();
  }
  ~ListeningServer() {
    server_.StopListening();
    listener_.join();
  }

  std::string Endpoint() const { return server_.Endpoint(); }

  rpc::RpcBinding Bind(const std::string& host = "127.0.0.1") const {
    std::string text;
    rpc::StringBindingCompose("", "ncacn_ip_tcp", host, server_.Endpoint(), "", text);
    rpc::RpcBinding binding;
    EXPECT_EQ(rpc::BindingFromStringBinding(text, binding), rpc::kStatusOk);
    return binding;
  }

 private:
  AnsweringProcedures procedures_;
  RemoteControlServerStub stub_{procedures_};
  rpc::RpcServer server_;
  std::thread listener_;
};

// A safety limit from now: only a server that is wrong makes a test wait that long.
Clock::time_point SafetyLimit() { return Clock::now() + std::chrono::seconds(30); }

// True once the server has closed the socket: the peer reads the end or a reset. False when
// the safety limit comes first.
bool ClosedByServer(const rpc::Socket& socket, Clock::time_point limit = SafetyLimit()) {
  std::vector<uint8_t> chunk(4096);
  while (Clock::now() < limit) {
    if (socket.WaitReadable(1000) != rpc::Socket::Wait::kReady) continue;
    if (socket.Receive(chunk.data(), chunk.size()) <= 0) return true;
  }
  return false;
}

std::vector<uint8_t> Request(uint32_t callId, uint16_t opnum, const std::vector<uint8_t>& stub,
                             uint8_t flags = rpc::kPfcFirstFrag | rpc::kPfcLastFrag) {
  rpc::PduHeader header;
  header.type = rpc::PduType::kRequest;
  header.flags = flags;
  header.callId = callId;
  rpc::RequestBody body;
  body.opnum = opnum;
  body.stubData = stub;
  return rpc::EncodePdu(header, body);
}

// A raw connection that has bound, with what it has read so far.
struct BoundPeer {
  rpc::Socket socket;
  std::vector<uint8_t> buffer;

  explicit BoundPeer(const std::string& endpoint) : socket(ConnectToPort("127.0.0.1", endpoint)) {
    const std::vector<uint8_t> bind = BindBytes();
    EXPECT_TRUE(socket.SendAll(bind.data(), bind.size()));
    rpc::DecodeResult ack = Decode(ReadPdu(socket, buffer));
    EXPECT_EQ(ack.pdu.header.type, rpc::PduType::kBindAck);
  }

  static rpc::DecodeResult Decode(const std::vector<uint8_t>& bytes) {
    return rpc::DecodePdu(bytes.data(), bytes.size());
  }

  // Procedure 0 on this connection; the answer, or nothing when the connection failed.
  std::optional<int32_t> SendMessage(uint32_t callId, int32_t message) {
    const std::vector<uint8_t> request =
        Request(callId, kRemoteSendMessage, EncodeSendMessageRequest({message, 0, 0}));
    if (!socket.SendAll(request.data(), request.size())) return std::nullopt;
    rpc::DecodeResult reply = Decode(ReadPdu(socket, buffer));
    const auto* body = std::get_if<rpc::ResponseBody>(&reply.pdu.body);
    int32_t answer = 0;
    if (body == nullptr || DecodeLongResponse(body->stubData.data(), body->stubData.size(),
                                              reply.pdu.header.representation,
                                              answer) != rpc::kStatusOk) {
      return std::nullopt;
    }
    return answer;
  }
};

TEST(ServerIdleTest, SixtyFourIdleConnectionsKeepARealClientOutOnlyUntilTheirDeadline) {
  ListeningServer server(1500);
  // Every place taken: silent connections, and one that sent half a bind and stopped.
  std::vector<rpc::Socket> idle;
  for (size_t i = 0; i < rpc::RpcServer::kMaxConnections; ++i) {
    idle.push_back(ConnectToPort("127.0.0.1", server.Endpoint()));
    ASSERT_TRUE(idle.back().IsValid()) << i;
  }
  const std::vector<uint8_t> bind = BindBytes();
  ASSERT_TRUE(idle.front().SendAll(bind.data(), bind.size() / 2));

  // The client tries again, as farpad's poll does, until it is served or the safety limit ends
  // the test; the places free up at the idle deadline.
  rpc::RpcBinding binding = server.Bind();
  RemoteControlClient client(binding);
  bool served = false;
  int refusals = 0;
  for (Clock::time_point limit = SafetyLimit(); !served && Clock::now() < limit;) {
    try {
      EXPECT_EQ(client.RemoteSendMessage(1, 2, 3), Answer(1, 2, 3));
      served = true;
    } catch (const rpc::RpcException&) {
      ++refusals;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
  }
  EXPECT_TRUE(served) << "idle connections kept the client out; refused " << refusals << " times";
  const Clock::time_point limit = SafetyLimit();
  for (size_t i = 0; i < idle.size(); ++i) EXPECT_TRUE(ClosedByServer(idle[i], limit)) << i;
}

TEST(ServerIdleTest, OnlyBindsAndWholeCallsKeepAConnectionOpen) {
  ListeningServer server(2000);
  BoundPeer calling(server.Endpoint());
  BoundPeer endlessCall(server.Endpoint());
  BoundPeer cancelling(server.Endpoint());
  rpc::Socket trickling = ConnectToPort("127.0.0.1", server.Endpoint());
  const std::vector<uint8_t> bind = BindBytes();

  const std::vector<uint8_t> first = Request(2, kRemoteAddFile, {1, 0, 0, 0}, rpc::kPfcFirstFrag);
  ASSERT_TRUE(endlessCall.socket.SendAll(first.data(), first.size()));
  rpc::PduHeader orphaned;
  orphaned.type = rpc::PduType::kOrphaned;
  orphaned.flags = rpc::kPfcFirstFrag | rpc::kPfcLastFrag;
  const std::vector<uint8_t> orphanedBytes = rpc::EncodePdu(orphaned, std::monostate{});

  // Twice the deadline: one peer calls every quarter second; the others keep sending too, but
  // never a bind or a whole call. Sends to a closed connection may fail and are not checked.
  const std::vector<uint8_t> middle = Request(2, kRemoteAddFile, {0, 0, 0, 0}, 0);
  for (uint32_t round = 0; round < 16; ++round) {
    std::optional<int32_t> answer = calling.SendMessage(10 + round, static_cast<int32_t>(round));
    ASSERT_TRUE(answer) << "a connection that calls was closed, round " << round;
    EXPECT_EQ(*answer, Answer(static_cast<int32_t>(round), 0, 0));
    endlessCall.socket.SendAll(middle.data(), middle.size(), 100);
    cancelling.socket.SendAll(orphanedBytes.data(), orphanedBytes.size(), 100);
    if (round < bind.size()) trickling.SendAll(&bind[round], 1, 100);
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
  }
  const Clock::time_point limit = SafetyLimit();
  EXPECT_TRUE(ClosedByServer(endlessCall.socket, limit)) << "fragments of a call that never ends";
  EXPECT_TRUE(ClosedByServer(cancelling.socket, limit)) << "PDUs that need no answer";
  EXPECT_TRUE(ClosedByServer(trickling, limit)) << "a bind that trickles in";
}

TEST(ServerRequestTest, ARequestPastTheCapIsRefusedOnAConnectionThatStaysOpen) {
  ListeningServer server(rpc::RpcServer::kDefaultIdleTimeoutMilliseconds);
  BoundPeer peer(server.Endpoint());
  const std::string huge(rpc::kMaxRequestStubSize, 'h');
  for (const auto& fragment : rpc::EncodeRequestFragments(
           2, 0, kRemoteAddFile, EncodeTextRequest(huge.c_str()), rpc::kDefaultFragmentSize)) {
    ASSERT_TRUE(peer.socket.SendAll(fragment.data(), fragment.size()));
  }
  rpc::DecodeResult fault = BoundPeer::Decode(ReadPdu(peer.socket, peer.buffer));
  ASSERT_EQ(fault.pdu.header.type, rpc::PduType::kFault);
  EXPECT_EQ(fault.pdu.header.callId, 2u);
  EXPECT_TRUE(fault.pdu.header.flags & rpc::kPfcDidNotExecute);
  EXPECT_EQ(rpc::FaultToStatus(std::get<rpc::FaultBody>(fault.pdu.body).status),
            rpc::kStatusAccessDenied);
  EXPECT_EQ(peer.SendMessage(3, 77), Answer(77, 0, 0));
}

TEST(ServerVersionTest, ABindOfAnotherProtocolVersionGetsBindNakAndMayBindAgain) {
  ListeningServer server(rpc::RpcServer::kDefaultIdleTimeoutMilliseconds);
  for (auto [major, minor] : {std::pair<uint8_t, uint8_t>{4, 0}, {5, 2}, {6, 0}}) {
    SCOPED_TRACE(std::to_string(major) + "." + std::to_string(minor));
    rpc::Socket socket = ConnectToPort("127.0.0.1", server.Endpoint());
    std::vector<uint8_t> bind = BindBytes(7);
    bind[0] = major;
    bind[1] = minor;
    ASSERT_TRUE(socket.SendAll(bind.data(), bind.size()));
    std::vector<uint8_t> buffer;
    rpc::DecodeResult nak = BoundPeer::Decode(ReadPdu(socket, buffer));
    ASSERT_EQ(nak.status, rpc::DecodeStatus::kMessage);
    ASSERT_EQ(nak.pdu.header.type, rpc::PduType::kBindNak);
    EXPECT_EQ(nak.pdu.header.callId, 7u);
    const auto& body = std::get<rpc::BindNakBody>(nak.pdu.body);
    EXPECT_EQ(body.rejectReason, rpc::kRejectProtocolVersionNotSupported);
    EXPECT_EQ(body.versions, (std::vector<std::pair<uint8_t, uint8_t>>{{5, 0}, {5, 1}}));

    bind = BindBytes(8);
    ASSERT_TRUE(socket.SendAll(bind.data(), bind.size()));
    EXPECT_EQ(BoundPeer::Decode(ReadPdu(socket, buffer)).pdu.header.type, rpc::PduType::kBindAck);
    const std::vector<uint8_t> request =
        Request(9, kRemoteSendMessage, EncodeSendMessageRequest({5, 6, 7}));
    ASSERT_TRUE(socket.SendAll(request.data(), request.size()));
    EXPECT_EQ(BoundPeer::Decode(ReadPdu(socket, buffer)).pdu.header.type, rpc::PduType::kResponse);
  }
}

// Whether this machine can open a socket on the IPv6 loopback address at all.
bool MachineHasIpv6Loopback() {
#ifdef _WIN32
  SOCKET s = socket(AF_INET6, SOCK_STREAM, IPPROTO_TCP);
  if (s == INVALID_SOCKET) return false;
  sockaddr_in6 address{};
  address.sin6_family = AF_INET6;
  address.sin6_addr.s6_addr[15] = 1;
  const bool bound = bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  closesocket(s);
#else
  int s = socket(AF_INET6, SOCK_STREAM, 0);
  if (s < 0) return false;
  sockaddr_in6 address{};
  address.sin6_family = AF_INET6;
  address.sin6_addr = in6addr_loopback;
  const bool bound = bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  close(s);
#endif
  return bound;
}

TEST(ServerAddressTest, IPv6AndIPv4BothReachTheEndpoint) {
  ListeningServer server(rpc::RpcServer::kDefaultIdleTimeoutMilliseconds);
  // Opened after the server, which has taken the network layer this probe needs on Windows.
  if (!MachineHasIpv6Loopback()) GTEST_SKIP() << "this machine has no IPv6 loopback";
  for (const char* host : {"::1", "127.0.0.1"}) {
    rpc::RpcBinding binding = server.Bind(host);
    try {
      EXPECT_EQ(RemoteControlClient(binding).RemoteSendMessage(8, 9, 10), Answer(8, 9, 10)) << host;
    } catch (const rpc::RpcException& e) {
      ADD_FAILURE() << host << ": status " << e.Status();
    }
  }
}

}  // namespace
}  // namespace remote
