// PDU reader and encoders: exact bytes, every PDU fed whole and byte by byte, malformed input.
#include "rpc/protocol/Pdu.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "rpc/protocol/RemoteControl.h"
#include "rpc/protocol/RpcStatus.h"

namespace rpc {
namespace {

// Each int is cut to its low byte, so tables can be written as plain literals.
std::vector<uint8_t> Bytes(std::initializer_list<int> values) {
  std::vector<uint8_t> out;
  for (int v : values) out.push_back(static_cast<uint8_t>(v));
  return out;
}

// One context, id 0, for the RemoteControl interface with NDR as its only transfer syntax; the
// layout test expects exactly these bytes.
BindBody RemoteControlBind() {
  BindBody body;
  PresentationContext context;
  context.contextId = 0;
  context.abstractSyntax = remote::RemoteControlInterface();
  context.transferSyntaxes.push_back(NdrTransferSyntax());
  body.contexts.push_back(context);
  return body;
}

// Every header here is a single fragment with both first and last flags set; only the fragmenting
// encoder sets them otherwise.
PduHeader Header(PduType type, uint32_t callId,
                 DataRepresentation representation = kLocalDataRepresentation) {
  PduHeader header;
  header.type = type;
  header.flags = kPfcFirstFrag | kPfcLastFrag;
  header.callId = callId;
  header.representation = representation;
  return header;
}

// The whole encoding is compared with fixed bytes, so a change in field order, padding, default
// fragment sizes or UUID byte order fails here.
TEST(PduEncodeTest, BindForRemoteControlHasTheWireLayout) {
  std::vector<uint8_t> expected = Bytes({
      0x05, 0x00, 0x0b, 0x03, 0x10, 0x00, 0x00, 0x00,  // version 5.0, bind, first|last, LE
      0x48, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00,  // 72 bytes, no auth, call 1
      0xd0, 0x16, 0xd0, 0x16, 0x00, 0x00, 0x00, 0x00,  // 5840/5840, group 0
      0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00,  // one context: id 0, one syntax
      0x00, 0xdd, 0x22, 0xc1, 0x4c, 0xa6, 0xd1, 0x11,  // c122dd00-a64c-11d1-
      0x9e, 0x38, 0x00, 0xa0, 0x24, 0xd4, 0x12, 0x2f,  // 9e38-00a024d4122f
      0x01, 0x00, 0x00, 0x00,                          // version 1.0
      0x04, 0x5d, 0x88, 0x8a, 0xeb, 0x1c, 0xc9, 0x11,  // NDR 8a885d04-1ceb-11c9-
      0x9f, 0xe8, 0x08, 0x00, 0x2b, 0x10, 0x48, 0x60,  // 9fe8-08002b104860
      0x02, 0x00, 0x00, 0x00,                          // version 2.0
  });
  EXPECT_EQ(EncodePdu(Header(PduType::kBind, 1), RemoteControlBind()), expected);
}

// The 7 shows up as the call id and the final true as the did-not-execute bit that turns flags
// 0x03 into 0x23.
TEST(PduEncodeTest, FaultCarriesStatusAndDidNotExecute) {
  std::vector<uint8_t> expected = Bytes({
      0x05, 0x00, 0x03, 0x23, 0x10, 0x00, 0x00, 0x00,  // fault, first|last|did-not-execute
      0x20, 0x00, 0x00, 0x00, 0x07, 0x00, 0x00, 0x00,  // 32 bytes, call 7
      0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,  // alloc hint, context 0, cancel count
      0x02, 0x00, 0x01, 0x1c, 0x00, 0x00, 0x00, 0x00,  // operation range error, reserved
  });
  EXPECT_EQ(EncodeFault(7, 0, kNcaOpRangeError, true), expected);
}

// Every kind of PDU this runtime reads, in both byte orders.
std::vector<std::pair<std::string, std::vector<uint8_t>>> SamplePdus() {
  std::vector<std::pair<std::string, std::vector<uint8_t>>> samples;
  for (DataRepresentation representation :
       {kLocalDataRepresentation, kBigEndianDataRepresentation}) {
    // The suffix keeps the two byte orders apart in SCOPED_TRACE output.
    std::string order = representation == kLocalDataRepresentation ? "LE" : "BE";
    samples.emplace_back("bind" + order,
                         EncodePdu(Header(PduType::kBind, 3, representation), RemoteControlBind()));
    BindAckBody ack;
    ack.secondaryAddress = "8000";
    ack.results.push_back({kResultAcceptance, 0, NdrTransferSyntax()});
    // A rejected result carries an empty transfer syntax, which must still round-trip.
    ack.results.push_back({kResultProviderRejection, kReasonAbstractSyntaxNotSupported, {}});
    samples.emplace_back("bindAck" + order,
                         EncodePdu(Header(PduType::kBindAck, 3, representation), ack));
    BindNakBody nak;
    nak.rejectReason = kRejectAuthenticationTypeNotRecognized;
    nak.versions.emplace_back(5, 0);
    samples.emplace_back("bindNak" + order,
                         EncodePdu(Header(PduType::kBindNak, 3, representation), nak));
    RequestBody request;
    request.allocHint = 5;
    request.contextId = 2;
    request.opnum = 3;
    request.stubData = {1, 2, 3, 4, 5};
    samples.emplace_back("request" + order,
                         EncodePdu(Header(PduType::kRequest, 9, representation), request));
    PduHeader objectHeader = Header(PduType::kRequest, 9, representation);
    objectHeader.flags |= kPfcObjectUuid;
    // The same request is reused, so stub data, context and opnum carry over and only the object
    // differs; the object flag in the header must accompany it, as ObjectFlagWithoutObject shows.
    request.hasObject = true;
    Uuid::Parse("01234567-89ab-cdef-0123-456789abcdef", request.object);
    samples.emplace_back("objectRequest" + order, EncodePdu(objectHeader, request));
    ResponseBody response;
    response.stubData = {9, 8, 7};
    samples.emplace_back("response" + order,
                         EncodePdu(Header(PduType::kResponse, 9, representation), response));
    FaultBody fault;
    fault.status = kNcaUnknownIf;
    samples.emplace_back("fault" + order,
                         EncodePdu(Header(PduType::kFault, 9, representation), fault));
  }
  return samples;
}

// Every strict prefix must be kNeedMore, never an error or a message, so a stream reader keeps
// waiting until the PDU is complete.
TEST(PduDecodeTest, EverySampleFedByteByByteNeedsMoreUntilItsLastByte) {
  for (const auto& [name, bytes] : SamplePdus()) {
    SCOPED_TRACE(name);
    for (size_t size = 0; size < bytes.size(); ++size) {
      DecodeResult partial = DecodePdu(bytes.data(), size);
      ASSERT_EQ(partial.status, DecodeStatus::kNeedMore) << "at " << size;
    }
    // A second copy behind the first checks that consumed stops at the fragment length instead of
    // taking the whole buffer.
    std::vector<uint8_t> withNext = bytes;
    withNext.insert(withNext.end(), bytes.begin(), bytes.end());
    DecodeResult whole = DecodePdu(withNext.data(), withNext.size());
    ASSERT_EQ(whole.status, DecodeStatus::kMessage);
    EXPECT_EQ(whole.consumed, bytes.size());
    // Reading and writing again gives the same bytes: nothing was lost or invented.
    EXPECT_EQ(EncodePdu(whole.pdu.header, whole.pdu.body), bytes);
  }
}

TEST(PduDecodeTest, BigEndianFieldsAreConverted) {
  RequestBody request;
  request.allocHint = 0x01020304;
  request.contextId = 0x0506;
  request.opnum = 2;
  std::vector<uint8_t> bytes =
      EncodePdu(Header(PduType::kRequest, 0x0a0b0c0d, kBigEndianDataRepresentation), request);
  EXPECT_EQ(bytes[4], 0x00);                                   // label: big-endian, ASCII
  // Bytes 8 and 9 are the fragment length, most significant first: 24 is the 16-byte common header
  // plus alloc hint, context id and opnum, with an empty stub.
  EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 8, bytes.begin() + 10), Bytes({0, 24}));
  DecodeResult decoded = DecodePdu(bytes.data(), bytes.size());
  ASSERT_EQ(decoded.status, DecodeStatus::kMessage);
  EXPECT_EQ(decoded.pdu.header.callId, 0x0a0b0c0du);
  const auto& body = std::get<RequestBody>(decoded.pdu.body);
  EXPECT_EQ(body.allocHint, 0x01020304u);
  EXPECT_EQ(body.contextId, 0x0506);
  EXPECT_EQ(body.opnum, 2);

