// The server stub of RemoteControl: unmarshals requests, calls the bodies, marshals the results.
#pragma once

#include "rpc/protocol/RemoteControl.h"
#include "rpc/protocol/RpcInterface.h"

namespace remote {

class RemoteControlServerStub : public rpc::InterfaceDispatch {
 public:
  explicit RemoteControlServerStub(RemoteControlProcedures& procedures)
      : procedures_(procedures) {}

  rpc::SyntaxId Identity() const override { return RemoteControlInterface(); }
  uint16_t ProcedureCount() const override { return kProcedureCount; }
  rpc::RpcStatus Invoke(uint16_t opnum, const std::vector<uint8_t>& request,
                        rpc::DataRepresentation representation,
                        std::vector<uint8_t>& response) override;

 private:
  RemoteControlProcedures& procedures_;
};

}  // namespace remote
