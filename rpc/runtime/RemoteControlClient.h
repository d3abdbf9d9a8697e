// The client stub of RemoteControl: one typed call per procedure; failures throw rpc::RpcException.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "rpc/protocol/RemoteControl.h"
#include "rpc/runtime/RpcClient.h"

namespace remote {

class RemoteControlClient {
 public:
  // Procedures 0, 2, 3 and 4 go out on this binding, the interface's implicit handle.
  explicit RemoteControlClient(rpc::RpcBinding& clientBinding) : clientBinding_(clientBinding) {}

  int32_t RemoteSendMessage(int32_t message, int32_t wParam, int32_t lParam);
  // Procedure 1 names its binding explicitly. On return list->fileNames is null or a block
  // from RemoteAllocate that the caller frees with RemoteFree; a zero follows its
  // bufferSize bytes, whatever the server sent.
  uint32_t RemoteGetFileList(rpc::RpcBinding& binding, RemoteFileList* list);
  int32_t RemoteChangeDirectory(const char* text);
  int32_t RemoteAddFile(const char* text);
  void RemoteStopServer();

 private:
  rpc::RpcBinding& clientBinding_;
};

// The list's text: up to its first zero, never past bufferSize, and at most `capacity` - 1
// characters, so that it fits a buffer of `capacity` bytes with its zero. A broken or hostile
// server need not send a zero at all.
std::string FileListText(const RemoteFileList& list, size_t capacity);

}  // namespace remote