  BindBody bind = RemoteControlBind();
  bytes = EncodePdu(Header(PduType::kBind, 1, kBigEndianDataRepresentation), bind);
  decoded = DecodePdu(bytes.data(), bytes.size());
  ASSERT_EQ(decoded.status, DecodeStatus::kMessage);
  const auto& decodedBind = std::get<BindBody>(decoded.pdu.body);
  // UUIDs hold integer fields too, so a big-endian bind must convert them or the interface would
  // not match.
  EXPECT_EQ(decodedBind.contexts.at(0).abstractSyntax, remote::RemoteControlInterface());
  EXPECT_EQ(decodedBind.contexts.at(0).transferSyntaxes.at(0), NdrTransferSyntax());
}

TEST(PduDecodeTest, AuthenticationTrailerIsKeptOutOfTheStub) {
  RequestBody request;
  // Sixteen stub bytes so the last twelve can be reread as an 8-byte trailer plus 4 auth bytes,
  // leaving four of stub.
  request.stubData = {1, 2, 3, 4, 0xAA, 0xBB, 0xCC, 0xDD, 0, 0, 0, 0, 0xEE, 0xEE, 0xEE, 0xEE};
  std::vector<uint8_t> bytes = EncodePdu(Header(PduType::kRequest, 1), request);
  bytes[10] = 4;  // auth_length: the last 4 bytes, after the 8-byte trailer before them
  DecodeResult decoded = DecodePdu(bytes.data(), bytes.size());
  ASSERT_EQ(decoded.status, DecodeStatus::kMessage);
  EXPECT_EQ(decoded.pdu.header.authLength, 4);
  EXPECT_EQ(std::get<RequestBody>(decoded.pdu.body).stubData, Bytes({1, 2, 3, 4}));
}

