// What a server-side interface gives the runtime: its identity and a dispatcher by procedure number.
#pragma once

#include <cstdint>
#include <vector>

#include "rpc/protocol/Ndr.h"
#include "rpc/protocol/Pdu.h"
#include "rpc/protocol/RpcStatus.h"

namespace rpc {

class InterfaceDispatch {
 public:
  virtual ~InterfaceDispatch() = default;

  virtual SyntaxId Identity() const = 0;
  virtual uint16_t ProcedureCount() const = 0;

  // Unmarshals `request` (in the sender's representation), runs procedure `opnum` and marshals
  // its results into `response`. Returns kStatusOk, or the status the call faults with.
  virtual RpcStatus Invoke(uint16_t opnum, const std::vector<uint8_t>& request,
                           DataRepresentation representation, std::vector<uint8_t>& response) = 0;
};

// A client's requested interface version is served when the UUID and the major version match
// and the requested minor version is not newer than the served one.
inline bool ServesInterface(const SyntaxId& served, const SyntaxId& requested) {
  return served.uuid == requested.uuid && served.versionMajor == requested.versionMajor &&
         requested.versionMinor <= served.versionMinor;
}

}  // namespace rpc
