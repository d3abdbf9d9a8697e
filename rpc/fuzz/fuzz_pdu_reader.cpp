// Fuzzes the PDU reader and the client's handling of what a server may send back.
#include <cstdlib>

#include "rpc/protocol/ClientAssociation.h"
#include "rpc/protocol/Pdu.h"
#include "rpc/protocol/RemoteControl.h"

namespace {

void Require(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  rpc::ClientAssociation client(remote::RemoteControlInterface(), rpc::kDefaultFragmentSize,
                                rpc::kLocalDataRepresentation);
  rpc::CallReply reply;
  size_t offset = 0;
  bool bound = false;
  while (offset < size) {
    rpc::DecodeResult decoded = rpc::DecodePdu(data + offset, size - offset);
    if (decoded.status != rpc::DecodeStatus::kMessage) break;
    Require(decoded.consumed >= rpc::kHeaderSize && decoded.consumed <= size - offset);
    offset += decoded.consumed;

    // What is read and written again reads back the same and writes the same bytes.
    std::vector<uint8_t> again = rpc::EncodePdu(decoded.pdu.header, decoded.pdu.body);
    rpc::DecodeResult reread = rpc::DecodePdu(again.data(), again.size());
    Require(reread.status == rpc::DecodeStatus::kMessage && reread.consumed == again.size());
    Require(rpc::EncodePdu(reread.pdu.header, reread.pdu.body) == again);

    if (!bound) {
      bound = client.AcceptBindReply(decoded.pdu) == rpc::kStatusOk;
      continue;
    }
    rpc::RpcStatus failure = rpc::kStatusOk;
    if (client.AcceptReply(decoded.pdu, reply, failure) ==
        rpc::ClientAssociation::Progress::kComplete) {
      Require(reply.stubData.size() <= rpc::kMaxReplyStubSize);
    }
  }
  return 0;
}
