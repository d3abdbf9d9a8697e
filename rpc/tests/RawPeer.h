// A peer that speaks PDUs over a bare socket, for server tests that need bytes a client never sends.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "rpc/protocol/Pdu.h"
#include "rpc/protocol/RemoteControl.h"
#include "rpc/runtime/Socket.h"

namespace remote {

inline rpc::Socket ConnectToPort(const std::string& host, const std::string& endpoint) {
  return rpc::Socket::ConnectTcp(host, static_cast<uint16_t>(std::stoi(endpoint)));
}

// The next whole PDU from the socket, `buffer` keeping what came after it; empty when the peer
// closed or sent what is not a PDU.
inline std::vector<uint8_t> ReadPdu(const rpc::Socket& socket, std::vector<uint8_t>& buffer) {
  uint8_t chunk[4096];
  for (;;) {
    rpc::DecodeResult decoded = rpc::DecodePdu(buffer.data(), buffer.size());
    if (decoded.status == rpc::DecodeStatus::kMessage) {
      std::vector<uint8_t> pdu(buffer.begin(), buffer.begin() + decoded.consumed);
      buffer.erase(buffer.begin(), buffer.begin() + decoded.consumed);
      return pdu;
    }
    if (decoded.status == rpc::DecodeStatus::kError) return {};
    long received = socket.Receive(chunk, sizeof chunk);
    if (received <= 0) return {};
    buffer.insert(buffer.end(), chunk, chunk + received);
  }
}

// A bind for RemoteControl over NDR, context 0.
inline std::vector<uint8_t> BindBytes(uint32_t callId = 1) {
  rpc::PduHeader header;
  header.type = rpc::PduType::kBind;
  header.flags = rpc::kPfcFirstFrag | rpc::kPfcLastFrag;
  header.callId = callId;
  rpc::BindBody body;
  body.contexts.push_back({0, RemoteControlInterface(), {rpc::NdrTransferSyntax()}});
  return rpc::EncodePdu(header, body);
}

}  // namespace remote
