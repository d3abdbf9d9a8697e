// Bind negotiation, request reassembly and fault selection for one server connection.
#include "rpc/protocol/ServerAssociation.h"

#include <utility>

namespace rpc {

namespace {

// Any non-zero group id will do: this server keeps no state across connections.
constexpr uint32_t kAssocGroupId = 0x00005150;

std::vector<uint8_t> EncodeBindNak(uint32_t callId, uint16_t reason) {
  PduHeader header;
  header.type = PduType::kBindNak;
  header.flags = kPfcFirstFrag | kPfcLastFrag;
  header.callId = callId;
  BindNakBody body;
  body.rejectReason = reason;
  body.versions = {{5, 0}, {5, 1}};  // every version IsSupportedVersion reads
  return EncodePdu(header, body);
}

}  // namespace

ServerAssociation::ServerAssociation(std::function<bool(const SyntaxId&)> isServed,
                                     std::string secondaryAddress, size_t maxRequestStubSize)
    : isServed_(std::move(isServed)),
      secondaryAddress_(std::move(secondaryAddress)),
      maxRequestStubSize_(maxRequestStubSize) {}

ServerAssociation::Step ServerAssociation::Receive(const Pdu& pdu) {
  if (!IsSupportedVersion(pdu.header.versionMajor, pdu.header.versionMinor)) {
    return ReceiveOtherVersion(pdu.header);
  }
  switch (pdu.header.type) {
    case PduType::kBind:
    case PduType::kAlterContext:
      if (const auto* body = std::get_if<BindBody>(&pdu.body)) return ReceiveBind(pdu, *body);
      break;
    case PduType::kRequest:
      if (const auto* body = std::get_if<RequestBody>(&pdu.body)) {
        return ReceiveRequest(pdu, *body);
      }
      break;
    case PduType::kOrphaned:
      // The client abandoned the call whose fragments were arriving.
      if (pending_ && pending_->callId == pdu.header.callId) pending_.reset();
      return {};
    case PduType::kCoCancel:
    case PduType::kAuth3:
      return {};
    default:
      break;  // a server never receives replies
  }
  Step step;
  step.close = true;
  return step;
}

ServerAssociation::Step ServerAssociation::ReceiveOtherVersion(const PduHeader& header) {
  Step step;
  if (header.type == PduType::kBind && !bound_) {
    step.replies.push_back(EncodeBindNak(header.callId, kRejectProtocolVersionNotSupported));
  } else {
    step.close = true;
  }
  return step;
}

ServerAssociation::Step ServerAssociation::ReceiveBind(const Pdu& pdu, const BindBody& body) {
  Step step;
  bool isBind = pdu.header.type == PduType::kBind;
  if (isBind == bound_) {
    step.close = true;  // a second bind, or an alter_context before any bind
    return step;
  }
  if (pdu.header.authLength != 0) {
    // No authentication service is registered, so no authenticated association can exist.
    if (isBind) {
      step.replies.push_back(
          EncodeBindNak(pdu.header.callId, kRejectAuthenticationTypeNotRecognized));
    } else {
      step.close = true;
    }
    return step;
  }

  BindAckBody ack;
  if (isBind) {
    sendFragmentSize_ = NegotiateFragmentSize(body.maxRecvFrag, kDefaultFragmentSize);
    receiveFragmentSize_ = NegotiateFragmentSize(body.maxXmitFrag, kDefaultFragmentSize);
    assocGroupId_ = body.assocGroupId != 0 ? body.assocGroupId : kAssocGroupId;
    ack.secondaryAddress = secondaryAddress_;
    bound_ = true;
  }
  ack.maxXmitFrag = sendFragmentSize_;
  ack.maxRecvFrag = receiveFragmentSize_;
  ack.assocGroupId = assocGroupId_;
  for (const PresentationContext& context : body.contexts) {
    ack.results.push_back(Evaluate(context));
  }

  PduHeader header;
  header.type = isBind ? PduType::kBindAck : PduType::kAlterContextResp;
  header.flags = kPfcFirstFrag | kPfcLastFrag;
  header.callId = pdu.header.callId;
  step.replies.push_back(EncodePdu(header, ack));
  return step;
}

ContextResult ServerAssociation::Evaluate(const PresentationContext& context) {
  ContextResult result;
  result.result = kResultProviderRejection;
  // A proposal for an id already in use replaces the earlier one, accepted or not.
  acceptedContexts_.erase(context.contextId);
  if (!isServed_(context.abstractSyntax)) {
    result.reason = kReasonAbstractSyntaxNotSupported;
    return result;
  }
  const SyntaxId ndr = NdrTransferSyntax();
  for (const SyntaxId& transfer : context.transferSyntaxes) {
    if (transfer == ndr) {
      result.result = kResultAcceptance;
      result.transferSyntax = ndr;
      acceptedContexts_[context.contextId] = context.abstractSyntax;
      return result;
    }
  }
  result.reason = kReasonTransferSyntaxesNotSupported;
  return result;
}

ServerAssociation::Step ServerAssociation::ReceiveRequest(const Pdu& pdu,
                                                          const RequestBody& body) {
  Step step;
  const PduHeader& header = pdu.header;
  bool first = (header.flags & kPfcFirstFrag) != 0;
  if (!bound_ || header.authLength != 0 || first == pending_.has_value() ||
      (pending_ && pending_->callId != header.callId)) {
    step.close = true;
    return step;
  }
  if (first) {
    pending_.emplace();
    pending_->callId = header.callId;
    pending_->contextId = body.contextId;
    pending_->opnum = body.opnum;
    pending_->representation = header.representation;
    pendingTooLarge_ = false;
  }
  if (!pendingTooLarge_ &&
      body.stubData.size() > maxRequestStubSize_ - pending_->stubData.size()) {
    pendingTooLarge_ = true;
    std::vector<uint8_t>().swap(pending_->stubData);  // gives the memory back at once
  }
  if (!pendingTooLarge_) {
    pending_->stubData.insert(pending_->stubData.end(), body.stubData.begin(),
                              body.stubData.end());
  }
  if ((header.flags & kPfcLastFrag) == 0) return step;

  ServerCall call = std::move(*pending_);
  pending_.reset();
  if (pendingTooLarge_) {
    pendingTooLarge_ = false;
    step.replies.push_back(EncodeFault(call.callId, call.contextId,
                                       StatusToFault(kStatusAccessDenied), true));
    return step;
  }
  auto context = acceptedContexts_.find(call.contextId);
  if (context == acceptedContexts_.end()) {
    step.replies.push_back(EncodeFault(call.callId, call.contextId, kNcaUnknownIf, true));
    return step;
  }
  call.abstractSyntax = context->second;
  step.call = std::move(call);
  return step;
}

std::vector<std::vector<uint8_t>> ServerAssociation::Reply(const ServerCall& call,
                                                           RpcStatus status,
                                                           const std::vector<uint8_t>& response,
                                                           bool didNotExecute) const {
  if (status != kStatusOk) {
    return {EncodeFault(call.callId, call.contextId, StatusToFault(status), didNotExecute)};
  }
  return EncodeResponseFragments(call.callId, call.contextId, response, sendFragmentSize_);
}

void ServerAssociation::Reply(const ServerCall& call, RpcStatus status,
                              const std::vector<uint8_t>& response, bool didNotExecute,
                              std::vector<uint8_t>& out) const {
  out.clear();
  if (status != kStatusOk) {
    const std::vector<uint8_t> fault =
        EncodeFault(call.callId, call.contextId, StatusToFault(status), didNotExecute);
    out.assign(fault.begin(), fault.end());
    return;
  }
  AppendResponseFragments(call.callId, call.contextId, response, sendFragmentSize_, out);
}

}  // namespace rpc
