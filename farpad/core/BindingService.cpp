// RemoteControl calls for the worker; the received file list is copied and given back.
#include "farpad/core/BindingService.h"

#include <memory>

#include "farpad/core/ClientSettings.h"
#include "farpad/core/FileListRows.h"

namespace farpad {

namespace {

// The received list comes from the interface's allocator and goes back to it.
struct ReceivedBlockFree {
  void operator()(uint8_t* block) const { remote::RemoteFree(block); }
};

}  // namespace

BindingService::BindingService(rpc::RpcBinding clientBinding)
    : clientBinding_(std::move(clientBinding)) {}

void BindingService::SetCallTimeout(int milliseconds) {
  clientBinding_.SetCallTimeout(milliseconds);
}

int32_t BindingService::SendMessage(int32_t message, int32_t wParam, int32_t lParam) {
  return remote_.RemoteSendMessage(message, wParam, lParam);
}

uint32_t BindingService::GetFileList(std::string& text) {
  remote::RemoteFileList received;
  const uint32_t status = remote_.RemoteGetFileList(clientBinding_, &received);
  const std::unique_ptr<uint8_t, ReceivedBlockFree> block(received.fileNames);
  text = fileListTextOf(block.get(), received.bufferSize, kFileListTextSize - 1);
  return status;
}

void BindingService::ChangeDirectory(const std::string& folder) {
  remote_.RemoteChangeDirectory(folder.c_str());
}

void BindingService::AddFile(const std::string& file) { remote_.RemoteAddFile(file.c_str()); }

}  // namespace farpad