struct MalformedCase {
  const char* name;
  std::vector<uint8_t> bytes;
  friend void PrintTo(const MalformedCase& c, std::ostream* os) { *os << c.name; }
};

class PduMalformedTest : public ::testing::TestWithParam<MalformedCase> {};

// A malformed header must be kError, not kNeedMore, so a stream reader gives up instead of waiting
// for bytes that cannot make it valid.
TEST_P(PduMalformedTest, IsAnErrorNotAWait) {
  const MalformedCase& c = GetParam();
  EXPECT_EQ(DecodePdu(c.bytes.data(), c.bytes.size()).status, DecodeStatus::kError);
}

// Taken by value, so the caller's vector is untouched and a patched copy comes back.
std::vector<uint8_t> Patched(std::vector<uint8_t> bytes, size_t index, uint8_t value) {
  bytes.at(index) = value;
  return bytes;
}

std::vector<uint8_t> ValidBind() { return EncodePdu(Header(PduType::kBind, 1), RemoteControlBind()); }

std::vector<uint8_t> Truncated(std::vector<uint8_t> bytes, size_t size) {
  bytes.resize(size);
  // Only the low length byte is set, so size must stay below 256 (the uses pass 50, 22 and 26);
  // the cut then is a complete but short fragment that the decoder must find incomplete rather
  // than wait on.
  bytes[8] = static_cast<uint8_t>(size);  // a shorter fragment that says so
  bytes[9] = 0;
  return bytes;
}

