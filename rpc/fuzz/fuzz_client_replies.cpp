// Fuzzes the client's handling of a server's answers as the runtime runs a call: the bind reply,
// then the reply fragments of up to four calls on one connection, each decoded as its procedure's
// response body. The first byte picks the procedures; the rest is what the server sends.
#include <cstdlib>
#include <cstring>

#include "rpc/protocol/ClientAssociation.h"
#include "rpc/protocol/Pdu.h"
#include "rpc/protocol/RemoteControl.h"
#include "rpc/protocol/RemoteControlNdr.h"

namespace {

void Require(bool condition) {
  if (!condition) std::abort();
}

// What the runtime's receive loop does with the stream: one PDU at a time, none past an error.
class Stream {
 public:
  Stream(const uint8_t* data, size_t size) : data_(data), size_(size) {}

  bool Next(rpc::Pdu& pdu) {
    rpc::DecodeResult decoded = rpc::DecodePdu(data_ + offset_, size_ - offset_);
    if (decoded.status != rpc::DecodeStatus::kMessage) return false;
    Require(decoded.consumed >= rpc::kHeaderSize && decoded.consumed <= size_ - offset_);
    offset_ += decoded.consumed;
    pdu = std::move(decoded.pdu);
    return true;
  }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t offset_ = 0;
};

void DecodeBody(uint16_t opnum, const rpc::CallReply& reply) {
  // An exact-size copy, so that any read past the body is caught.
  std::vector<uint8_t> body(reply.stubData);
  if (opnum == remote::kRemoteGetFileList) {
    remote::RemoteFileList list;
    uint32_t status = 0;
    if (remote::DecodeFileListResponse(body.data(), body.size(), reply.representation, list,
                                       status) == rpc::kStatusOk) {
      if (list.fileNames != nullptr) {
        // The block holds bufferSize bytes and a zero after them, whatever the server sent.
        Require(list.fileNames[list.bufferSize] == 0);
        Require(body.size() >= 12 + size_t{list.bufferSize});
      }
      remote::RemoteFree(list.fileNames);
    }
  } else if (opnum != remote::kRemoteStopServer) {
    int32_t result = 0;
    if (remote::DecodeLongResponse(body.data(), body.size(), reply.representation, result) ==
        rpc::kStatusOk) {
      Require(body.size() >= 4);
    } else {
      Require(body.size() < 4);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const uint8_t plan = data[0];
  Stream stream(data + 1, size - 1);

  rpc::ClientAssociation client(remote::RemoteControlInterface(), rpc::kDefaultFragmentSize,
                                rpc::kLocalDataRepresentation);
  rpc::Pdu pdu;
  if (!stream.Next(pdu)) return 0;
  if (client.AcceptBindReply(pdu) != rpc::kStatusOk) return 0;
  Require(client.SendFragmentSize() >= rpc::kMinFragmentSize &&
          client.SendFragmentSize() <= rpc::kDefaultFragmentSize);

  uint32_t callId = 2;
  for (int call = 0; call < 4; ++call) {
    const uint16_t opnum = static_cast<uint16_t>(((plan >> (2 * call)) & 3) + (call == 3));
    // A request goes out in fragments the server agreed to take.
    const std::vector<uint8_t> request(call * 700, 0x41);
    for (const auto& fragment : client.EncodeCall(callId++, opnum, request)) {
      Require(fragment.size() <= client.SendFragmentSize());
    }
    rpc::CallReply reply;
    for (;;) {
      if (!stream.Next(pdu)) return 0;
      rpc::RpcStatus failure = rpc::kStatusOk;
      const rpc::ClientAssociation::Progress progress = client.AcceptReply(pdu, reply, failure);
      if (progress == rpc::ClientAssociation::Progress::kNeedMore) {
        Require(reply.stubData.size() <= rpc::kMaxReplyStubSize);
        continue;
      }
      if (progress == rpc::ClientAssociation::Progress::kBroken) {
        Require(failure != rpc::kStatusOk);
        return 0;  // the runtime drops the connection
      }
      if (progress == rpc::ClientAssociation::Progress::kFault) {
        break;  // the call fails with the fault's status; the connection stays for the next one
      }
      Require(reply.stubData.size() <= rpc::kMaxReplyStubSize);
      DecodeBody(opnum, reply);
      break;
    }
  }
  return 0;
}
