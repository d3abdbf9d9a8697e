// Connection-oriented DCE RPC PDUs (protocol version 5.0): records, a pure reader and pure encoders.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "rpc/protocol/Ndr.h"

namespace rpc {

struct Uuid {
  uint32_t timeLow = 0;
  uint16_t timeMid = 0;
  uint16_t timeHiAndVersion = 0;
  uint8_t clockSeqAndNode[8] = {};

  // Reads the text form "xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx".
  static bool Parse(const std::string& text, Uuid& uuid);
  std::string ToString() const;
  bool operator==(const Uuid& other) const;
  bool operator!=(const Uuid& other) const { return !(*this == other); }
};

// An interface or a transfer syntax with its version.
struct SyntaxId {
  Uuid uuid;
  uint16_t versionMajor = 0;
  uint16_t versionMinor = 0;

  bool operator==(const SyntaxId& other) const {
    return uuid == other.uuid && versionMajor == other.versionMajor &&
           versionMinor == other.versionMinor;
  }
  bool operator!=(const SyntaxId& other) const { return !(*this == other); }
};

// NDR 2.0, the one transfer syntax both sides speak.
SyntaxId NdrTransferSyntax();

enum class PduType : uint8_t {
  kRequest = 0,
  kResponse = 2,
  kFault = 3,
  kBind = 11,
  kBindAck = 12,
  kBindNak = 13,
  kAlterContext = 14,
  kAlterContextResp = 15,
  kAuth3 = 16,
  kShutdown = 17,
  kCoCancel = 18,
  kOrphaned = 19,
};

// pfc_flags bits.
constexpr uint8_t kPfcFirstFrag = 0x01;
constexpr uint8_t kPfcLastFrag = 0x02;
constexpr uint8_t kPfcPendingCancel = 0x04;
constexpr uint8_t kPfcConcMpx = 0x10;
constexpr uint8_t kPfcDidNotExecute = 0x20;
constexpr uint8_t kPfcMaybe = 0x40;
constexpr uint8_t kPfcObjectUuid = 0x80;

constexpr size_t kHeaderSize = 16;
// Request and response headers: the common header, alloc_hint, context id, opnum or cancel count.
constexpr size_t kRequestHeaderSize = 24;
// Every peer must accept fragments of this size, so no negotiation goes below it.
constexpr uint16_t kMinFragmentSize = 1432;
// What this side offers to send and receive; the platform's own runtime uses the same.
constexpr uint16_t kDefaultFragmentSize = 5840;

// Presentation-context results and their reasons.
constexpr uint16_t kResultAcceptance = 0;
constexpr uint16_t kResultUserRejection = 1;
constexpr uint16_t kResultProviderRejection = 2;
constexpr uint16_t kReasonNotSpecified = 0;
constexpr uint16_t kReasonAbstractSyntaxNotSupported = 1;
constexpr uint16_t kReasonTransferSyntaxesNotSupported = 2;
constexpr uint16_t kReasonLocalLimitExceeded = 3;

// bind_nak reasons.
constexpr uint16_t kRejectReasonNotSpecified = 0;
constexpr uint16_t kRejectProtocolVersionNotSupported = 4;
constexpr uint16_t kRejectAuthenticationTypeNotRecognized = 8;

struct PduHeader {
  uint8_t versionMajor = 5;  // rpc_vers
  uint8_t versionMinor = 0;  // rpc_vers_minor
  PduType type = PduType::kRequest;
  uint8_t flags = 0;  // pfc_flags
  DataRepresentation representation;  // packed_drep; governs every later integer
  uint16_t fragLength = 0;            // whole fragment, header included
  uint16_t authLength = 0;            // credentials at the end, after an 8-byte trailer
  uint32_t callId = 0;
};

// p_cont_elem_t: one proposed presentation context.
struct PresentationContext {
  uint16_t contextId = 0;                  // p_cont_id, chosen by the client
  SyntaxId abstractSyntax;                 // the interface and its version
  std::vector<SyntaxId> transferSyntaxes;  // n_transfer_syn and the proposals, in preference order
};

// bind and alter_context.
struct BindBody {
  uint16_t maxXmitFrag = kDefaultFragmentSize;  // largest fragment the client will send
  uint16_t maxRecvFrag = kDefaultFragmentSize;  // largest fragment the client accepts
  uint32_t assocGroupId = 0;                    // 0 asks for a new association group
  std::vector<PresentationContext> contexts;    // n_context_elem (8 bits), 3 reserved, the list
};

// p_result_t: the answer to one proposed context, in proposal order.
struct ContextResult {
  uint16_t result = kResultAcceptance;    // acceptance, user or provider rejection
  uint16_t reason = kReasonNotSpecified;  // why a context was rejected
  SyntaxId transferSyntax;                // the accepted syntax; zeros when rejected
};

// bind_ack and alter_context_resp.
struct BindAckBody {
  uint16_t maxXmitFrag = kDefaultFragmentSize;  // largest fragment the server will send
  uint16_t maxRecvFrag = kDefaultFragmentSize;  // largest fragment the server accepts
  uint32_t assocGroupId = 0;
  std::string secondaryAddress;  // port_any_t: the server's port as text; empty in alter_context_resp
  std::vector<ContextResult> results;  // after padding to 4: n_results (8 bits), 3 reserved, list
};

struct BindNakBody {
  uint16_t rejectReason = kRejectReasonNotSpecified;  // provider_reject_reason
  std::vector<std::pair<uint8_t, uint8_t>> versions;  // protocol versions the server speaks
};

struct RequestBody {
  uint32_t allocHint = 0;  // the sender's guess of the whole stub size; never trusted
  uint16_t contextId = 0;  // p_cont_id of a negotiated presentation context
  uint16_t opnum = 0;      // procedure number
  bool hasObject = false;  // object UUID present (kPfcObjectUuid)
  Uuid object;
  std::vector<uint8_t> stubData;  // NDR body, aligned from its own start (offset 24 or 40)
};

struct ResponseBody {
  uint32_t allocHint = 0;         // remaining stub bytes, a hint only
  uint16_t contextId = 0;         // the request's p_cont_id
  uint8_t cancelCount = 0;        // then one reserved byte
  std::vector<uint8_t> stubData;  // NDR body from offset 24
};

struct FaultBody {
  uint32_t allocHint = 0;
  uint16_t contextId = 0;
  uint8_t cancelCount = 0;  // then one reserved byte
  uint32_t status = 0;      // NCA fault code; then four reserved bytes
};

// The PDUs this runtime never acts on (auth3, shutdown, co_cancel, orphaned) carry no body.
using PduBody = std::variant<std::monostate, BindBody, BindAckBody, BindNakBody, RequestBody,
                             ResponseBody, FaultBody>;

struct Pdu {
  PduHeader header;
  PduBody body;
};

enum class DecodeStatus { kNeedMore, kError, kMessage };

struct DecodeResult {
  DecodeStatus status = DecodeStatus::kNeedMore;
  size_t consumed = 0;  // bytes of the one PDU read, when status is kMessage
  Pdu pdu;
};

// The protocol versions this runtime reads: 5.0, and 5.1, whose additions it never uses.
bool IsSupportedVersion(uint8_t major, uint8_t minor);

// Reads one PDU from the front of `data`. Needs more when the fragment is incomplete; an error
// when the bytes cannot be a valid PDU of version 5.0 or 5.1, whatever follows.
DecodeResult DecodePdu(const uint8_t* data, size_t size);

// A bind of a protocol version this runtime does not read, framed by the fields that every
// connection-oriented version keeps in place (version, type, data representation, fragment
// length, call id) so that a server can answer it with bind_nak; the body is not read and the
// result holds the header alone. Only a bind can be answered: anything else, a supported
// version included, is an error as soon as its first bytes show it.
DecodeResult DecodeOtherVersionBind(const uint8_t* data, size_t size);

// Writes a PDU in the header's data representation; fragLength and authLength are computed.
std::vector<uint8_t> EncodePdu(const PduHeader& header, const PduBody& body);
// The same, appended to `out`.
void AppendPdu(const PduHeader& header, const PduBody& body, std::vector<uint8_t>& out);

// The fragment size one side may send: the peer's offer capped by our own limit, never below
// the size every peer must accept.
uint16_t NegotiateFragmentSize(uint16_t peerOffer, uint16_t ownLimit);

// A request split into fragments of at most `fragmentSize` bytes, first and last flags set.
std::vector<std::vector<uint8_t>> EncodeRequestFragments(
    uint32_t callId, uint16_t contextId, uint16_t opnum, const std::vector<uint8_t>& stubData,
    uint16_t fragmentSize, DataRepresentation representation = kLocalDataRepresentation);

// A response split the same way.
std::vector<std::vector<uint8_t>> EncodeResponseFragments(
    uint32_t callId, uint16_t contextId, const std::vector<uint8_t>& stubData,
    uint16_t fragmentSize, DataRepresentation representation = kLocalDataRepresentation);
// The same fragments appended to `out` back to back, as they go out in one write.
void AppendResponseFragments(uint32_t callId, uint16_t contextId,
                             const std::vector<uint8_t>& stubData, uint16_t fragmentSize,
                             std::vector<uint8_t>& out,
                             DataRepresentation representation = kLocalDataRepresentation);

std::vector<uint8_t> EncodeFault(uint32_t callId, uint16_t contextId, uint32_t status,
                                 bool didNotExecute);

}  // namespace rpc