// The one- and two-byte cases must fail before a whole header arrives; patched offsets follow the
// bind layout above: 2 type, 3 flags, 4 data representation, 8 fragment length, 10 auth length, 24
// context count, 30 transfer count. A request cut at 22 ends before its opnum at 22, a fault cut
// at 26 inside its status at 24.
INSTANTIATE_TEST_SUITE_P(
    Cases, PduMalformedTest,
    ::testing::Values(
        MalformedCase{"WrongVersionSeenAtOnce", Bytes({0x04})},
        MalformedCase{"UnknownMinorVersion", Bytes({0x05, 0x02})},
        MalformedCase{"FragmentShorterThanHeader", Patched(ValidBind(), 8, 15)},
        MalformedCase{"UnknownIntegerFormat", Patched(ValidBind(), 4, 0x20)},
        MalformedCase{"UnknownCharacterFormat", Patched(ValidBind(), 4, 0x12)},
        MalformedCase{"ConnectionlessType", Patched(ValidBind(), 2, 1)},
        MalformedCase{"UnknownType", Patched(ValidBind(), 2, 40)},
        MalformedCase{"AuthLongerThanFragment", Patched(ValidBind(), 10, 60)},
        MalformedCase{"ContextCountBeyondFragment", Patched(ValidBind(), 24, 2)},
        MalformedCase{"TransferCountBeyondFragment", Patched(ValidBind(), 30, 2)},
        MalformedCase{"BindCutInsideContext", Truncated(ValidBind(), 50)},
        MalformedCase{"RequestWithoutOpnum", Truncated(EncodePdu(Header(PduType::kRequest, 1),
                                                                RequestBody{}),
                                                      22)},
        MalformedCase{"ObjectFlagWithoutObject",
                      Patched(EncodePdu(Header(PduType::kRequest, 1), RequestBody{}), 3, 0x83)},
        MalformedCase{"FaultWithoutStatus",
                      Truncated(EncodePdu(Header(PduType::kFault, 1), FaultBody{}), 26)}),
    [](const ::testing::TestParamInfo<MalformedCase>& info) { return info.param.name; });

// For versions DecodePdu rejects, DecodeOtherVersionBind still frames a bind by its fragment
// length, reading type, versions and call id in either byte order but leaving the body as
// monostate, so the whole fragment can be consumed.
TEST(OtherVersionBindTest, IsFramedByTheCommonHeaderAndNeedsItsWholeFragment) {
  for (auto [major, minor] : {std::pair<uint8_t, uint8_t>{4, 0}, {5, 2}, {6, 0}, {0, 0}}) {
    SCOPED_TRACE(std::to_string(major) + "." + std::to_string(minor));
    for (DataRepresentation representation :
         {kLocalDataRepresentation, kBigEndianDataRepresentation}) {
      // A bind whose body a reader of that version would find, twelve bytes past its header.
      std::vector<uint8_t> bytes = EncodePdu(Header(PduType::kBind, 0x01020304, representation),
                                             RemoteControlBind());
      bytes[0] = major;
      bytes[1] = minor;
      ASSERT_EQ(DecodePdu(bytes.data(), bytes.size()).status, DecodeStatus::kError);
      for (size_t size = 0; size < bytes.size(); ++size) {
        ASSERT_EQ(DecodeOtherVersionBind(bytes.data(), size).status, DecodeStatus::kNeedMore)
            << size;
      }
      // Consumed must equal the original size, leaving this extra byte unread.
      bytes.push_back(0xEE);  // the next PDU's first byte stays unread
      DecodeResult decoded = DecodeOtherVersionBind(bytes.data(), bytes.size());
      ASSERT_EQ(decoded.status, DecodeStatus::kMessage);
      EXPECT_EQ(decoded.consumed, bytes.size() - 1);
      EXPECT_EQ(decoded.pdu.header.versionMajor, major);
      EXPECT_EQ(decoded.pdu.header.versionMinor, minor);
      EXPECT_EQ(decoded.pdu.header.type, PduType::kBind);
      EXPECT_EQ(decoded.pdu.header.callId, 0x01020304u);
      EXPECT_TRUE(std::holds_alternative<std::monostate>(decoded.pdu.body));
    }
  }
}

// Only a bind of another version is framed: binds of 5.0 and 5.1, other types, text, and a
// version-4 bind with a short fragment length or an unknown integer format are errors without
// waiting for more.
TEST(OtherVersionBindTest, AnythingElseIsAnErrorAtOnce) {
  const std::pair<const char*, std::vector<uint8_t>> cases[] = {
      {"a bind of version 5.0", ValidBind()},
      {"a bind of version 5.1", Patched(ValidBind(), 1, 1)},
      {"a request of version 4.0", Bytes({0x04, 0x00, 0x00})},
      {"an alter_context of version 6.0", Bytes({0x06, 0x00, 0x0e})},
      {"text", Bytes({'G', 'E', 'T', ' ', '/', ' ', 'H', 'T', 'T', 'P', '/', '1', '.', '0', 13, 10})},
      {"shorter than a header", Patched(Patched(ValidBind(), 0, 4), 8, 15)},
      {"unknown integer format", Patched(Patched(ValidBind(), 0, 4), 4, 0x20)},
  };
  for (const auto& [behaviour, bytes] : cases) {
    EXPECT_EQ(DecodeOtherVersionBind(bytes.data(), bytes.size()).status, DecodeStatus::kError)
        << behaviour;
  }
}

