// Fuzzes a server connection end to end without sockets: the byte stream is read into PDUs,
// driven through the association, and complete calls run through the RemoteControl stub.
#include <cstdlib>
#include <cstring>

#include "rpc/protocol/RemoteControl.h"
#include "rpc/protocol/RemoteControlServerStub.h"
#include "rpc/protocol/ServerAssociation.h"

namespace {

void Require(bool condition) {
  if (!condition) std::abort();
}

class Procedures : public remote::RemoteControlProcedures {
 public:
  int32_t RemoteSendMessage(int32_t message, int32_t wParam, int32_t lParam) override {
    return message ^ wParam ^ lParam;
  }
  uint32_t RemoteGetFileList(remote::RemoteFileList* list) override {
    list->bufferSize = 64;
    list->fileNames = static_cast<uint8_t*>(remote::RemoteAllocate(64));
    std::memset(list->fileNames, 0, 64);
    return 0;
  }
  int32_t RemoteChangeDirectory(const char* text) override { return Check(text); }
  int32_t RemoteAddFile(const char* text) override { return Check(text); }
  void RemoteStopServer() override {}

 private:
  static int32_t Check(const char* text) {
    // The text must be readable up to its zero.
    return std::strlen(text) < (1u << 20) ? 1 : 0;
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Procedures procedures;
  remote::RemoteControlServerStub stub(procedures);
  // A small request cap lets the fuzzer reach the refusal quickly.
  rpc::ServerAssociation association(
      [&](const rpc::SyntaxId& requested) {
        return rpc::ServesInterface(stub.Identity(), requested);
      },
      "8000", 4096);
  size_t offset = 0;
  while (offset < size) {
    rpc::DecodeResult decoded = rpc::DecodePdu(data + offset, size - offset);
    if (decoded.status == rpc::DecodeStatus::kError) {
      decoded = rpc::DecodeOtherVersionBind(data + offset, size - offset);
    }
    if (decoded.status != rpc::DecodeStatus::kMessage) break;
    offset += decoded.consumed;
    rpc::ServerAssociation::Step step = association.Receive(decoded.pdu);
    for (const auto& reply : step.replies) {
      Require(rpc::DecodePdu(reply.data(), reply.size()).status == rpc::DecodeStatus::kMessage);
    }
    if (step.close) break;
    if (!step.call) continue;
    Require(step.call->stubData.size() <= 4096);
    std::vector<uint8_t> response;
    rpc::RpcStatus status = rpc::kStatusProcnumOutOfRange;
    if (step.call->opnum < stub.ProcedureCount()) {
      status = stub.Invoke(step.call->opnum, step.call->stubData, step.call->representation,
                           response);
    }
    for (const auto& fragment : association.Reply(*step.call, status, response, false)) {
      Require(fragment.size() <= association.SendFragmentSize());
    }
  }
  return 0;
}
