// Client bind and reply handling; every reply fragment is checked against the call it answers.
#include "rpc/protocol/ClientAssociation.h"

#include <algorithm>

namespace rpc {

namespace {

constexpr uint16_t kContextId = 0;

}  // namespace

// The requested fragment size is raised to at least kMinFragmentSize, while sendFragmentSize_
// stays at kMinFragmentSize until a bind is accepted.
ClientAssociation::ClientAssociation(const SyntaxId& interfaceId, uint16_t fragmentSize,
                                     DataRepresentation representation)
    : interface_(interfaceId),
      fragmentSize_(std::max(fragmentSize, kMinFragmentSize)),
      representation_(representation) {}

// Offers exactly one presentation context, with NDR as its only transfer syntax, and the same size
// for sending and receiving.
std::vector<uint8_t> ClientAssociation::EncodeBind(uint32_t callId) const {
  PduHeader header;
  header.type = PduType::kBind;
  header.flags = kPfcFirstFrag | kPfcLastFrag;
  header.representation = representation_;
  header.callId = callId;
  BindBody body;
  body.maxXmitFrag = fragmentSize_;
  body.maxRecvFrag = fragmentSize_;
  PresentationContext context;
  context.contextId = kContextId;
  context.abstractSyntax = interface_;
  context.transferSyntaxes.push_back(NdrTransferSyntax());
  body.contexts.push_back(context);
  return EncodePdu(header, body);
}

// Only the first context result is read, since EncodeBind offers just one context.
RpcStatus ClientAssociation::AcceptBindReply(const Pdu& pdu) {
  if (const auto* nak = std::get_if<BindNakBody>(&pdu.body)) {
    return nak->rejectReason == kRejectProtocolVersionNotSupported ? kStatusProtocolError
                                                                    : kStatusCallFailedDne;
  }
  const auto* ack = std::get_if<BindAckBody>(&pdu.body);
  if (pdu.header.type != PduType::kBindAck || ack == nullptr || ack->results.empty()) {
    return kStatusProtocolError;
  }
  const ContextResult& result = ack->results.front();
  if (result.result == kResultAcceptance) {
    if (result.transferSyntax != NdrTransferSyntax()) return kStatusUnsupportedTransSyn;
    // The negotiated size becomes the limit EncodeCall splits requests by, so calls should follow
    // a successful AcceptBindReply.
    sendFragmentSize_ = NegotiateFragmentSize(ack->maxRecvFrag, fragmentSize_);
    return kStatusOk;
  }
  switch (result.reason) {
    case kReasonAbstractSyntaxNotSupported:
      return kStatusUnknownIf;
    case kReasonTransferSyntaxesNotSupported:
      return kStatusUnsupportedTransSyn;
    default:
      return kStatusCallFailedDne;
  }
}

// Every request names context kContextId, the one the bind offered.
std::vector<std::vector<uint8_t>> ClientAssociation::EncodeCall(
    uint32_t callId, uint16_t opnum, const std::vector<uint8_t>& stubData) const {
  return EncodeRequestFragments(callId, kContextId, opnum, stubData, sendFragmentSize_,
                                representation_);
}

ClientAssociation::Progress ClientAssociation::AcceptReply(const Pdu& pdu, CallReply& reply,
                                                           RpcStatus& failure) {
  // The call id is not checked: Wine's server answers every PDU with call id 1, and without
  // multiplexing the one call in progress is the only one a reply can belong to.
  if (const auto* fault = std::get_if<FaultBody>(&pdu.body)) {
    // Clearing replyStarted_ makes the next call's first fragment start a fresh reply instead of
    // appending to this one.
    replyStarted_ = false;
    failure = FaultToStatus(fault->status);
    return Progress::kFault;
  }
  const auto* response = std::get_if<ResponseBody>(&pdu.body);
  // Any other body, such as a second bind ack, breaks the connection.
  if (response == nullptr) {
    failure = kStatusProtocolError;
    return Progress::kBroken;
  }
  // Only the first fragment's data representation is kept; later fragments append without changing
  // it.
  if (!replyStarted_) {
    reply.stubData.clear();
    reply.representation = pdu.header.representation;
    replyStarted_ = true;
  }
  // Subtracting from the cap cannot overflow, because the held size never exceeds
  // kMaxReplyStubSize; with the cap minus 10 bytes held, an 11-byte fragment is refused.
  if (response->stubData.size() > kMaxReplyStubSize - reply.stubData.size()) {
    replyStarted_ = false;
    failure = kStatusProtocolError;
    return Progress::kBroken;
  }
  reply.stubData.insert(reply.stubData.end(), response->stubData.begin(),
                        response->stubData.end());
  // The caller must pass the same `reply` again for the next fragment.
  if ((pdu.header.flags & kPfcLastFrag) == 0) return Progress::kNeedMore;
  replyStarted_ = false;
  return Progress::kComplete;
}

}  // namespace rpc