TEST(FragmentTest, RequestSplitsAtTheFragmentSizeWithoutAnEmptyFragment) {
  // Stub sizes cover empty, one byte, exactly one fragment, one byte over, three full, and 32784,
  // which needs 24 fragments: 23 full ones of 1408 bytes make 32384, leaving 400 for the last.
  const size_t perFragment = kMinFragmentSize - kRequestHeaderSize;  // 1408, a multiple of 8
  for (size_t size : {size_t{0}, size_t{1}, perFragment, perFragment + 1, 3 * perFragment,
                      size_t{32784}}) {
    SCOPED_TRACE(size);
    std::vector<uint8_t> stub(size);
    // Bytes vary with their index so a shifted, dropped or reordered fragment shows in the joined
    // comparison.
    for (size_t i = 0; i < size; ++i) stub[i] = static_cast<uint8_t>(i * 7);
    auto fragments = EncodeRequestFragments(4, 0, 2, stub, kMinFragmentSize);
    // An empty stub still gives one fragment; otherwise the count rounds up, so 1409 bytes give
    // two.
    EXPECT_EQ(fragments.size(), size == 0 ? 1 : (size + perFragment - 1) / perFragment);
    std::vector<uint8_t> joined;
    for (size_t i = 0; i < fragments.size(); ++i) {
      const auto& bytes = fragments[i];
      EXPECT_LE(bytes.size(), kMinFragmentSize);
      DecodeResult decoded = DecodePdu(bytes.data(), bytes.size());
      ASSERT_EQ(decoded.status, DecodeStatus::kMessage);
      uint8_t flags = decoded.pdu.header.flags;
      // Only fragment 0 is first and only the final one is last; a single fragment carries both
      // flags.
      EXPECT_EQ((flags & kPfcFirstFrag) != 0, i == 0);
      EXPECT_EQ((flags & kPfcLastFrag) != 0, i + 1 == fragments.size());
      const auto& body = std::get<RequestBody>(decoded.pdu.body);
      EXPECT_EQ(body.opnum, 2);
      // No fragment is empty unless the whole stub is.
      EXPECT_TRUE(size == 0 || !body.stubData.empty());
      joined.insert(joined.end(), body.stubData.begin(), body.stubData.end());
    }
    EXPECT_EQ(joined, stub);
  }
}

TEST(FragmentTest, NegotiationNeverGoesBelowTheMinimum) {
  // Offers below 1432 are raised to it, offers between are kept, and offers above the default are
  // capped at 5840, so 0 gives 1432 and 65535 gives 5840.
  const std::pair<uint16_t, uint16_t> cases[] = {{0, 1432},    {100, 1432},  {1432, 1432},
                                                 {4280, 4280}, {5840, 5840}, {65535, 5840}};
  for (const auto& [offer, expected] : cases) {
    EXPECT_EQ(NegotiateFragmentSize(offer, kDefaultFragmentSize), expected) << offer;
  }
}

TEST(UuidTest, ParsesAndPrintsTheTextForm) {
  Uuid uuid;
  // Parse accepts mixed-case hex, reads the first group as a number, and ToString prints
  // lowercase.
  ASSERT_TRUE(Uuid::Parse("C122DD00-a64c-11d1-9e38-00a024d4122f", uuid));
  EXPECT_EQ(uuid.timeLow, 0xc122dd00u);
  EXPECT_EQ(uuid.timeMid, 0xa64c);
  EXPECT_EQ(uuid.clockSeqAndNode[7], 0x2f);
  EXPECT_EQ(uuid.ToString(), "c122dd00-a64c-11d1-9e38-00a024d4122f");
  // Rejected: an empty string, a dash in the wrong place with an extra digit, a non-hex letter,
  // and one digit short.
  for (const char* bad : {"", "c122dd00a64c-11d1-9e38-00a024d4122f0",
                          "g122dd00-a64c-11d1-9e38-00a024d4122f",
                          "c122dd00-a64c-11d1-9e38-00a024d4122"}) {
    EXPECT_FALSE(Uuid::Parse(bad, uuid)) << bad;
  }
}

}  // namespace
}  // namespace rpc
