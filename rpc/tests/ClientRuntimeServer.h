// A RemoteControl server on loopback for the client runtime's tests: answers from a formula,
// a file list of any bytes, and a port that a successor can take over.
#pragma once

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "rpc/protocol/RemoteControl.h"
#include "rpc/protocol/RemoteControlServerStub.h"
#include "rpc/runtime/RpcClient.h"
#include "rpc/runtime/RpcServer.h"

namespace remote {

inline int32_t Answer(int32_t message, int32_t wParam, int32_t lParam) {
  return static_cast<int32_t>(static_cast<uint32_t>(message) * 31u +
                              static_cast<uint32_t>(wParam) * 7u + static_cast<uint32_t>(lParam));
}

class FormulaProcedures : public RemoteControlProcedures {
 public:
  int32_t RemoteSendMessage(int32_t message, int32_t wParam, int32_t lParam) override {
    return Answer(message, wParam, lParam);
  }
  // Exactly `listBytes`, whether or not a zero is among them.
  uint32_t RemoteGetFileList(RemoteFileList* list) override {
    list->bufferSize = static_cast<uint32_t>(listBytes.size());
    list->fileNames = static_cast<uint8_t*>(RemoteAllocate(listBytes.size() + 1));
    if (!listBytes.empty()) std::memcpy(list->fileNames, listBytes.data(), listBytes.size());
    return kFileListComplete;
  }
  int32_t RemoteChangeDirectory(const char*) override { return 1; }
  int32_t RemoteAddFile(const char*) override { return 1; }
  void RemoteStopServer() override {}

  std::vector<uint8_t> listBytes;
};

// Listens on `endpoint` (any free port when empty) until destroyed, which closes every
// connection as a server process that ends would.
class ServingServer {
 public:
  explicit ServingServer(const std::string& endpoint = "") {
    ok_ = (endpoint.empty() ? server_.UseProtseq("ncacn_ip_tcp", 20)
                            : server_.UseProtseqEp("ncacn_ip_tcp", 20, endpoint)) == rpc::kStatusOk &&
          server_.RegisterIf(&stub_) == rpc::kStatusOk;
    if (!ok_) return;
    listener_ = std::thread([this] { server_.Listen(1, 20); });
    while (!server_.IsListening()) std::this_thread::yield();
  }
  ~ServingServer() {
    server_.StopListening();
    if (listener_.joinable()) listener_.join();
  }
  bool Ok() const { return ok_; }
  std::string Endpoint() const { return server_.Endpoint(); }
  FormulaProcedures& Procedures() { return procedures_; }

  rpc::RpcBinding Bind(const std::string& host = "127.0.0.1") const {
    std::string text;
    rpc::StringBindingCompose("", "ncacn_ip_tcp", host, Endpoint(), "", text);
    rpc::RpcBinding binding;
    rpc::BindingFromStringBinding(text, binding);
    return binding;
  }

 private:
  FormulaProcedures procedures_;
  RemoteControlServerStub stub_{procedures_};
  rpc::RpcServer server_;
  std::thread listener_;
  bool ok_ = false;
};

}  // namespace remote
