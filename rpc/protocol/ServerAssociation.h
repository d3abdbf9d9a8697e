// The server side of one connection as a pure state machine: PDUs in, replies and calls out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "rpc/protocol/Pdu.h"
#include "rpc/protocol/RpcStatus.h"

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

// The largest request body kept. The largest the interface takes is a path for procedures 2
// and 3: a conformant string of 12 bytes of counts and the characters with their zero, and no
// file function of the platform takes a path past 32,767 characters. The other procedures
// send 12 bytes or none; the message pass-through carries three numbers, never what a pointer
// points to. Fragments do not count: the cap is on the body they carry together. 64 KiB keeps
// 64 connections' worth of requests within 4 MiB of a 32-bit player's memory.
constexpr size_t kMaxRequestStubSize = 64 * 1024;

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

  // A request past the cap is read to its last fragment, its bytes dropped as they come, and
  // answered with the fault the platform sends for a call over its size limit (access denied).
  // A bind of another protocol version (from DecodeOtherVersionBind) gets a bind_nak that
  // lists the versions spoken here; the connection stays open for a bind of one of them.
  Step Receive(const Pdu& pdu);

  // The response fragments of a call, or one fault when `status` is not kStatusOk.
  std::vector<std::vector<uint8_t>> Reply(const ServerCall& call, RpcStatus status,
                                          const std::vector<uint8_t>& response,
                                          bool didNotExecute) const;
  // The same, back to back in `out` (its bytes replaced, its buffer kept), for one write.
  void Reply(const ServerCall& call, RpcStatus status, const std::vector<uint8_t>& response,
             bool didNotExecute, std::vector<uint8_t>& out) const;

  uint16_t SendFragmentSize() const { return sendFragmentSize_; }
  bool IsBound() const { return bound_; }

 private:
  Step ReceiveOtherVersion(const PduHeader& header);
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
  bool pendingTooLarge_ = false;       // its fragments are read and dropped, then refused
};

}  // namespace rpc
