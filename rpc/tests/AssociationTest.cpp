// Server and client connection state machines: negotiation, reassembly, faults, violations.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "rpc/protocol/ClientAssociation.h"
#include "rpc/protocol/RemoteControl.h"
#include "rpc/protocol/ServerAssociation.h"

namespace rpc {
namespace {

// Tests for the server and client connection state machines. Every test PDU is encoded and then
// decoded, so the state machines only ever see what the wire codec produces; Decode also checks
// that exactly one whole message was used up. Server tests send bind, alter-context and request
// PDUs to ServerAssociation::Receive and check the Step it returns: its encoded replies, the call
// it dispatches and its close flag. A bind has to come before any request on the context ids it
// accepts. Client tests send bind replies and response or fault fragments to ClientAssociation and
// check the status or progress it reports.
Pdu Decode(const std::vector<uint8_t>& bytes) {
  DecodeResult decoded = DecodePdu(bytes.data(), bytes.size());
  EXPECT_EQ(decoded.status, DecodeStatus::kMessage);
  EXPECT_EQ(decoded.consumed, bytes.size());
  return decoded.pdu;
}

SyntaxId WithVersion(uint16_t major, uint16_t minor) {
  SyntaxId syntax = remote::RemoteControlInterface();
  syntax.versionMajor = major;
  syntax.versionMinor = minor;
  return syntax;
}

// Flipping the lowest bit of timeLow gives a UUID that differs from the accepted one while the
// version stays 1.0, so only the UUID check can reject it.
SyntaxId OtherUuid() {
  SyntaxId syntax = remote::RemoteControlInterface();
  syntax.uuid.timeLow ^= 1;
  return syntax;
}

// A transfer syntax other than NDR. It is used to show that the server picks NDR when both are
// offered, and rejects a context that offers only this one.
SyntaxId Ndr64() {
  SyntaxId syntax;
  Uuid::Parse("71710533-beba-4937-8319-b5dbef9ccc36", syntax.uuid);
  syntax.versionMajor = 1;
  return syntax;
}

// The acceptor admits only the remote control interface UUID at exactly version 1.0. "8000" comes
// back as the bind ack's secondary address, and the third constructor argument, a stub size cap,
// keeps its default here.
ServerAssociation MakeServer() {
  return ServerAssociation(
      [](const SyntaxId& requested) {
        return requested.uuid == remote::RemoteControlInterface().uuid &&
               requested.versionMajor == 1 && requested.versionMinor == 0;
      },
      "8000");
}

// Both fragment flags are set, since a bind is a single fragment. The offered sizes default to
// kDefaultFragmentSize; the first test passes smaller ones to check that they are raised.
Pdu BindPdu(PduType type, uint32_t callId, std::vector<PresentationContext> contexts,
            uint16_t maxXmit = kDefaultFragmentSize, uint16_t maxRecv = kDefaultFragmentSize) {
  Pdu pdu;
  pdu.header.type = type;
  pdu.header.flags = kPfcFirstFrag | kPfcLastFrag;
  pdu.header.callId = callId;
  BindBody body;
  body.maxXmitFrag = maxXmit;
  body.maxRecvFrag = maxRecv;
  body.contexts = std::move(contexts);
  return Decode(EncodePdu(pdu.header, body));
}

// With no transfer list given, a context offers NDR alone, which the server accepts when the
// abstract syntax matches.
PresentationContext Context(uint16_t id, SyntaxId abstractSyntax,
                            std::vector<SyntaxId> transfers = {NdrTransferSyntax()}) {
  return PresentationContext{id, abstractSyntax, std::move(transfers)};
}

// The flags choose the fragment's place in its call: kPfcFirstFrag, 0 for a middle fragment,
// kPfcLastFrag, or kWhole for a call of a single fragment.
Pdu RequestFragment(uint32_t callId, uint16_t contextId, uint16_t opnum, uint8_t flags,
                    std::vector<uint8_t> stub) {
  PduHeader header;
  header.type = PduType::kRequest;
  header.flags = flags;
  header.callId = callId;
  RequestBody body;
  body.contextId = contextId;
  body.opnum = opnum;
  body.stubData = std::move(stub);
  return Decode(EncodePdu(header, body));
}

constexpr uint8_t kWhole = kPfcFirstFrag | kPfcLastFrag;

// A bind must leave the connection open and give exactly one reply. std::get throws if that reply
// is not a bind ack, which fails the test.
BindAckBody AckOf(const ServerAssociation::Step& step) {
  EXPECT_FALSE(step.close);
  EXPECT_EQ(step.replies.size(), 1u);
  Pdu pdu = Decode(step.replies.at(0));
  return std::get<BindAckBody>(pdu.body);
}

// Offers of 100 and 200 bytes are below kMinFragmentSize, so the ack raises both to the minimum
// and the server then sends fragments of that size. The call id 5 is echoed in the reply.
TEST(ServerAssociationTest, AcceptsRemoteControlOverNdrAndRaisesSmallFragmentOffers) {
  ServerAssociation server = MakeServer();
  auto step = server.Receive(
      BindPdu(PduType::kBind, 5, {Context(0, remote::RemoteControlInterface())}, 100, 200));
  Pdu reply = Decode(step.replies.at(0));
  EXPECT_EQ(reply.header.type, PduType::kBindAck);
  EXPECT_EQ(reply.header.callId, 5u);
  const auto& ack = std::get<BindAckBody>(reply.body);
  EXPECT_EQ(ack.maxXmitFrag, kMinFragmentSize);
  EXPECT_EQ(ack.maxRecvFrag, kMinFragmentSize);
  EXPECT_EQ(ack.secondaryAddress, "8000");
  ASSERT_EQ(ack.results.size(), 1u);
  EXPECT_EQ(ack.results[0].result, kResultAcceptance);
  EXPECT_EQ(ack.results[0].transferSyntax, NdrTransferSyntax());
  EXPECT_EQ(server.SendFragmentSize(), kMinFragmentSize);
}

// PrintTo makes gtest print the case name rather than the bytes of the struct.
struct RejectionCase {
  const char* name;
  PresentationContext context;
  uint16_t reason;
  friend void PrintTo(const RejectionCase& c, std::ostream* os) { *os << c.name; }
};

class BindRejectionTest : public ::testing::TestWithParam<RejectionCase> {};

// A rejected context id stays unknown after the bind. A request on it is not dispatched and gets
// back a fault of unknown interface flagged as not executed, and the connection stays open.
TEST_P(BindRejectionTest, RejectsTheContextAndNeverDispatchesOnIt) {
  const RejectionCase& c = GetParam();
  ServerAssociation server = MakeServer();
  BindAckBody ack = AckOf(server.Receive(BindPdu(PduType::kBind, 1, {c.context})));
  ASSERT_EQ(ack.results.size(), 1u);
  EXPECT_EQ(ack.results[0].result, kResultProviderRejection);
  EXPECT_EQ(ack.results[0].reason, c.reason);

  auto step = server.Receive(RequestFragment(2, c.context.contextId, 0, kWhole, {0, 0, 0, 0}));
  EXPECT_FALSE(step.call.has_value());
  ASSERT_EQ(step.replies.size(), 1u);
  Pdu fault = Decode(step.replies[0]);
  EXPECT_EQ(std::get<FaultBody>(fault.body).status, kNcaUnknownIf);
  EXPECT_TRUE(fault.header.flags & kPfcDidNotExecute);
}

// A wrong version or UUID is rejected as an unsupported abstract syntax. An NDR64-only or empty
// transfer list is rejected as unsupported transfer syntaxes. The naming lambda gives each case
// its own test name.
INSTANTIATE_TEST_SUITE_P(
    Cases, BindRejectionTest,
    ::testing::Values(
        RejectionCase{"MinorVersionNewer", Context(0, WithVersion(1, 1)),
                      kReasonAbstractSyntaxNotSupported},
        RejectionCase{"MajorVersionTwo", Context(0, WithVersion(2, 0)),
                      kReasonAbstractSyntaxNotSupported},
        RejectionCase{"OtherUuid", Context(0, OtherUuid()), kReasonAbstractSyntaxNotSupported},
        RejectionCase{"Ndr64Only", Context(0, remote::RemoteControlInterface(), {Ndr64()}),
                      kReasonTransferSyntaxesNotSupported},
        RejectionCase{"NoTransferSyntax", Context(0, remote::RemoteControlInterface(), {}),
                      kReasonTransferSyntaxesNotSupported}),
    [](const ::testing::TestParamInfo<RejectionCase>& info) { return info.param.name; });

// Context 0 offers NDR64 before NDR and is still accepted, while context 1 is rejected. Each
// context gets its own result, in the order offered, and a request on context 0 is dispatched with
// its opnum and abstract syntax.
TEST(ServerAssociationTest, PicksNdrAmongSeveralProposalsAndAnswersEachContext) {
  ServerAssociation server = MakeServer();
  BindAckBody ack = AckOf(server.Receive(BindPdu(
      PduType::kBind, 1,
      {Context(0, remote::RemoteControlInterface(), {Ndr64(), NdrTransferSyntax()}),
       Context(1, OtherUuid())})));
  ASSERT_EQ(ack.results.size(), 2u);
  EXPECT_EQ(ack.results[0].result, kResultAcceptance);
  EXPECT_EQ(ack.results[1].result, kResultProviderRejection);
  auto step = server.Receive(RequestFragment(2, 0, 3, kWhole, {1, 2}));
  ASSERT_TRUE(step.call.has_value());
  EXPECT_EQ(step.call->opnum, 3);
  EXPECT_EQ(step.call->abstractSyntax, remote::RemoteControlInterface());
}

// A bind whose only context is rejected still gets an ack and binds the association, so a later
// alter-context can add context 1, and requests on it are then dispatched.
TEST(ServerAssociationTest, AlterContextAddsAContextAfterBind) {
  ServerAssociation server = MakeServer();
  AckOf(server.Receive(BindPdu(PduType::kBind, 1, {Context(0, OtherUuid())})));
  auto step =
      server.Receive(BindPdu(PduType::kAlterContext, 2, {Context(1, remote::RemoteControlInterface())}));
  Pdu reply = Decode(step.replies.at(0));
  EXPECT_EQ(reply.header.type, PduType::kAlterContextResp);
  EXPECT_EQ(std::get<BindAckBody>(reply.body).results.at(0).result, kResultAcceptance);
  EXPECT_TRUE(server.Receive(RequestFragment(3, 1, 0, kWhole, {})).call.has_value());
}

// A nonzero authLength alone is enough for a nak with authentication type not recognized, and the
// association stays unbound.
TEST(ServerAssociationTest, AuthenticatedBindIsNaked) {
  ServerAssociation server = MakeServer();
  Pdu bind = BindPdu(PduType::kBind, 1, {Context(0, remote::RemoteControlInterface())});
  bind.header.authLength = 16;
  auto step = server.Receive(bind);
  ASSERT_EQ(step.replies.size(), 1u);
  Pdu reply = Decode(step.replies[0]);
  EXPECT_EQ(reply.header.type, PduType::kBindNak);
  EXPECT_EQ(std::get<BindNakBody>(reply.body).rejectReason, kRejectAuthenticationTypeNotRecognized);
  EXPECT_FALSE(server.IsBound());
}

// The first, middle and last fragments of call 7 yield no call until the last one arrives. The
// stub bytes are then joined in arrival order, 1 to 5.
TEST(ServerAssociationTest, ReassemblesFragmentsInOrder) {
  ServerAssociation server = MakeServer();
  AckOf(server.Receive(BindPdu(PduType::kBind, 1, {Context(0, remote::RemoteControlInterface())})));
  EXPECT_FALSE(server.Receive(RequestFragment(7, 0, 2, kPfcFirstFrag, {1, 2})).call);
  EXPECT_FALSE(server.Receive(RequestFragment(7, 0, 2, 0, {3})).call);
  auto step = server.Receive(RequestFragment(7, 0, 2, kPfcLastFrag, {4, 5}));
  ASSERT_TRUE(step.call.has_value());
  EXPECT_EQ(step.call->stubData, (std::vector<uint8_t>{1, 2, 3, 4, 5}));
  EXPECT_EQ(step.call->callId, 7u);
}

// bindFirst decides whether a successful bind comes before the PDUs of the case.
struct ViolationCase {
  const char* name;
  bool bindFirst;
  std::vector<Pdu> pdus;
  friend void PrintTo(const ViolationCase& c, std::ostream* os) { *os << c.name; }
};

class ServerViolationTest : public ::testing::TestWithParam<ViolationCase> {};

// The acceptor admits any syntax and the cap is 100. The || stops feeding the remaining PDUs once
// one of them has closed the connection; the case passes if any PDU closed it.
TEST_P(ServerViolationTest, ClosesTheConnection) {
  const ViolationCase& c = GetParam();
  ServerAssociation server(
      [](const SyntaxId&) { return true; }, "1", 100);
  if (c.bindFirst) {
    AckOf(server.Receive(BindPdu(PduType::kBind, 1, {Context(0, remote::RemoteControlInterface())})));
  }
  bool closed = false;
  for (const Pdu& pdu : c.pdus) closed = closed || server.Receive(pdu).close;
  EXPECT_TRUE(closed);
}

// Each case breaks an ordering rule: a request or alter-context before a bind, a second bind, a
// continuation with no first fragment, a new call or another call's fragment in the middle of one,
// or a response PDU sent to a server.
INSTANTIATE_TEST_SUITE_P(
    Cases, ServerViolationTest,
    ::testing::Values(
        ViolationCase{"RequestBeforeBind", false, {RequestFragment(1, 0, 0, kWhole, {})}},
        ViolationCase{"AlterContextBeforeBind",
                      false,
                      {BindPdu(PduType::kAlterContext, 1, {})}},
        ViolationCase{"SecondBind", true, {BindPdu(PduType::kBind, 2, {})}},
        ViolationCase{"ContinuationWithoutFirst", true, {RequestFragment(2, 0, 0, kPfcLastFrag, {})}},
        ViolationCase{"NewCallBeforeLastFragment",
                      true,
                      {RequestFragment(2, 0, 0, kPfcFirstFrag, {}),
                       RequestFragment(3, 0, 0, kWhole, {})}},
        ViolationCase{"FragmentOfAnotherCall",
                      true,
                      {RequestFragment(2, 0, 0, kPfcFirstFrag, {}),
                       RequestFragment(3, 0, 0, kPfcLastFrag, {})}},
        ViolationCase{"ResponseFromAClient",
                      true,
                      {Decode(EncodeResponseFragments(1, 0, {}, kMinFragmentSize).at(0))}}),
    [](const ::testing::TestParamInfo<ViolationCase>& info) { return info.param.name; });

// The cap counts the stub bytes of the whole call: 60 + 40 = 100 is served. Call 3 carries 60 + 41
// + 41 + 1 = 143 bytes. The server drops the bytes silently until the last fragment, then refuses
// the call with access denied without closing the connection.
TEST(ServerAssociationTest, ARequestPastTheCapIsReadToItsEndThenRefused) {
  ServerAssociation server([](const SyntaxId&) { return true; }, "1", 100);
  AckOf(server.Receive(BindPdu(PduType::kBind, 1, {Context(0, remote::RemoteControlInterface())})));
  // Exactly the cap is served.
  auto step = server.Receive(RequestFragment(2, 0, 3, kPfcFirstFrag, std::vector<uint8_t>(60)));
  step = server.Receive(RequestFragment(2, 0, 3, kPfcLastFrag, std::vector<uint8_t>(40)));
  ASSERT_TRUE(step.call.has_value());
  EXPECT_EQ(step.call->stubData.size(), 100u);

  // One byte more: nothing is answered until the call's last fragment, and nothing dispatched.
  for (uint8_t flags : {kPfcFirstFrag, uint8_t{0}, uint8_t{0}}) {
    // The first fragment is 60 bytes and each middle one 41, so the running total is already past
    // the cap after the first middle fragment.
    step = server.Receive(RequestFragment(3, 0, 3, flags, std::vector<uint8_t>(flags ? 60 : 41)));
    EXPECT_FALSE(step.close);
    EXPECT_TRUE(step.replies.empty());
    EXPECT_FALSE(step.call.has_value());
  }
  step = server.Receive(RequestFragment(3, 0, 3, kPfcLastFrag, {1}));
  EXPECT_FALSE(step.close);
  EXPECT_FALSE(step.call.has_value());
  ASSERT_EQ(step.replies.size(), 1u);
  Pdu fault = Decode(step.replies[0]);
  EXPECT_EQ(fault.header.callId, 3u);
  EXPECT_TRUE(fault.header.flags & kPfcDidNotExecute);
  EXPECT_EQ(FaultToStatus(std::get<FaultBody>(fault.body).status), kStatusAccessDenied);

  // The association goes on as before.
  step = server.Receive(RequestFragment(4, 0, 1, kWhole, {7}));
  ASSERT_TRUE(step.call.has_value());
  EXPECT_EQ(step.call->stubData, (std::vector<uint8_t>{7}));
}

// Encodes a bind header with an empty body, then overwrites the first two bytes, the protocol
// version, with major and minor. The result is decoded by DecodeOtherVersionBind, so the test can
// check the reply's header version against them.
Pdu OtherVersionBind(uint8_t major, uint8_t minor, uint32_t callId) {
  std::vector<uint8_t> bytes = EncodePdu(
      BindPdu(PduType::kBind, callId, {Context(0, remote::RemoteControlInterface())}).header,
      BindBody{});
  bytes[0] = major;
  bytes[1] = minor;
  DecodeResult decoded = DecodeOtherVersionBind(bytes.data(), bytes.size());
  EXPECT_EQ(decoded.status, DecodeStatus::kMessage);
  return decoded.pdu;
}

// For 4.0, 5.2 and 6.0 alike, the nak is sent as version 5.0 and lists 5.0 and 5.1, and the
// connection stays open for a retry. Once bound, the same kind of bind closes the connection.
TEST(ServerAssociationTest, ABindOfAnotherProtocolVersionIsNakedWithTheVersionsSpokenHere) {
  for (auto [major, minor] : {std::pair<uint8_t, uint8_t>{4, 0}, {5, 2}, {6, 0}}) {
    SCOPED_TRACE(std::to_string(major) + "." + std::to_string(minor));
    ServerAssociation server = MakeServer();
    auto step = server.Receive(OtherVersionBind(major, minor, 9));
    EXPECT_FALSE(step.close);
    ASSERT_EQ(step.replies.size(), 1u);
    Pdu reply = Decode(step.replies[0]);
    EXPECT_EQ(reply.header.type, PduType::kBindNak);
    EXPECT_EQ(reply.header.callId, 9u);
    EXPECT_EQ(reply.header.versionMajor, 5);
    EXPECT_EQ(reply.header.versionMinor, 0);
    const auto& nak = std::get<BindNakBody>(reply.body);
    EXPECT_EQ(nak.rejectReason, kRejectProtocolVersionNotSupported);
    EXPECT_EQ(nak.versions, (std::vector<std::pair<uint8_t, uint8_t>>{{5, 0}, {5, 1}}));
    EXPECT_FALSE(server.IsBound());

    // The client may bind again with a version named there.
    AckOf(server.Receive(BindPdu(PduType::kBind, 10, {Context(0, remote::RemoteControlInterface())})));
    EXPECT_TRUE(server.Receive(RequestFragment(11, 0, 0, kWhole, {})).call.has_value());
    // Once bound, another bind of any version ends the connection.
    EXPECT_TRUE(server.Receive(OtherVersionBind(major, minor, 12)).close);
  }
}

// The client's maxRecvFrag of 1432 limits the server's response fragments. At 1408 stub bytes
// each, 32784 / 1408 = 23.3, so 24 fragments. A fault reply is always one fragment, and bad stub
// data maps to the NDR fault code.
TEST(ServerAssociationTest, ReplyHonoursTheNegotiatedFragmentSize) {
  ServerAssociation server = MakeServer();
  AckOf(server.Receive(BindPdu(PduType::kBind, 1, {Context(0, remote::RemoteControlInterface())},
                               kDefaultFragmentSize, 1432)));
  auto step = server.Receive(RequestFragment(4, 0, 1, kWhole, {}));
  ASSERT_TRUE(step.call);
  std::vector<uint8_t> response(32784, 0x5a);
  auto fragments = server.Reply(*step.call, kStatusOk, response, false);
  EXPECT_EQ(fragments.size(), 24u);  // 1408 stub bytes per 1432-byte fragment
  for (const auto& fragment : fragments) EXPECT_LE(fragment.size(), 1432u);

  auto fault = server.Reply(*step.call, kStatusBadStubData, {}, true);
  ASSERT_EQ(fault.size(), 1u);
  EXPECT_EQ(std::get<FaultBody>(Decode(fault[0]).body).status, kNcaFaultNdr);
}

// Each case uses a fresh client, so the cases cannot affect one another. A bind ack with no
// results and a fault are both protocol errors, while a nak means the call failed without being
// executed.
TEST(ClientAssociationTest, BindReplyDecidesTheCallStatus) {
  struct Case {
    const char* name;
    PduType type;
    PduBody body;
    RpcStatus expected;
  };
  BindAckBody accepted;
  accepted.results.push_back({kResultAcceptance, 0, NdrTransferSyntax()});
  BindAckBody wrongInterface;
  wrongInterface.results.push_back(
      {kResultProviderRejection, kReasonAbstractSyntaxNotSupported, {}});
  BindAckBody wrongSyntax;
  wrongSyntax.results.push_back(
      {kResultProviderRejection, kReasonTransferSyntaxesNotSupported, {}});
  BindNakBody nak;
  const Case cases[] = {
      {"Accepted", PduType::kBindAck, accepted, kStatusOk},
      {"UnknownInterface", PduType::kBindAck, wrongInterface, kStatusUnknownIf},
      {"TransferSyntax", PduType::kBindAck, wrongSyntax, kStatusUnsupportedTransSyn},
      {"EmptyResults", PduType::kBindAck, BindAckBody{}, kStatusProtocolError},
      {"Nak", PduType::kBindNak, nak, kStatusCallFailedDne},
      {"Fault", PduType::kFault, FaultBody{}, kStatusProtocolError},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ClientAssociation client(remote::RemoteControlInterface(), kDefaultFragmentSize,
                             kLocalDataRepresentation);
    PduHeader header;
    header.type = c.type;
    header.flags = kWhole;
    EXPECT_EQ(client.AcceptBindReply(Decode(EncodePdu(header, c.body))), c.expected);
  }
}

// 5000 stub bytes in fragments of minimum size. Every fragment but the last reports kNeedMore, and
// the reply keeps both the joined bytes and the sender's big-endian data representation.
TEST(ClientAssociationTest, CollectsResponseFragmentsAndMapsFaults) {
  ClientAssociation client(remote::RemoteControlInterface(), kMinFragmentSize,
                           kLocalDataRepresentation);
  std::vector<uint8_t> stub(5000);
  for (size_t i = 0; i < stub.size(); ++i) stub[i] = static_cast<uint8_t>(i);
  auto fragments = EncodeResponseFragments(9, 0, stub, kMinFragmentSize,
                                           kBigEndianDataRepresentation);
  CallReply reply;
  RpcStatus failure = kStatusOk;
  for (size_t i = 0; i < fragments.size(); ++i) {
    auto progress = client.AcceptReply(Decode(fragments[i]), reply, failure);
    EXPECT_EQ(progress, i + 1 == fragments.size() ? ClientAssociation::Progress::kComplete
                                                  : ClientAssociation::Progress::kNeedMore);
  }
  EXPECT_EQ(reply.stubData, stub);
  EXPECT_EQ(reply.representation, kBigEndianDataRepresentation);

  // Known wire fault codes map to their RPC statuses; an unknown code such as 0x12345 is passed
  // through as the status unchanged.
  const std::pair<uint32_t, RpcStatus> faults[] = {
      {kNcaOpRangeError, kStatusProcnumOutOfRange},
      {kNcaUnknownIf, kStatusUnknownIf},
      {kNcaFaultNdr, kStatusBadStubData},
      {kNcaServerTooBusy, kStatusServerTooBusy},
      {0x12345, 0x12345},
  };
  for (const auto& [wire, status] : faults) {
    EXPECT_EQ(client.AcceptReply(Decode(EncodeFault(9, 0, wire, true)), reply, failure),
              ClientAssociation::Progress::kFault);
    EXPECT_EQ(failure, status);
  }
  // Anything but a response or a fault breaks the connection.
  EXPECT_EQ(client.AcceptReply(Decode(EncodeRequestFragments(9, 0, 0, {}, 1432).at(0)), reply,
                               failure),
            ClientAssociation::Progress::kBroken);
  EXPECT_EQ(failure, kStatusProtocolError);
}

}  // namespace
}  // namespace rpc
