// The worker's calls as RemoteControl on the client binding, which this object owns.
#pragma once

#include "farpad/core/RemoteWorker.h"
#include "rpc/runtime/RemoteControlClient.h"
#include "rpc/runtime/RpcClient.h"

namespace farpad {

class BindingService final : public RemoteService {
 public:
  explicit BindingService(rpc::RpcBinding clientBinding);

  void SetCallTimeout(int milliseconds) override;
  int32_t SendMessage(int32_t message, int32_t wParam, int32_t lParam) override;
  uint32_t GetFileList(std::string& text) override;
  void ChangeDirectory(const std::string& folder) override;
  void AddFile(const std::string& file) override;

 private:
  rpc::RpcBinding clientBinding_;
  remote::RemoteControlClient remote_{clientBinding_};
};

}  // namespace farpad
