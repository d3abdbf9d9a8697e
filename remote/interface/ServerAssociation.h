// The server side of one connection as a pure state machine: PDUs in, replies and calls out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "Pdu.h"
#include "RpcStatus.h"

namespace rpc {

// A request whose fragments have all arrived and whose context was negotiated.
struct ServerCall {
  uint32_t callId = 0;
  uint16_t contextId = 0;
  uint16_t opnum = 0;
  SyntaxId abstractSyntax;
  DataRepresentation representation;
  std::vector<uint8_t> stubData;
};

// Requests are refused beyond this total, so no peer can make the server hoard memory.
constexpr size_t kMaxRequestStubSize = 1 << 20;

class ServerAssociation {
 public:
  // `isServed` tells whether a registered interface serves a requested interface identity;
  // `secondaryAddress` is the port text announced in bind_ack.
  ServerAssociation(std::function<bool(const SyntaxId&)> isServed, std::string secondaryAddress,
                    size_t maxRequestStubSize = kMaxRequestStubSize);

  struct Step {
    std::vector<std::vector<uint8_t>> replies;  // to send now, in order
    std::optional<ServerCall> call;             // to dispatch, then answer with Reply
    bool close = false;                         // a protocol violation: drop the connection
  };

  Step Receive(const Pdu& pdu);

  // The response fragments of a call, or one fault when `status` is not kStatusOk.
  std::vector<std::vector<uint8_t>> Reply(const ServerCall& call, RpcStatus status,
                                          const std::vector<uint8_t>& response,
                                          bool didNotExecute) const;

  uint16_t SendFragmentSize() const { return sendFragmentSize_; }
  bool IsBound() const { return bound_; }

 private:
  Step ReceiveBind(const Pdu& pdu, const BindBody& body);
  Step ReceiveRequest(const Pdu& pdu, const RequestBody& body);
  ContextResult Evaluate(const PresentationContext& context);

  std::function<bool(const SyntaxId&)> isServed_;
  std::string secondaryAddress_;
  size_t maxRequestStubSize_;
  bool bound_ = false;
  uint16_t sendFragmentSize_ = kMinFragmentSize;
  uint16_t receiveFragmentSize_ = kMinFragmentSize;
  uint32_t assocGroupId_ = 0;
  std::map<uint16_t, SyntaxId> acceptedContexts_;
  std::optional<ServerCall> pending_;  // a request still collecting fragments
};

}  // namespace rpc
