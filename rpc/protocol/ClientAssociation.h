// The client side of one connection as a pure state machine: bind, request fragments, replies.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "rpc/protocol/Pdu.h"
#include "rpc/protocol/RpcStatus.h"

namespace rpc {

// Replies are refused beyond this total, so no server can make the client hoard memory.
constexpr size_t kMaxReplyStubSize = 4 << 20;

struct CallReply {
  std::vector<uint8_t> stubData;
  DataRepresentation representation;  // the server's, for reading the body
};

class ClientAssociation {
 public:
  ClientAssociation(const SyntaxId& interfaceId, uint16_t fragmentSize,
                    DataRepresentation representation);

  const SyntaxId& InterfaceId() const { return interface_; }
  uint16_t SendFragmentSize() const { return sendFragmentSize_; }

  std::vector<uint8_t> EncodeBind(uint32_t callId) const;
  // kStatusOk when the server accepted our one presentation context.
  RpcStatus AcceptBindReply(const Pdu& pdu);

  std::vector<std::vector<uint8_t>> EncodeCall(uint32_t callId, uint16_t opnum,
                                               const std::vector<uint8_t>& stubData) const;

  enum class Progress {
    kNeedMore,  // more response fragments to come
    kComplete,  // `reply` holds the whole response
    kFault,     // the server answered with a fault; the connection stays usable
    kBroken,    // protocol violation; the connection must be dropped
  };
  // Feeds one PDU received while a call waits for its reply.
  Progress AcceptReply(const Pdu& pdu, CallReply& reply, RpcStatus& failure);

 private:
  SyntaxId interface_;
  uint16_t fragmentSize_;
  DataRepresentation representation_;
  uint16_t sendFragmentSize_ = kMinFragmentSize;
  bool replyStarted_ = false;
};

}  // namespace rpc
